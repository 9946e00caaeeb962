/*
 * Checks saving and listing of exports against a real directory tree. A test gets a path from
 * exportFileFor, writes text to it with writeExportFile and reads the bytes back, or lists the
 * folder with listSavedExports. Files written by hand stand in for saved ones where a test needs
 * exact content or an odd name. No state is shared between tests, because each one builds its own
 * ExportFolderFixture. The path has to be asked for first, since the writer takes a finished file
 * and is told neither curve nor type.
 */
#include "export/ExportFiles.h"
#include "export/ExportTextFormats.h"

#include "support/JucePrinting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// Members are initialised in the order they are declared, so temporary has to stay first: root and
// exportsFolder take their paths from it. exportsFolder is spelled out instead of being asked of
// root, so the tests compare the folder the exports use with a path worked out independently.
struct ExportFolderFixture
{
    TemporaryFolder temporary;
    DataRoot root { temporary.getChild ("Sonvel") };
    juce::File exportsFolder = temporary.getChild ("Sonvel/Exports");

    // Writes the content as given, without going through writeExportFile, so a test picks its own
    // line endings and may leave out the curve line. Only the Exports folder is created here; the
    // test that adds "sub/inner.txt" makes the subfolder beforehand.
    juce::File addExport (const juce::String& fileName, const std::string& content) const
    {
        const auto file = exportsFolder.getChildFile (fileName);
        exportsFolder.createDirectory();
        writeBytes (file, content);
        return file;
    }

    /** The listing sorted by file name, since the directory order is the file system's. */
    std::vector<EQExportMenuEntry> sortedListing() const
    {
        auto entries = listSavedExports (root);
        // The comparison is case-sensitive and puts capitals before small letters, so "notes.txt"
        // sorts after "Z - 10 Band.txt". The tables of expected entries rely on this order.
        std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.file.getFileName() < b.file.getFileName(); });
        return entries;
    }
};

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb". The input must hold bare line feeds: a CR
// already there is kept, and "\r\n" would come out as "\r\r\n".
std::string withCrLf (std::string text)
{
    std::string result;

    for (auto c : text)
    {
        if (c == '\n')
            result += '\r';

        result += c;
    }

    return result;
}

const BandGains someCurve { 1.0f, -2.0f, 3.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
} // namespace

TEST (ExportFiles, FileNameIsTheSanitisedCurveNameAndTheTypeInsideTheExportsFolder)
{
    ExportFolderFixture fixture;

    struct Case
    {
        const char* curveName;
        ExportType type;
        const char* fileName;
    };

    // An empty curve name becomes "Curve", and a type value outside the table falls back to
    // 24-Band. A name that itself contains " - " is kept as it is.
    const Case cases[] = {
        { "My Cans", exportTypeParametric, "My Cans - Parametric.txt" },
        { "A/B test", exportType24Band, "A_B test - 24-Band.txt" },
        { "", exportType10Band, "Curve - 10 Band.txt" },
        { "Studio", exportType5Band, "Studio - 5 Band.txt" },
        { "A - B", exportType24Band, "A - B - 24-Band.txt" },
        { "Studio", static_cast<ExportType> (1000), "Studio - 24-Band.txt" },
        // No file system takes the slash of "Equalizer APO / EasyEffects".
        { "My Cans", exportTypeEqualizerApo, "My Cans - Equalizer APO, EasyEffects.txt" },
        { "A/B test", exportTypeGraphicEq, "A_B test - GraphicEQ (Equalizer APO, Wavelet).txt" },
    };

    for (const auto& c : cases)
    {
        const auto file = exportFileFor (fixture.root, c.curveName, c.type);
        EXPECT_EQ (file.getFileName(), c.fileName) << c.curveName;
        EXPECT_EQ (file.getParentDirectory(), fixture.exportsFolder) << c.curveName;
    }

    // Asking for a file name creates the folder (with the product folder above it), not the file.
    EXPECT_TRUE (fixture.exportsFolder.isDirectory());
    EXPECT_FALSE (exportFileFor (fixture.root, "My Cans", exportTypeParametric).exists());
}

TEST (ExportFiles, CurveNameNeverLeadsOutOfTheExportsFolder)
{
    ExportFolderFixture fixture;

    // The names try parent steps with both kinds of slash, an absolute path, a home folder, a
    // drive letter, subfolders and a line break. Backslashes have to go on every platform, not
    // just where they separate folders.
    for (const auto* name : { "../../outside", "..", ".", "/etc/passwd", "~/x", "a\\..\\..\\b", "C:\\Windows\\x", "sub/dir/name", "line\nbreak" })
    {
        const auto file = exportFileFor (fixture.root, name, exportType24Band);
        EXPECT_EQ (file.getParentDirectory(), fixture.exportsFolder) << name;
        EXPECT_FALSE (file.getFileName().containsAnyOf ("/\\\n")) << name;

        // Writing the file for real lets the checks after the loop count what appeared on disk,
        // which comparing paths alone would not show.
        ASSERT_TRUE (writeExportFile (file, "x\n")) << name;
    }

    // Everything written landed in the Exports folder and nothing else was created.
    EXPECT_EQ (fixture.temporary.entryNames(), juce::StringArray ("Sonvel"));
    // The search does not descend, so the one entry it may find is the Exports folder itself.
    EXPECT_EQ (fixture.root.getFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST (ExportFiles, WrittenFileHasCrLfWhileTheDocumentKeepsBareLineFeeds)
{
    ExportFolderFixture fixture;
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the "c" of "che" would be read as part of \xbc.
    const juce::String name (juce::CharPointer_UTF8 ("K\xc3\xbc"
                                                     "che"));
    const auto text = buildExportDocument (name, someCurve, exportType5Band, {}, BandNoiseWidth::calibration);
    const auto file = exportFileFor (fixture.root, name, exportType5Band);

    ASSERT_TRUE (writeExportFile (file, text));

    // What goes to the clipboard is the document itself, with bare line feeds.
    EXPECT_FALSE (text.containsChar ('\r'));

    // The file: UTF-8 without a byte-order mark, every line feed as CR LF.
    const auto bytes = readBytes (file);
    EXPECT_EQ (bytes, withCrLf (text.toStdString()));
    // rfind with position 0 can only match at the very start, so this is a "starts with" test. A
    // byte-order mark would push the heading back and fail it.
    EXPECT_EQ (bytes.rfind ("EQ EXPORT (5 Band)\r\n", 0), 0u);
    EXPECT_NE (bytes.find ("CURVE: K\xc3\xbc"
                           "che\r\n"),
               std::string::npos);
}

TEST (ExportFiles, WritingReplacesAnOldExportWhole)
{
    ExportFolderFixture fixture;
    const auto file = exportFileFor (fixture.root, "My Cans", exportTypeParametric);

    ASSERT_TRUE (writeExportFile (file, buildExportDocument ("My Cans", someCurve, exportTypeParametric, {}, BandNoiseWidth::calibration)));
    // The second text is much shorter than the first, so bytes left over from the old export would
    // show up after "short".
    ASSERT_TRUE (writeExportFile (file, "short\n"));

    EXPECT_EQ (readBytes (file), "short\r\n");
    // A count of one also shows that the replacement leaves no temporary or backup file behind in
    // the folder.
    EXPECT_EQ (fixture.exportsFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST (ExportFiles, WritingCreatesTheFolderAndReportsFailure)
{
    ExportFolderFixture fixture;

    // The Exports folder was removed after the file name was worked out.
    const auto file = exportFileFor (fixture.root, "Studio", exportType24Band);
    fixture.exportsFolder.deleteRecursively();
    EXPECT_TRUE (writeExportFile (file, "text\n"));
    EXPECT_EQ (readBytes (file), "text\r\n");

    // A folder standing where the file should go is left alone, and the write says it failed.
    const auto blocked = exportFileFor (fixture.root, "Blocked", exportType24Band);
    blocked.createDirectory();
    EXPECT_FALSE (writeExportFile (blocked, "text\n"));
    EXPECT_TRUE (blocked.isDirectory());

    // A default-constructed juce::File has an empty path and stands for no file at all, so the
    // write has to report failure.
    EXPECT_FALSE (writeExportFile (juce::File(), "text\n"));
}

// The curve label comes from the "CURVE:" line and falls back to the file name when that gives
// nothing. The type label comes from the file name alone: for "A - B - 24-Band.txt" it is whatever
// follows the first " - ", hence "B - 24-Band", while the curve line still supplies the full "A -
// B". A name without the separator is taken whole as the curve, with "Export" as its type.
TEST (ExportFiles, ListingReadsCurveAndTypeFromFileNameAndCurveLine)
{
    ExportFolderFixture fixture;

    const auto notes = fixture.addExport ("notes.txt", "just some notes\n");
    const auto studio = fixture.addExport ("X - 5 Band.txt", "EQ EXPORT (5 Band)\r\n\r\nCURVE: Studio\r\nBand: Sub-bass\r\n");
    const auto dashed = fixture.addExport ("A - B - 24-Band.txt", "CURVE: A - B\n");
    const auto noCurveLine = fixture.addExport ("Y - Parametric.txt", "no curve line here\n");
    // The first curve line decides even when it is blank: the label falls back to "Z" from the
    // file name and the second line is not used.
    const auto emptyCurveLine = fixture.addExport ("Z - 10 Band.txt", "CURVE:   \nCURVE: later\n");

    // Only .txt files directly inside the folder are listed.
    fixture.addExport ("readme.md", "CURVE: Not listed\n");
    // A directory may end in ".txt" as well, so matching the name is not enough to make an entry.
    fixture.exportsFolder.getChildFile ("folder.txt").createDirectory();
    fixture.exportsFolder.getChildFile ("sub").createDirectory();
    fixture.addExport ("sub/inner.txt", "CURVE: Not listed\n");

    struct Expected
    {
        juce::File file;
        const char* curveLabel;
        const char* typeLabel;
    };

    // Sorted by file name, as sortedListing returns them.
    const Expected expected[] = {
        { dashed, "A - B", "B - 24-Band" },
        { studio, "Studio", "5 Band" },
        { noCurveLine, "Y", "Parametric" },
        { emptyCurveLine, "Z", "10 Band" },
        { notes, "notes", "Export" },
    };

    const auto entries = fixture.sortedListing();
    // This has to be a fatal check, because the loop below indexes both lists by the same counter
    // and would run past the end of the shorter one.
    ASSERT_EQ (entries.size(), std::size (expected));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].file, expected[i].file);
        EXPECT_EQ (entries[i].curveLabel, expected[i].curveLabel) << expected[i].file.getFileName();
        EXPECT_EQ (entries[i].typeLabel, expected[i].typeLabel) << expected[i].file.getFileName();
    }
}

TEST (ExportFiles, ConfigurationExportsListUnderTheirCurveAndDisplayName)
{
    ExportFolderFixture fixture;

    // The configurations have no "CURVE:" line: the APO text's comment names the curve, and
    // the file name is split at the known type label, so a curve name with " - " stays whole.
    const auto write = [&] (const juce::String& name, ExportType type) {
        const auto file = exportFileFor (fixture.root, name, type);
        // EXPECT is needed here: an ASSERT returns without a value, which does not compile in a
        // lambda that returns a file.
        EXPECT_TRUE (writeExportFile (file, buildExportDocument (name, someCurve, type, {}, BandNoiseWidth::calibration)));
        return file;
    };

    // A file name cannot hold the slash, so the label "A/B: test" can only have been read from the
    // text.
    const auto apo = write ("A/B: test", exportTypeEqualizerApo);
    const auto graphic = write ("A - B", exportTypeGraphicEq);
    // The text names no curve, so both labels come from the file name. The type's file label,
    // written with a comma, is turned back into the display name with its slash.
    const auto handMade = fixture.addExport ("Cans - Equalizer APO, EasyEffects.txt", "Preamp: -3 dB\n");

    struct Expected
    {
        juce::File file;
        const char* curveLabel;
        const char* typeLabel;
    };

    const Expected expected[] = {
        { graphic, "A - B", "GraphicEQ (Equalizer APO, Wavelet)" },
        { apo, "A/B: test", "Equalizer APO / EasyEffects" },
        { handMade, "Cans", "Equalizer APO / EasyEffects" },
    };

    const auto entries = fixture.sortedListing();
    ASSERT_EQ (entries.size(), std::size (expected));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].file, expected[i].file);
        EXPECT_EQ (entries[i].curveLabel, expected[i].curveLabel) << expected[i].file.getFileName();
        EXPECT_EQ (entries[i].typeLabel, expected[i].typeLabel) << expected[i].file.getFileName();
    }
}

TEST (ExportFiles, SavedExportListsUnderItsCurveName)
{
    ExportFolderFixture fixture;

    // Nothing saved yet: an empty listing, and the folder exists for the next save.
    EXPECT_TRUE (listSavedExports (fixture.root).empty());
    EXPECT_TRUE (fixture.exportsFolder.isDirectory());

    // The sanitised file name loses the slash; the CURVE: line keeps the real name.
    const auto file = exportFileFor (fixture.root, "A/B test", exportType10Band);
    ASSERT_TRUE (writeExportFile (file, buildExportDocument ("A/B test", someCurve, exportType10Band, {}, BandNoiseWidth::calibration)));

    const auto entries = listSavedExports (fixture.root);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].curveLabel, "A/B test");
    EXPECT_EQ (entries[0].typeLabel, "10 Band");
    EXPECT_EQ (entries[0].file, file);
}

#if ! JUCE_WINDOWS
TEST (ExportFiles, ListingReadsOnlyRegularFilesAndLinksThatStayInTheFolder)
{
    ExportFolderFixture fixture;
    const auto kept = fixture.addExport ("Kept - 10 Band.txt", "CURVE: Kept\n");
    const auto insideTarget = fixture.addExport ("Target - 10 Band.txt", "CURVE: Target\n");
    const auto outside = fixture.temporary.getChild ("secret.txt");
    writeBytes (outside, "CURVE: Outside\n");

    const auto folder = fixture.exportsFolder;
    const auto link = [&] (const juce::File& target, const char* name) {
        // A failing ASSERT leaves only this lambda, not the test, so the remaining links would
        // still be made.
        ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), folder.getChildFile (name).getFullPathName().toRawUTF8()), 0) << name;
    };

    // Four kinds of link: to a file outside the folder, to a directory above it, to a file inside
    // it, and to nothing. Only the third may be listed, and it appears under its own file name
    // with the curve of its target.
    link (outside, "Escape - 10 Band.txt");
    link (fixture.temporary.getChild ("../"), "Up - 10 Band.txt");
    link (insideTarget, "Alias - 10 Band.txt");
    link (fixture.temporary.getChild ("missing.txt"), "Dangling - 10 Band.txt");
    ASSERT_TRUE (folder.getChildFile ("Folder.txt").createDirectory());

    const auto pipe = folder.getChildFile ("Pipe - 10 Band.txt");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Reading the pipe would wait for a writer for ever; if the listing opens it, a writer
    // that gives up at once lets it go and the test fails instead of hanging.
    auto listing = std::async (std::launch::async, [&] { return fixture.sortedListing(); });

    if (listing.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the listing opened the named pipe";
        // O_NONBLOCK makes the open return at once, with an error if nobody is reading. Closing
        // the descriptor gives the blocked reader its end of file, so get() can return.
        const auto writer = open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE (writer, 0);
        close (writer);
    }

    const auto entries = listing.get();
    juce::StringArray listed;

    for (const auto& entry : entries)
        listed.add (entry.file.getFileName() + " = " + entry.curveLabel);

    EXPECT_EQ (listed, juce::StringArray ({ "Alias - 10 Band.txt = Target", "Kept - 10 Band.txt = Kept", "Target - 10 Band.txt = Target" }));
    // The check for a single path has to agree with the listing, refusing the pipe although its
    // name looks like an export's.
    EXPECT_FALSE (isSavedExportFileIn (pipe, folder));
    EXPECT_TRUE (isSavedExportFileIn (kept, folder));
}
#endif
