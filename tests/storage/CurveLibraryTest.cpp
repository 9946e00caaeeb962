/*
 * Exercises the curve store against real files in a fresh temporary folder, so what is checked is
 * the resulting file names, bytes and directory contents. Names pass through the sanitiser first.
 * The resulting stem then decides the curve file, its autosave partner and the numbered variants,
 * and the listing, loading and lookup tests work back from files to entries. The library answers
 * from what is on disk at the time of the call, so the tests write files between calls to set up
 * the next answer. Most tests build their own library and share no files.
 */
#include "storage/CurveLibrary.h"
#include "storage/CurveFile.h"
#include "storage/CurveFileName.h"

#include "support/JucePrinting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
// Non-ASCII names are spelled as raw UTF-8 bytes in the literals, so decoding them explicitly
// keeps the result independent of the compiler's source character set.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A library whose data root is a fresh temporary folder. */
struct TemporaryLibrary
{
    // Declaration order matters: the root path is built from the temporary folder and the library
    // from the root. Destruction runs in reverse, so the folder outlives both users.
    TemporaryFolder temp;
    DataRoot root { temp.getChild ("Sonvel") };
    CurveLibrary library { root };

    juce::File curves() const { return root.getChild ("Curves"); }

    // The file name may contain a subfolder, as in "sub/x.svcurve". The stored name defaults to
    // "x", which differs from the file stems used here. The write is checked with EXPECT because
    // ASSERT can't be used in a function that returns a value.
    juce::File addCurve (const juce::String& fileName, const juce::String& name = "x") const
    {
        const auto file = curves().getChildFile (fileName);
        EXPECT_TRUE (writeCurveFile (file, name, {}, 0.75f, {}));
        return file;
    }
};

juce::StringArray entryNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    // Hidden files and folders are included, so a stray temporary file or directory shows up in a
    // comparison.
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());

    // Directory order is unspecified, so the names are sorted by character, case-sensitively. A
    // space sorts before a dot, which puts "N (2).svcurve" ahead of "N.autosave".
    names.sort (false);
    return names;
}

// Keeps the order of the entries, so a comparison against it also checks how the listing was
// sorted.
juce::StringArray fileNamesOf (const std::vector<CurveEntry>& entries)
{
    juce::StringArray names;

    for (const auto& entry : entries)
        names.add (entry.file.getFileName());

    return names;
}
} // namespace

//==============================================================================
TEST (CurveFileName, SanitisesNamesIntoSingleFileNameStems)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };

    // Outer white space is trimmed before replacement, so "\t Bass \t" gives "Bass" while the
    // inner tab in "a\tb" becomes an underscore. Replacement works per character and not per byte:
    // the three-byte euro sign gives one underscore. Its literal is split in two because a hex
    // escape would otherwise swallow the digits of "100". A name with nothing left falls back to
    // "Curve".
    const Case cases[] = {
        { "Left/Right:Mix", "Left_Right_Mix" },
        { "   ", "Curve" },
        { "", "Curve" },
        { "  Studio Cans  ", "Studio Cans" },
        { "Caf\xc3\xa9 \xce\xa9mega 2024", "Caf\xc3\xa9 \xce\xa9mega 2024" },
        { "\xe6\x97\xa5\xe6\x9c\xac \xd0\x96", "\xe6\x97\xa5\xe6\x9c\xac \xd0\x96" },
        { "keep -._ these", "keep -._ these" },
        { "a\tb*c?d<e>f|g\"h", "a_b_c_d_e_f_g_h" },
        { "../../etc/passwd", ".._.._etc_passwd" },
        { "..\\..\\evil", ".._.._evil" },
        { "~root", "_root" },
        { "Mix! ", "Mix_" },
        { "\t Bass \t", "Bass" },
        { "\xe2\x82\xac"
          "100",
          "_100" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sanitizeCurveFileName (utf8 (c.name)), utf8 (c.expected)) << c.name;
}

TEST (CurveFileName, LongNamesAreCutAtAWholeCharacterSoEveryFileOfTheCurveFits)
{
    juce::String cjk;

    // These code points take three bytes each in UTF-8, so the name is 300 bytes long and a cut at
    // an arbitrary byte could split a character.
    for (int i = 0; i < 100; ++i)
        cjk += juce::String::charToString ((juce::juce_wchar) (0x4e00 + i));

    const auto stem = sanitizeCurveFileName (cjk);
    // 79 characters make 237 bytes and an 80th would make 240, so the byte limit lies between 237
    // and 239.
    EXPECT_EQ (stem.getNumBytesAsUTF8(), (size_t) 237) << "79 characters of three bytes";
    EXPECT_TRUE (cjk.startsWith (stem));
    EXPECT_FALSE (curveNameFitsFileNames (cjk));
    // substring counts characters, so this is the same 237-byte prefix that the sanitiser kept.
    EXPECT_TRUE (curveNameFitsFileNames (cjk.substring (0, 79)));
    EXPECT_TRUE (curveNameFitsFileNames (juce::String::repeatedString ("n", kMaxCurveFileStemBytes)));
    EXPECT_FALSE (curveNameFitsFileNames (juce::String::repeatedString ("n", kMaxCurveFileStemBytes + 1)));
    // The limit is an even number of bytes, so cutting "a a a ..." there ends on a space. Trimming
    // that space leaves one byte less than the limit.
    EXPECT_EQ (sanitizeCurveFileName (juce::String::repeatedString ("a ", 200)).getNumBytesAsUTF8(), (size_t) kMaxCurveFileStemBytes - 1)
        << "no space left at the end of a cut stem";
}

TEST (CurveFileName, KeepsAccentedLettersWhateverTheHostLocale)
{
    // Hosts differ: some leave the process in the "C" locale, others switch to the user's.
    // One name must give one file name in all of them, or a curve saved in one host is not
    // found from another.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    const auto name = utf8 ("Z\xc3\xbcrich \xc3\x85 2");

    for (auto* locale : { "C", "C.UTF-8" })
    {
        // setlocale returns null and changes nothing when the host lacks the locale, so that one
        // is skipped instead of failing the test.
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;

        EXPECT_EQ (sanitizeCurveFileName (name), name) << locale;
    }

    // The locale belongs to the whole process, so later tests would inherit a change. The old
    // value was copied into a std::string because later setlocale calls may overwrite the buffer
    // it returned. The loop uses EXPECT, so a mismatch still reaches this line.
    std::setlocale (LC_ALL, previous.c_str());
}

//==============================================================================
TEST (CurveLibrary, CurvesFolderIsCreatedWithItsParentsWhenMissing)
{
    TemporaryLibrary t;
    // Constructing the root and the library must not touch the disk. The folder appears only with
    // the curvesFolder() call below.
    ASSERT_FALSE (t.root.getFolder().exists());

    EXPECT_EQ (t.library.curvesFolder(), t.curves());
    EXPECT_TRUE (t.curves().isDirectory());
}

TEST (CurveLibrary, CurveAndAutosaveFilesShareOneStem)
{
    TemporaryLibrary t;

    const auto file = t.library.curveFileForName ("  Bass/Treble  ");
    EXPECT_EQ (file, t.curves().getChildFile ("Bass_Treble.svcurve"));
    EXPECT_EQ (t.library.autosaveFileFor (file), t.curves().getChildFile ("Bass_Treble.autosave"));

    // The partner is always in the library, whatever folder the curve file was given in.
    EXPECT_EQ (t.library.autosaveFileFor (t.temp.getChild ("elsewhere/Mid (2).svcurve")),
               t.curves().getChildFile ("Mid (2).autosave"));

    // A stem that juce::File would read as a home-folder path is sanitised instead.
    const juce::File tilde (t.curves().getFullPathName() + "/~Mix.svcurve");
    EXPECT_EQ (t.library.autosaveFileFor (tilde), t.curves().getChildFile ("_Mix.autosave"));
}

TEST (CurveLibrary, NewCurvesWithOneNameGetNumberedFilesAndKeepTheName)
{
    TemporaryLibrary t;

    for (int i = 0; i < 2; ++i)
    {
        // uniqueCurveFile only picks a free name and creates nothing, so the file has to be
        // written before the next round. The first pass gets "N.svcurve"; the second finds it
        // taken and gets "N (2).svcurve".
        const auto file = t.library.uniqueCurveFile ("N");
        ASSERT_TRUE (file.has_value());
        ASSERT_TRUE (writeCurveFile (*file, "N", {}, 0.75f, {}));
        ASSERT_TRUE (writeCurveFile (t.library.autosaveFileFor (*file), "N", {}, 0.75f, {}));
    }

    EXPECT_EQ (entryNamesIn (t.curves()),
               juce::StringArray ("N (2).autosave", "N (2).svcurve", "N.autosave", "N.svcurve"));

    // The number belongs to the file name alone: both files still store the plain name "N".
    for (auto* fileName : { "N.svcurve", "N (2).svcurve" })
    {
        juce::String name;
        BandGains gains {};
        float master = 0.0f;
        ASSERT_TRUE (readCurveValues (t.curves().getChildFile (fileName), name, gains, master));
        EXPECT_EQ (name, "N") << fileName;
    }

    // The listing pairs each file with the same partner as opening it does.
    for (const auto& entry : t.library.listLibraryCurves())
        EXPECT_EQ (entry.autosaveFile, t.library.autosaveFileFor (entry.file));
}

TEST (CurveLibrary, ANumberedCurveAndACurveNamedLikeItKeepSeparateAutosaves)
{
    TemporaryLibrary t;
    t.addCurve ("N.svcurve");
    const auto numbered = *t.library.uniqueCurveFile ("N");
    const auto lookalike = *t.library.uniqueCurveFile ("N (2)");

    EXPECT_EQ (numbered.getFileName(), "N (2).svcurve");
    // Parentheses in a user's name are replaced, while the numbering adds real ones. A name typed
    // as "N (2)" therefore can't land on the file of the second "N", and their autosaves stay
    // apart too.
    EXPECT_EQ (lookalike.getFileName(), "N _2_.svcurve");
    EXPECT_NE (t.library.autosaveFileFor (numbered), t.library.autosaveFileFor (lookalike));
}

TEST (CurveLibrary, NumberingSkipsTakenNamesAndFolders)
{
    TemporaryLibrary t;
    t.addCurve ("Mix.svcurve");
    t.addCurve ("Mix (2).svcurve");
    // A directory occupies the path just as a file does, so number 3 counts as taken.
    t.curves().getChildFile ("Mix (3).svcurve").createDirectory();

    // The number goes on the sanitised stem, and a free number below a taken one is used.
    t.addCurve ("A_B.svcurve");
    t.addCurve ("A_B (3).svcurve");

    // The optional is compared directly with a file, so an empty result fails here without being
    // dereferenced.
    EXPECT_EQ (t.library.uniqueCurveFile ("Mix"), t.curves().getChildFile ("Mix (4).svcurve"));
    EXPECT_EQ (t.library.uniqueCurveFile ("A:B"), t.curves().getChildFile ("A_B (2).svcurve"));
}

TEST (CurveLibrary, RefusesANewFileWhenAllNumbersAreTaken)
{
    TemporaryLibrary t;
    // Called for its side effect: it creates the folder that the files below are written into.
    t.library.curvesFolder();
    writeBytes (t.curves().getChildFile ("Full.svcurve"), "original\r\n");

    // Empty files are enough, because a name counts as taken whatever the file contains. This
    // leaves 999 as the only free number.
    for (int k = 2; k <= 998; ++k)
        writeBytes (t.curves().getChildFile ("Full (" + juce::String (k) + ").svcurve"), "");

    EXPECT_EQ (t.library.uniqueCurveFile ("Full"), t.curves().getChildFile ("Full (999).svcurve"));

    writeBytes (t.curves().getChildFile ("Full (999).svcurve"), "last\r\n");

    EXPECT_FALSE (t.library.uniqueCurveFile ("Full").has_value());
    // The plain "Full.svcurve" plus numbers 2 to 999 make 999 files. The refused request must
    // neither add one nor overwrite an existing one, which the content checks below confirm for
    // the first and the last.
    EXPECT_EQ (t.curves().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 999);
    EXPECT_EQ (readBytes (t.curves().getChildFile ("Full.svcurve")), "original\r\n");
    EXPECT_EQ (readBytes (t.curves().getChildFile ("Full (999).svcurve")), "last\r\n");
}

//==============================================================================
TEST (CurveLibrary, ListsCurveFilesNewestFirstWithoutAutosavesOrSubfolders)
{
    TemporaryLibrary t;
    const auto now = juce::Time::getCurrentTime();

    const auto old = t.addCurve ("Old.svcurve", "Old name");
    const auto newest = t.addCurve ("Newest.svcurve");
    const auto middle = t.addCurve ("Middle.svcurve");
    // Times are set explicitly because files written in quick succession may get equal ones. The
    // expected order matches neither the creation order nor the alphabet, so only sorting by time
    // can produce it.
    old.setLastModificationTime (now - juce::RelativeTime::hours (3));
    newest.setLastModificationTime (now - juce::RelativeTime::minutes (1));
    middle.setLastModificationTime (now - juce::RelativeTime::hours (1));

    // Newer than all of them, but none of these is a curve of the library.
    t.addCurve ("Newest.autosave").setLastModificationTime (now);
    t.addCurve ("Orphan.autosave").setLastModificationTime (now);
    t.addCurve ("sub/Nested.svcurve").setLastModificationTime (now);
    t.addCurve ("notes.txt").setLastModificationTime (now);
    t.curves().getChildFile ("Folder.svcurve").createDirectory();

    const auto entries = t.library.listLibraryCurves();

    EXPECT_EQ (fileNamesOf (entries), juce::StringArray ("Newest.svcurve", "Middle.svcurve", "Old.svcurve"));

    const auto& entry = entries.back();
    EXPECT_EQ (entry.name, "Old"); // the stem: the file is not read by a listing
    EXPECT_EQ (entry.file, old);
    EXPECT_EQ (entry.autosaveFile, t.curves().getChildFile ("Old.autosave"));
    // Compared in whole seconds, since a file system may store times more coarsely than
    // milliseconds.
    EXPECT_EQ (entry.modified.toMilliseconds() / 1000, (now - juce::RelativeTime::hours (3)).toMilliseconds() / 1000);
    // Until an entry is loaded, its gains and master gain are defaults and say nothing about the
    // file.
    EXPECT_FALSE (entry.loaded);
    EXPECT_EQ (entry.gains, BandGains {});
    EXPECT_EQ (entry.masterGain, 0.75f);
}

TEST (CurveLibrary, WhatAnInterruptedSaveLeavesIsIgnoredAndBlocksNoLaterSave)
{
    // A save writes a temporary file beside the curve and renames it over the curve; a crash
    // between the two leaves the temporary. It must never list as a curve, take a name, or
    // stop the next save of the same curve.
    TemporaryLibrary t;
    const auto bass = t.addCurve ("Bass.svcurve", "Bass");
    // This leftover is a complete, readable curve, so only its name can keep it out of the
    // listing.
    const auto leftover = t.curves().getChildFile (".sv0123456789abcdef.tmp");
    ASSERT_TRUE (writeCurveFile (leftover, "Bass", {}, 0.5f, {}));
    // The curve extension appears inside this name but not at its end, which must not be enough to
    // list it.
    ASSERT_TRUE (t.curves().getChildFile ("Bass.svcurve.tmp").replaceWithText ("half a cur"));

    EXPECT_EQ (fileNamesOf (t.library.listLibraryCurves()), juce::StringArray ("Bass.svcurve"));
    // An empty file stands in for a missing result, so a refusal shows up as a name mismatch.
    EXPECT_EQ (t.library.uniqueCurveFile ("Bass").value_or (juce::File()).getFileName(), "Bass (2).svcurve");

    BandGains gains {};
    gains[4] = 3.5f;
    ASSERT_TRUE (writeCurveFile (bass, "Bass", gains, 0.6f, {}));

    juce::String name;
    BandGains read {};
    float masterGain = 0.0f;
    ASSERT_TRUE (readCurveValues (bass, name, read, masterGain));
    EXPECT_EQ (read[4], 3.5f);
    // 0.6 has no exact binary form, so this exact comparison requires writing and reading to give
    // back the same float.
    EXPECT_EQ (masterGain, 0.6f);
    // The save leaves both leftovers alone and no temporary file of its own.
    EXPECT_EQ (entryNamesIn (t.curves()), juce::StringArray (".sv0123456789abcdef.tmp", "Bass.svcurve", "Bass.svcurve.tmp"));
}

TEST (CurveLibrary, ListingIsEmptyWhenTheCurvesFolderCannotExist)
{
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));
    // A plain file occupies the folder's path, so the curves folder can't be created beneath it.
    // Listing must then return nothing instead of failing.
    writeBytes (root.getFolder(), "a file where the product folder should be");

    EXPECT_TRUE (CurveLibrary (root).listLibraryCurves().empty());
}

TEST (CurveLibrary, LoadingAnEntryReadsItsFileOnce)
{
    TemporaryLibrary t;
    BandGains gains {};
    gains[3] = -2.5f;
    // The stem "Cans" and the stored name "Studio: Cans" differ on purpose: the entry's name
    // changes only if the file was really read.
    ASSERT_TRUE (writeCurveFile (t.curves().getChildFile ("Cans.svcurve"), "Studio: Cans", gains, 0.5f, {}));

    auto entries = t.library.listLibraryCurves();
    ASSERT_EQ (entries.size(), 1u);
    // A reference, because loading fills in the entry in place.
    auto& entry = entries.front();

    EXPECT_TRUE (loadCurveEntry (entry));
    EXPECT_TRUE (entry.loaded);
    EXPECT_EQ (entry.name, "Studio: Cans");
    EXPECT_EQ (entry.gains, gains);
    EXPECT_EQ (entry.masterGain, 0.5f);

    // Once loaded, a changed or vanished file does not alter the entry.
    entry.file.deleteFile();
    EXPECT_TRUE (loadCurveEntry (entry));
    EXPECT_EQ (entry.name, "Studio: Cans");
}

TEST (CurveLibrary, LoadingAnEntryWhoseFileHasGoneLeavesItAsListed)
{
    TemporaryLibrary t;
    t.addCurve ("Gone.svcurve", "Gone for good");

    auto entries = t.library.listLibraryCurves();
    ASSERT_EQ (entries.size(), 1u);
    entries.front().file.deleteFile();

    // A failed load returns false and keeps the stem "Gone" as the name, so the entry can still be
    // shown and tried again.
    EXPECT_FALSE (loadCurveEntry (entries.front()));
    EXPECT_FALSE (entries.front().loaded);
    EXPECT_EQ (entries.front().name, "Gone");
}

//==============================================================================
TEST (CurveLibrary, LastActiveCurveIsTheBareFileNameWithoutALineEnd)
{
    TemporaryLibrary t;
    const auto file = t.addCurve (utf8 ("Caf\xc3\xa9 (2).svcurve"));

    ASSERT_TRUE (t.library.writeLastActiveCurve (file));
    // Compares raw bytes, so a byte order mark, another encoding or a trailing line end would
    // fail.
    EXPECT_EQ (readBytes (t.root.getChild ("last_active_curve.txt")), "Caf\xc3\xa9 (2).svcurve");
    EXPECT_EQ (t.library.findLastActiveCurve(), file);

    // Written by hand with surrounding white space and a line end, it still names the file.
    writeBytes (t.root.getChild ("last_active_curve.txt"), "  Caf\xc3\xa9 (2).svcurve \r\n");
    EXPECT_EQ (t.library.findLastActiveCurve(), file);
}

TEST (CurveLibrary, LastActiveCurveIsCreatedInAMissingProductFolder)
{
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));

    // The curve given here neither exists nor lies in the library. Writing checks neither and
    // stores just the last part of the path.
    EXPECT_TRUE (CurveLibrary (root).writeLastActiveCurve (temp.getChild ("x/A.svcurve")));
    EXPECT_EQ (readBytes (root.getChild ("last_active_curve.txt")), "A.svcurve");
}

TEST (CurveLibrary, StoredFileNamesOnlyResolveToExistingFilesDirectlyInTheLibrary)
{
    TemporaryLibrary t;
    const auto inside = t.addCurve ("Studio.svcurve");

    // Real files outside the library that an escaping name would reach.
    writeBytes (t.root.getChild ("x.svcurve"), "outside\r\n");
    writeBytes (t.temp.getChild ("outside.svcurve"), "outside\r\n");
    t.addCurve ("sub/x.svcurve");

    struct Case
    {
        juce::String stored;
        bool resolves;
    };

    // Only a bare name of an existing file resolves. "sub" is bare but names a directory, and the
    // full path of the valid curve is refused although its target is in the library. Accepting
    // paths would let a stored value reach the real files set up above.
    const Case cases[] = {
        { "Studio.svcurve", true },
        { "Missing.svcurve", false },
        { "../x.svcurve", false },
        { "..", false },
        { ".", false },
        { "", false },
        { "sub/x.svcurve", false },
        { "sub", false },
        { "..\\x.svcurve", false },
        { t.temp.getChild ("outside.svcurve").getFullPathName(), false },
        { inside.getFullPathName(), false },
        { "/etc/passwd", false },
        { "~/x.svcurve", false },
        { "~", false },
        { "~Studio.svcurve", false },
    };

    for (const auto& c : cases)
    {
        const auto found = t.library.findStoredCurveFile (c.stored);
        EXPECT_EQ (found.has_value(), c.resolves) << c.stored;

        if (c.resolves && found.has_value())
        {
            EXPECT_EQ (*found, inside);
        }

        // The same text goes through the last-active file as well, so both lookups must follow one
        // rule. The empty case leaves an empty file, which means no curve.
        writeBytes (t.root.getChild ("last_active_curve.txt"), c.stored.toStdString());
        EXPECT_EQ (t.library.findLastActiveCurve().has_value(), c.resolves) << c.stored;
    }
}

TEST (CurveLibrary, ProjectCurveComesFromTheFilePropertyOrElseTheName)
{
    TemporaryLibrary t;
    const auto byFile = t.addCurve ("Mix (2).svcurve");
    const auto byName = t.addCurve ("Bass_Mid.svcurve");
    writeBytes (t.root.getChild ("x.svcurve"), "outside\r\n");

    struct Case
    {
        const char* name;
        const char* fileName;
        juce::File expected;
    };

    // No "Mix.svcurve" exists, so the first case can succeed only through the file property.
    // "Bass/Mid" without that property is sanitised to "Bass_Mid" and found by name. An empty name
    // yields nothing even when the file property points to an existing curve.
    const Case cases[] = {
        { "Mix", "Mix (2).svcurve", byFile },
        { "Bass/Mid", "", byName },
        { "Bass/Mid", "Gone.svcurve", {} }, // a named file that has gone is not replaced by the name's file
        { "Bass/Mid", "../x.svcurve", {} },
        { "", "Mix (2).svcurve", {} },
        { "Missing", "", {} },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree state ("PARAMETERS");
        state.setProperty (CurveLibrary::kActiveCurveNameProperty, c.name, nullptr);

        // An empty fileName in the table means the property is absent from the state, which is
        // what allows the lookup by name.
        if (juce::String (c.fileName).isNotEmpty())
            state.setProperty (CurveLibrary::kActiveCurveFileProperty, c.fileName, nullptr);

        const auto found = t.library.findProjectCurve (state);
        // A default-constructed file represents "no curve" on both sides, so one comparison covers
        // found and not found.
        EXPECT_EQ (found.value_or (juce::File()), c.expected) << c.name << " / " << c.fileName;
    }

    EXPECT_FALSE (t.library.findProjectCurve (juce::ValueTree ("PARAMETERS")).has_value());
}
