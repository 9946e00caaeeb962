/*
 * Checks the bytes and folder contents that replaceFileWithText leaves behind, on real files in a
 * TemporaryFolder that each test makes afresh. Accepted calls are judged by the target's raw
 * bytes, refused ones by the false result and a folder listing that has not changed.
 */
#include "storage/AtomicFileReplace.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

TEST (AtomicFileReplace, WritesUtf8WithoutByteOrderMarkAndCrLfLineEnds)
{
    TemporaryFolder temp;
    const auto target = temp.getChild ("list.txt");

    // The text mixes bare LF with CR LF, so the expected bytes also show that an existing CR LF
    // does not grow into CR CR LF.
    ASSERT_TRUE (replaceFileWithText (target, juce::String::fromUTF8 ("caf\xc3\xa9\nb\r\nc\n")));

    EXPECT_EQ (readBytes (target), "caf\xc3\xa9\r\nb\r\nc\r\n");
}

TEST (AtomicFileReplace, EmptyTextLeavesAnEmptyFile)
{
    TemporaryFolder temp;
    const auto target = temp.getChild ("recent.txt");
    writeBytes (target, "old content\r\n");

    ASSERT_TRUE (replaceFileWithText (target, {}));

    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (readBytes (target), "");
}

TEST (AtomicFileReplace, ReplacesLongerContentCompletelyAndLeavesNoTemporaryFile)
{
    TemporaryFolder temp;
    const auto target = temp.getChild ("curve.svcurve");
    writeBytes (target, std::string (10000, 'x'));

    ASSERT_TRUE (replaceFileWithText (target, "short\n"));

    EXPECT_EQ (readBytes (target), "short\r\n");
    // Compares the whole listing, so a leftover working file fails here whatever its name.
    EXPECT_EQ (temp.entryNames(), juce::StringArray ("curve.svcurve"));
}

TEST (AtomicFileReplace, RefusesWhatItCannotWriteAndCreatesNothing)
{
    TemporaryFolder temp;
    const auto folderInPlace = temp.getChild ("taken");
    ASSERT_TRUE (folderInPlace.createDirectory());

    EXPECT_FALSE (replaceFileWithText (juce::File(), "text\n"));
    EXPECT_FALSE (replaceFileWithText (folderInPlace, "text\n"));
    EXPECT_FALSE (replaceFileWithText (temp.getChild ("missing/target.txt"), "text\n"));

    EXPECT_TRUE (folderInPlace.isDirectory());
    EXPECT_EQ (temp.entryNames(), juce::StringArray ("taken"));
}
