/*
 * Checks the operations that create, save, open, rename, duplicate and delete curves, by running
 * them on real files in a temporary folder and reading the results back. A curve lives in two
 * files side by side: a `.svcurve` permanent save and an `.autosave` that holds the work committed
 * since. A test builds a fresh library, plants files in it, calls one or more operations, and then
 * compares the outcome, the folder listing and the file contents. Failure tests record names or
 * bytes before the call, so that a half-finished operation shows up as a difference. The band 0
 * gain and the commit count act as markers that tell which file a value came from.
 */
#include "storage/CurveOperations.h"
#include "storage/CurveFile.h"
#include "support/StoredCurveValues.h"
#include "support/UnusualFiles.h"

#include "support/JucePrinting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
/** A library in a temporary data root, with the operations on it. */
struct TemporaryLibrary
{
    // The order of these members matters. They are initialised from top to bottom and each of the
    // later three is built from the one before it, so moving one up would use an object that does
    // not exist yet. Destruction runs in reverse, which keeps the folder until the objects working
    // in it are gone.
    TemporaryFolder temp;
    DataRoot root { temp.getChild ("Sonvel") };
    CurveLibrary library { root };
    CurveOperations operations { library };

    juce::File curves() const { return library.curvesFolder(); }
    juce::File curve (const juce::String& fileName) const { return curves().getChildFile (fileName); }

    // Writes whichever file the name asks for, so the same helper makes permanent saves and
    // autosaves. The name inside the file is a separate argument because the two may disagree, as
    // in "Bass (2).svcurve" showing "Bass". The master gain is fixed at 0.5, which lets the tests
    // tell a copied curve from a new one, whose master gain is 0.75.
    juce::File addCurve (const juce::String& fileName, const juce::String& name, float band0, const CalibrationStats& stats = {}) const
    {
        BandGains gains {};
        gains[0] = band0;
        const auto file = curve (fileName);
        // This has to be EXPECT: the ASSERT macros return without a value and do not compile in a
        // function that returns a file.
        EXPECT_TRUE (writeCurveFile (file, name, gains, 0.5f, stats));
        return file;
    }

    // Lists folders as well as files, since some tests put a folder where a file belongs and
    // expect it to stay. The names are sorted because a directory search promises no order, and
    // the lists are compared element by element.
    juce::StringArray fileNames() const
    {
        juce::StringArray names;

        for (const auto& f : curves().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }

    /** The entry a listing gives for `fileName`. */
    CurveEntry entryFor (const juce::String& fileName) const
    {
        // The entry is returned by value, so it outlives the temporary listing it is found in. It
        // also stays as it was when the files change later, which the tests with a missing source
        // rely on.
        for (auto& entry : library.listLibraryCurves())
            if (entry.file.getFileName() == fileName)
                return entry;

        // Records a failure but lets the test run on with a default entry, so a missing file shows
        // up here first and then in the checks that follow.
        ADD_FAILURE() << "no entry for " << fileName;
        return {};
    }
};

using testutils::readValues;

// The revisit count is derived from the commit count, so 3 commits give 4 revisits. Different
// counts in the two files of a curve show which file the statistics were read from.
CalibrationStats statsWithCommits (int commits, float confidence)
{
    CalibrationStats stats;
    stats.commitCount = commits;
    stats.calibrationConfidence = confidence;
    stats.bandCalibrated[3] = true;
    stats.revisitCount = commits + 1;
    return stats;
}

// Only the name is filled in, which is enough for the functions that suggest names from a list of
// entries.
CurveEntry namedEntry (const juce::String& name)
{
    CurveEntry entry;
    entry.name = name;
    return entry;
}
} // namespace

//==============================================================================
TEST (CurveOperations, NewCurvesAreFlatAndLeaveOtherCurvesAlone)
{
    TemporaryLibrary t;
    const auto other = t.addCurve ("Other.svcurve", "Other", 4.0f, statsWithCommits (3, 40.0f));
    const auto otherBytes = readBytes (other);

    // A blank name is not an error here: it falls back to "Curve". Rename and duplicate treat the
    // same input differently and answer `emptyName`.
    const auto result = t.operations.createNewCurve ("   ");

    ASSERT_EQ (result.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (result.name, "Curve");
    EXPECT_EQ (result.file, t.curve ("Curve.svcurve"));
    EXPECT_EQ (result.autosaveFile, t.curve ("Curve.autosave"));

    // Creating a curve writes both files at once, with equal contents: flat bands, a master gain
    // of 0.75 and no commits. The neighbour with 3 commits is there to show that nothing leaks
    // from an existing curve into a new one.
    for (const auto& file : { result.file, result.autosaveFile })
    {
        const auto values = readValues (file);
        EXPECT_EQ (values.name, "Curve");
        EXPECT_EQ (values.gains, BandGains {});
        EXPECT_FLOAT_EQ (values.masterGain, 0.75f);
        EXPECT_EQ (readCurveStats (file).commitCount, 0);
    }

    EXPECT_EQ (readBytes (other), otherBytes);
}

TEST (CurveOperations, NewCurveAndSaveAsRefuseANameAnotherCurveShows)
{
    // What counts is the name a curve shows, not its file name. In the second case
    // "HD-Studio.svcurve" is free on disk, yet "HD-Studio" is refused because the numbered file
    // already shows it.
    struct Case
    {
        const char* what;
        const char* existingFile;
        const char* existingName;
        const char* typed;
    };

    // The second is what an older import left behind: a numbered file showing the plain name.
    const Case cases[] = {
        { "the same name", "HD-Studio.svcurve", "HD-Studio", "HD-Studio" },
        { "the name shown by a numbered file", "HD-Studio (2).svcurve", "HD-Studio", "HD-Studio" },
        { "white space around the name", "HD-Studio.svcurve", "HD-Studio", "  HD-Studio " },
        { "a blank name when a curve is called Curve", "Curve.svcurve", "Curve", " " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Both ways of making a curve run through the same table, each on a library of its own, so
        // a file left by the first run cannot cause the refusal in the second.
        for (const bool saveAs : { false, true })
        {
            TemporaryLibrary t;
            t.addCurve (c.existingFile, c.existingName, 1.0f);
            const auto before = t.fileNames();

            const auto result = saveAs ? t.operations.saveCurveAs (c.typed, {}, 0.5f, {}) : t.operations.createNewCurve (c.typed);

            EXPECT_EQ (result.outcome, CurveOperations::Outcome::nameTaken) << (saveAs ? "save as" : "new");
            // A refusal must come before anything is written. Comparing the whole listing also
            // catches a stray autosave or a numbered file.
            EXPECT_EQ (t.fileNames(), before);
        }
    }
}

TEST (CurveOperations, NewCurveWhoseFileNameIsTakenByAnotherNameGetsANumberedFile)
{
    TemporaryLibrary t;
    t.addCurve ("a_b.svcurve", "a_b", 1.0f);

    // The slash cannot stay in a file name and becomes an underscore, so "a/b" wants
    // "a_b.svcurve", which belongs to "a_b". The shown names differ, so this is a clash of files
    // and not of names: the new curve moves on to number 2 and keeps "a/b" inside the file.
    const auto result = t.operations.createNewCurve ("a/b");

    ASSERT_EQ (result.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (result.file, t.curve ("a_b (2).svcurve"));
    EXPECT_EQ (readValues (result.file).name, "a/b");
    EXPECT_FLOAT_EQ (readValues (t.curve ("a_b.svcurve")).gains[0], 1.0f);
}

TEST (CurveOperations, NewCurveThatCannotBeWrittenWholeLeavesNothingBehind)
{
    TemporaryLibrary t;
    // A folder with the autosave's name makes that write fail, while the path of the permanent
    // file stays free. The operation must then leave no permanent file either, so the folder is
    // the one thing listed afterwards.
    ASSERT_TRUE (t.curve ("Bass.autosave").createDirectory());

    const auto result = t.operations.createNewCurve ("Bass");

    EXPECT_EQ (result.outcome, CurveOperations::Outcome::writeFailed);
    EXPECT_EQ (t.fileNames(), juce::StringArray ("Bass.autosave"));
}

TEST (CurveOperations, NewCurveRefusesWhenEveryNumberedFileIsTaken)
{
    TemporaryLibrary t;
    t.addCurve ("Bass_.svcurve", "Bass:1", 1.0f);

    // Curves of other names whose files are all that "Bass?" could take.
    for (int k = 2; k <= CurveLibrary::kHighestCopyNumber; ++k)
        writeBytes (t.curve ("Bass_ (" + juce::String (k) + ").svcurve"), ("name=Bass:" + juce::String (k) + "\r\n").toStdString());

    const auto bytesBefore = readBytes (t.curve ("Bass_.svcurve"));
    const auto result = t.operations.createNewCurve ("Bass?");

    // With no number left the operation gives up instead of overwriting. The bytes of the
    // unnumbered file and the absence of an autosave confirm that it did not fall back to the
    // plain file name.
    EXPECT_EQ (result.outcome, CurveOperations::Outcome::noFreeFileName);
    EXPECT_EQ (readBytes (t.curve ("Bass_.svcurve")), bytesBefore);
    EXPECT_FALSE (t.curve ("Bass_.autosave").exists());
}

TEST (CurveOperations, SaveAsWritesANewCurveWithTheLiveStatistics)
{
    TemporaryLibrary t;
    const auto original = t.addCurve ("Bass.svcurve", "Bass", 1.0f);
    const auto originalBytes = readBytes (original);

    BandGains working {};
    working[5] = -2.5f;
    // Spaces around the name are cut off, and the brackets inside it become underscores on disk: "
    // Bass (2) " is shown as "Bass (2)" and stored in "Bass _2_.svcurve". Brackets in a file name
    // come from the numbering, as in "a_b (2).svcurve". Linked ears carry the same gains on both
    // sides, so the gains read back equal `working`.
    const auto result = t.operations.saveCurveAs (" Bass (2) ", EarGains::linked (working), 0.3f, statsWithCommits (4, 55.0f));

    ASSERT_EQ (result.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (result.name, "Bass (2)");
    EXPECT_EQ (result.file, t.curve ("Bass _2_.svcurve"));
    EXPECT_EQ (result.autosaveFile, t.curve ("Bass _2_.autosave"));
    EXPECT_EQ (readBytes (original), originalBytes);

    const auto saved = readValues (result.file);
    EXPECT_EQ (saved.name, "Bass (2)");
    EXPECT_EQ (saved.gains, working);
    EXPECT_FLOAT_EQ (saved.masterGain, 0.3f);
    EXPECT_EQ (readCurveStats (result.file).commitCount, 4);
    EXPECT_FLOAT_EQ (readCurveStats (result.file).calibrationConfidence, 55.0f);

    // The commit that follows writes the autosave.
    EXPECT_FALSE (result.autosaveFile.exists());
}

TEST (CurveOperations, SaveAsReportsAFailedWrite)
{
    TemporaryLibrary t;
    // The folder has to go first, because a file cannot take its name while it exists. With a
    // plain file called "Curves" in its place no curve can be written below it, and the operation
    // must report that rather than claim success.
    t.library.curvesFolder().deleteRecursively();
    writeBytes (t.root.getChild ("Curves"), "not a folder");

    const auto result = t.operations.saveCurveAs ("Bass", {}, 0.75f, {});

    EXPECT_EQ (result.outcome, CurveOperations::Outcome::writeFailed);
}

//==============================================================================
TEST (CurveOperations, OpeningComparesTheAutosaveWithThePermanentSave)
{
    struct Case
    {
        const char* what;
        bool writeAutosave;
        float autosaveBand0;
        float autosaveMaster;
        bool differs;
    };

    // The saved side is the same in all four cases: band 0 at 2.0 and a master gain of 0.5. A
    // shift of 0.000004 does not count as a change, while 0.02 on the master gain alone does.
    const Case cases[] = {
        { "same values", true, 2.0f, 0.5f, false },
        { "within tolerance", true, 2.000004f, 0.500004f, false },
        { "a band committed since", true, 3.0f, 0.5f, true },
        { "only the master gain", true, 2.0f, 0.52f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryLibrary t;
        const auto file = t.addCurve ("Bass.svcurve", "Bass", 2.0f, statsWithCommits (2, 30.0f));

        BandGains autosaved {};
        autosaved[0] = c.autosaveBand0;
        // The autosave's name and statistics are made different on purpose. The curve's name must
        // come from the permanent save, and 5 commits against 2 must not make the files count as
        // different, since the first two cases expect `differs` to be false.
        ASSERT_TRUE (writeCurveFile (t.curve ("Bass.autosave"), "Ignored", autosaved, c.autosaveMaster, statsWithCommits (5, 70.0f)));
        // The time is set after the write, because writing the file would replace it. Months count
        // from 0 in `juce::Time`, so 11 is December and 16:05:09 reads as 4:05:09pm.
        ASSERT_TRUE (t.curve ("Bass.autosave").setLastModificationTime (juce::Time (2026, 11, 13, 16, 5, 9)));

        const auto opened = t.operations.readCurveForOpening (file);

        ASSERT_TRUE (opened.has_value());
        EXPECT_EQ (opened->autosaveDiffers, c.differs);
        EXPECT_EQ (opened->name, "Bass");
        EXPECT_EQ (opened->autosaveFile, t.curve ("Bass.autosave"));
        EXPECT_FLOAT_EQ (opened->savedGains[0], 2.0f);
        EXPECT_FLOAT_EQ (opened->savedMasterGain, 0.5f);
        // The autosave's own values are handed back even when they are within tolerance: 2.000004
        // comes back as such and is not replaced by the saved 2.0.
        EXPECT_FLOAT_EQ (opened->autosavedGains[0], c.autosaveBand0);
        EXPECT_FLOAT_EQ (opened->autosavedMasterGain, c.autosaveMaster);
        EXPECT_EQ (opened->permanentStats.commitCount, 2);
        EXPECT_EQ (opened->autosaveStats.commitCount, 5);
        EXPECT_EQ (CurveOperations::autosaveTimeText (opened->autosaveModified), "13 Dec 2026 4:05:09pm");
    }
}

TEST (CurveOperations, OpeningOffersAnAutosaveThatDiffersInEitherEarAlone)
{
    // A per-ear curve whose autosave moved one ear only (the user fine-tuned the right ear and
    // committed) still has work to recover; the mean of the ears may even stay the same.
    EarGains saved;
    saved.perEar = true;
    saved.left[4] = 3.0f;
    saved.right[4] = -1.0f;

    struct Case
    {
        const char* what;
        float leftDelta, rightDelta;
        bool linked;
        bool differs;
    };

    // Band 20 is zero in both ears of the save, so a delta becomes the band's value. In the fourth
    // case the ears read 0.5 and -0.5 with a mean of 0, the same as before, so a comparison of
    // means would miss the change.
    const Case cases[] = {
        { "the same ears", 0.0f, 0.0f, false, false },
        { "the right ear only", 0.0f, 0.5f, false, true },
        { "the left ear only", 0.5f, 0.0f, false, true },
        { "both ears, the mean unchanged", 0.5f, -0.5f, false, true },
        { "linked since, on the mean", 0.0f, 0.0f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryLibrary t;
        const auto file = t.curve ("Ears.svcurve");
        ASSERT_TRUE (writeCurveEars (file, "Ears", saved, 0.5f, {}, {}));

        auto autosaved = saved;
        autosaved.left[20] += c.leftDelta;
        autosaved.right[20] += c.rightDelta;

        // Linking gives both ears the mean. Band 4 goes from 3 and -1 to 1 and 1: the mean stays
        // the same but both ears moved, so the autosave has to count as different.
        if (c.linked)
            autosaved = EarGains::linked (saved.mean());

        ASSERT_TRUE (writeCurveEars (t.curve ("Ears.autosave"), "Ears", autosaved, 0.5f, {}, {}));

        const auto opened = t.operations.readCurveForOpening (file);

        ASSERT_TRUE (opened.has_value());
        EXPECT_EQ (opened->autosaveDiffers, c.differs);
        // The ears are checked in the cases without a difference too, so the record must be filled
        // from the autosave whatever the comparison says.
        EXPECT_EQ (opened->autosavedEars, autosaved);
    }
}

TEST (CurveOperations, OpeningACurveWithoutAutosaveCreatesItFromThePermanentSave)
{
    TemporaryLibrary t;
    // The file name and the shown name differ here, and the autosave has to follow the file: "Bass
    // (2).autosave", with "Bass" inside. Deriving it from the shown name would point to the
    // autosave of a different file.
    const auto file = t.addCurve ("Bass (2).svcurve", "Bass", 2.0f, statsWithCommits (2, 30.0f));

    const auto opened = t.operations.readCurveForOpening (file);

    ASSERT_TRUE (opened.has_value());
    EXPECT_FALSE (opened->autosaveDiffers);
    EXPECT_EQ (opened->autosaveFile, t.curve ("Bass (2).autosave"));
    EXPECT_EQ (opened->autosaveStats.commitCount, 2);

    // The new autosave is read back from disk, because the returned record alone would not prove
    // that it was written. It carries the gains, the master gain and the 2 commits of the
    // permanent save.
    const auto autosave = readValues (opened->autosaveFile);
    EXPECT_EQ (autosave.name, "Bass");
    EXPECT_FLOAT_EQ (autosave.gains[0], 2.0f);
    EXPECT_FLOAT_EQ (autosave.masterGain, 0.5f);
    EXPECT_EQ (readCurveStats (opened->autosaveFile).commitCount, 2);
}

TEST (CurveOperations, OpeningAMissingCurveDoesNothing)
{
    TemporaryLibrary t;

    // Neither file exists, so there is nothing to open from. The empty listing shows that the
    // missing autosave is not created on the way, as it would be for a curve that has a permanent
    // save.
    EXPECT_FALSE (t.operations.readCurveForOpening (t.curve ("Gone.svcurve")).has_value());
    EXPECT_TRUE (t.fileNames().isEmpty());
}

// The curve's edits are in one file and something that holds no curve stands in the other's
// place. Opening must take the edits from where they are, ask nothing whose "Discard" could
// overwrite them, leave both files as they are and say what it found.
TEST (CurveOperations, OpeningNeverGivesUpTheFileThatHoldsTheCurve)
{
    for (const auto intruder : testutils::allIntruders)
    {
        SCOPED_TRACE (testutils::intruderName (intruder));

        {
            // The autosave holds the real curve with band 0 at 6.0. Its name, gains and statistics
            // must come through although the permanent path holds something else.
            SCOPED_TRACE ("in the curve file's place");
            TemporaryLibrary t;
            const auto file = t.curve ("Bass.svcurve");
            const auto autosave = t.addCurve ("Bass.autosave", "Bass", 6.0f, statsWithCommits (4, 50.0f));
            // The bytes are taken before opening, so that a rewrite with the same values but a
            // different layout would be noticed as well.
            const auto autosaveBytes = readBytes (autosave);
            testutils::plantIntruder (intruder, file);

            const auto opened = t.operations.readCurveForOpening (file);

            ASSERT_TRUE (opened.has_value());
            // False even though the two sets of gains differ, 6.0 against 0.0. The flag leads to a
            // question whose "Discard" would copy the permanent side over the autosave, and here
            // that side has no curve to copy.
            EXPECT_FALSE (opened->autosaveDiffers);
            EXPECT_EQ (opened->name, "Bass");
            EXPECT_FLOAT_EQ (opened->autosavedGains[0], 6.0f);
            // With no curve in the permanent file the saved gains stay flat. The caller learns
            // where the curve came from through the notice and not from this value.
            EXPECT_FLOAT_EQ (opened->savedGains[0], 0.0f);
            EXPECT_EQ (opened->autosaveStats.commitCount, 4);
            EXPECT_TRUE (opened->notice.contains ("opened from its autosave")) << opened->notice;
            EXPECT_EQ (readBytes (autosave), autosaveBytes);
            EXPECT_TRUE (testutils::intruderIsIntact (intruder, file));
        }

        {
            // The roles are swapped on a new library. The permanent save is usable, so its 6.0 and
            // its 2 commits have to fill the autosave half of the record too, and no difference is
            // reported.
            SCOPED_TRACE ("in the autosave's place");
            TemporaryLibrary t;
            const auto file = t.addCurve ("Bass.svcurve", "Bass", 6.0f, statsWithCommits (2, 30.0f));
            const auto fileBytes = readBytes (file);
            const auto autosave = t.curve ("Bass.autosave");
            testutils::plantIntruder (intruder, autosave);

            const auto opened = t.operations.readCurveForOpening (file);

            ASSERT_TRUE (opened.has_value());
            EXPECT_FALSE (opened->autosaveDiffers);
            EXPECT_FLOAT_EQ (opened->savedGains[0], 6.0f);
            EXPECT_FLOAT_EQ (opened->autosavedGains[0], 6.0f);
            EXPECT_EQ (opened->autosaveStats.commitCount, 2);
            EXPECT_EQ (readBytes (file), fileBytes);

            // An empty autosave holds nothing to lose and is written as a missing one is;
            // anything else is reported and left alone.
            if (intruder == testutils::Intruder::emptyFile)
            {
                EXPECT_TRUE (opened->notice.isEmpty());
                EXPECT_FLOAT_EQ (readValues (autosave).gains[0], 6.0f);
            }
            else
            {
                EXPECT_TRUE (opened->notice.contains ("was not used")) << opened->notice;
                EXPECT_TRUE (testutils::intruderIsIntact (intruder, autosave));
            }
        }
    }
}

TEST (CurveOperations, OpeningACurveFileThatCannotBeReadSaysWhy)
{
    struct Case
    {
        testutils::Intruder intruder;
        const char* reason;
    };

    // In these cases there is no autosave to fall back on, so opening fails and the reason is the
    // result. The text has to name the kind of obstacle as well as the full path, so that a user
    // can find it.
    const Case cases[] {
        { testutils::Intruder::namedPipe, "because it is a named pipe, not a file" },
        { testutils::Intruder::deviceLink, "because it is a device, not a file" },
        { testutils::Intruder::folder, "because it is a folder, not a file" },
        { testutils::Intruder::hugeFile, "because it is larger than 1 MB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testutils::intruderName (c.intruder));
        TemporaryLibrary t;
        const auto file = t.curve ("Bass.svcurve");
        testutils::plantIntruder (c.intruder, file);

        juce::String whyNot;
        // The reason is delivered through an optional pointer; the other tests leave it out. The
        // text is read after the call, once the empty result has been checked.
        EXPECT_FALSE (t.operations.readCurveForOpening (file, &whyNot).has_value());
        EXPECT_TRUE (whyNot.contains (c.reason)) << whyNot;
        EXPECT_TRUE (whyNot.contains (file.getFullPathName())) << whyNot;
        // A failed opening must not create an autosave, or the next attempt would find a file that
        // never held the curve.
        EXPECT_FALSE (t.curve ("Bass.autosave").exists());
        EXPECT_TRUE (testutils::intruderIsIntact (c.intruder, file));
    }
}

TEST (CurveOperations, DiscardPutsThePermanentSaveBackIntoTheAutosave)
{
    TemporaryLibrary t;
    const auto file = t.addCurve ("Bass.svcurve", "Bass", 2.0f, statsWithCommits (2, 30.0f));
    t.addCurve ("Bass.autosave", "Bass", 6.0f, statsWithCommits (5, 70.0f));
    const auto opened = t.operations.readCurveForOpening (file);
    // The two conditions are joined so that the second is evaluated only when there is a value,
    // and ASSERT ends the test before the record is dereferenced below.
    ASSERT_TRUE (opened.has_value() && opened->autosaveDiffers);

    EXPECT_TRUE (t.operations.discardAutosave (*opened));

    // Bytes are compared rather than gains, so the name line, the master gain and the statistics
    // must match as well. The autosave's 6.0 and its 5 commits are gone after this.
    EXPECT_EQ (readBytes (t.curve ("Bass.autosave")), readBytes (file));
}

TEST (CurveOperations, AutosaveTimeReadsAsDayMonthYearAndTwelveHourClock)
{
    // Days and hours have no leading zero, while minutes and seconds take two digits. Half past
    // midnight is written as 12:30:00am, not 0:30, and month 6 is July because months count from
    // 0.
    EXPECT_EQ (CurveOperations::autosaveTimeText (juce::Time (2026, 11, 13, 16, 5, 9)), "13 Dec 2026 4:05:09pm");
    EXPECT_EQ (CurveOperations::autosaveTimeText (juce::Time (2025, 0, 2, 0, 30, 0)), "2 Jan 2025 12:30:00am");
    EXPECT_EQ (CurveOperations::autosaveTimeText (juce::Time (2025, 6, 4, 9, 7, 3)), "4 Jul 2025 9:07:03am");
}

//==============================================================================
TEST (CurveOperations, RenameMovesBothFilesKeepingTheAutosavesCommittedWork)
{
    TemporaryLibrary t;
    t.addCurve ("Bass.svcurve", "Bass", 2.0f, statsWithCommits (2, 30.0f));
    t.addCurve ("Bass.autosave", "Bass", 6.0f, statsWithCommits (5, 70.0f));
    // The entry is not const because a successful rename updates it in place: name, both paths,
    // gains and the loaded flag. The result keeps the old name and the old file, which the entry
    // no longer holds.
    auto entry = t.entryFor ("Bass.svcurve");

    const auto result = t.operations.renameCurve (entry, "  Deep Bass ");

    ASSERT_EQ (result.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (result.oldName, "Bass");
    EXPECT_EQ (result.oldFile, t.curve ("Bass.svcurve"));
    EXPECT_EQ (t.fileNames(), juce::StringArray ("Deep Bass.autosave", "Deep Bass.svcurve"));

    // The two files are checked against different numbers, 2.0 with 2 commits and 6.0 with 5, so
    // writing both from one source would fail here. A rename changes the name inside both files
    // and keeps everything else apart.
    const auto permanent = readValues (t.curve ("Deep Bass.svcurve"));
    EXPECT_EQ (permanent.name, "Deep Bass");
    EXPECT_FLOAT_EQ (permanent.gains[0], 2.0f);
    EXPECT_EQ (readCurveStats (t.curve ("Deep Bass.svcurve")).commitCount, 2);

    const auto autosave = readValues (t.curve ("Deep Bass.autosave"));
    EXPECT_EQ (autosave.name, "Deep Bass");
    EXPECT_FLOAT_EQ (autosave.gains[0], 6.0f);
    EXPECT_EQ (readCurveStats (t.curve ("Deep Bass.autosave")).commitCount, 5);

    EXPECT_EQ (entry.name, "Deep Bass");
    EXPECT_EQ (entry.file, t.curve ("Deep Bass.svcurve"));
    EXPECT_EQ (entry.autosaveFile, t.curve ("Deep Bass.autosave"));
    EXPECT_FLOAT_EQ (entry.gains[0], 2.0f);
    EXPECT_TRUE (entry.loaded);
}

TEST (CurveOperations, RenameOfACurveWithoutAutosaveGivesItOneFromThePermanentSave)
{
    TemporaryLibrary t;
    t.addCurve ("Bass (2).svcurve", "Bass", 2.0f, statsWithCommits (2, 30.0f));
    auto entry = t.entryFor ("Bass (2).svcurve");

    // With no autosave to move, one is made from the permanent save, so the renamed curve ends up
    // with the usual pair. The old "Bass (2)" file must be gone, which the listing shows.
    ASSERT_EQ (t.operations.renameCurve (entry, "Sub").outcome, CurveOperations::Outcome::done);

    EXPECT_EQ (t.fileNames(), juce::StringArray ("Sub.autosave", "Sub.svcurve"));
    EXPECT_FLOAT_EQ (readValues (t.curve ("Sub.autosave")).gains[0], 2.0f);
}

TEST (CurveOperations, RenameToTheSameFileRewritesItInPlace)
{
    TemporaryLibrary t;
    t.addCurve ("Bass.svcurve", "old name line", 2.0f);
    t.addCurve ("Bass.autosave", "old name line", 6.0f);
    auto entry = t.entryFor ("Bass.svcurve");

    // The source and the target are the same files, so removing the old ones after writing the new
    // ones would delete the curve. The curve must also not count as a rival for its own file name.
    // The 6.0 in the autosave shows that it was not replaced by the permanent 2.0.
    ASSERT_EQ (t.operations.renameCurve (entry, "Bass").outcome, CurveOperations::Outcome::done);

    EXPECT_EQ (t.fileNames(), juce::StringArray ("Bass.autosave", "Bass.svcurve"));
    EXPECT_EQ (readValues (t.curve ("Bass.svcurve")).name, "Bass");
    EXPECT_FLOAT_EQ (readValues (t.curve ("Bass.autosave")).gains[0], 6.0f);
}

TEST (CurveOperations, RenameThatCannotCompleteChangesNoFile)
{
    struct Case
    {
        const char* what;
        const char* newName;
        bool deleteSource;
        bool blockNewAutosave;
        CurveOperations::Outcome expected;
    };

    // The first three cases are decided by the name alone. The other two use the free name "Sub"
    // and fail on the files: first because there is nothing to read, then because a folder blocks
    // the second of the two files to be written.
    const Case cases[] = {
        { "blank name", "   ", false, false, CurveOperations::Outcome::emptyName },
        { "name of another curve", "Treble", false, false, CurveOperations::Outcome::nameTaken },
        { "name a numbered file shows", "Mid", false, false, CurveOperations::Outcome::nameTaken },
        { "source gone", "Sub", true, false, CurveOperations::Outcome::sourceMissing },
        { "new autosave not writable", "Sub", false, true, CurveOperations::Outcome::writeFailed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryLibrary t;
        t.addCurve ("Bass.svcurve", "Bass", 2.0f);
        t.addCurve ("Bass.autosave", "Bass", 6.0f);
        t.addCurve ("Treble.svcurve", "Treble", -1.0f);
        t.addCurve ("Mid (2).svcurve", "Mid", 0.5f);
        auto entry = t.entryFor ("Bass.svcurve");

        if (c.deleteSource)
        {
            // The files go after the entry was taken, so the entry points to paths that no longer
            // exist. Both are deleted, which leaves no other file to rename from.
            t.curve ("Bass.svcurve").deleteFile();
            t.curve ("Bass.autosave").deleteFile();
        }

        if (c.blockNewAutosave)
        {
            ASSERT_TRUE (t.curve ("Sub.autosave").createDirectory());
        }

        const auto before = t.fileNames();
        const auto bassBytes = readBytes (t.curve ("Bass.autosave"));

        EXPECT_EQ (t.operations.renameCurve (entry, c.newName).outcome, c.expected);
        // In the blocked case this also proves that no "Sub.svcurve" stays behind and that the old
        // pair is still there. The entry must keep its old path too, as it would otherwise point
        // to a curve that was not made.
        EXPECT_EQ (t.fileNames(), before);
        EXPECT_EQ (readBytes (t.curve ("Bass.autosave")), bassBytes);
        EXPECT_EQ (entry.file, t.curve ("Bass.svcurve"));
    }
}

//==============================================================================
TEST (CurveOperations, DuplicateCopiesThePermanentFileNeverTheAutosave)
{
    TemporaryLibrary t;
    t.addCurve ("Bass.svcurve", "Bass", 2.0f, statsWithCommits (2, 30.0f));
    t.addCurve ("Bass.autosave", "Bass", 6.0f, statsWithCommits (5, 70.0f));
    // Three values are in play: the entry is loaded with 2.0, the permanent file is then rewritten
    // with 3.0, and the autosave holds 6.0. A copy at 2.0 would come from stale memory and one at
    // 6.0 from uncommitted-to-save work; 3.0 is the right one.
    auto entry = t.entryFor ("Bass.svcurve");
    ASSERT_TRUE (loadCurveEntry (entry));

    // The permanent file changed after the entry was loaded: the copy follows the file.
    t.addCurve ("Bass.svcurve", "Bass", 3.0f, statsWithCommits (3, 35.0f));
    const auto sourceBytes = readBytes (t.curve ("Bass.svcurve"));

    const auto result = t.operations.duplicateCurve (entry, " Bass 1 ");

    ASSERT_EQ (result.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (result.copy.name, "Bass 1");
    EXPECT_EQ (result.copy.file, t.curve ("Bass 1.svcurve"));
    EXPECT_EQ (result.copy.autosaveFile, t.curve ("Bass 1.autosave"));
    EXPECT_FLOAT_EQ (result.copy.gains[0], 3.0f);
    EXPECT_EQ (result.copy.statistics.commitCount, 3);
    EXPECT_TRUE (result.copy.loaded);

    // The copy gets its own autosave, filled from the permanent file as well. The original's
    // 5-commit autosave has no influence on it, so the copy starts with two equal files.
    for (const auto& file : { result.copy.file, result.copy.autosaveFile })
    {
        const auto values = readValues (file);
        EXPECT_EQ (values.name, "Bass 1");
        EXPECT_FLOAT_EQ (values.gains[0], 3.0f);
        EXPECT_FLOAT_EQ (values.masterGain, 0.5f);
        EXPECT_EQ (readCurveStats (file).commitCount, 3);
    }

    EXPECT_EQ (readBytes (t.curve ("Bass.svcurve")), sourceBytes);
}

TEST (CurveOperations, DuplicateThatCannotCompleteWritesNothing)
{
    struct Case
    {
        const char* what;
        const char* newName;
        bool deleteSource;
        CurveOperations::Outcome expected;
    };

    // A curve's own name is refused here, unlike in a rename, because the original stays and two
    // curves would show the same name.
    const Case cases[] = {
        { "blank name", "  ", false, CurveOperations::Outcome::emptyName },
        { "name of another curve", "Treble", false, CurveOperations::Outcome::nameTaken },
        { "its own name", "Bass", false, CurveOperations::Outcome::nameTaken },
        { "name a numbered file shows", "Mid", false, CurveOperations::Outcome::nameTaken },
        { "source gone", "Bass 1", true, CurveOperations::Outcome::sourceMissing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryLibrary t;
        t.addCurve ("Bass.svcurve", "Bass", 2.0f);
        t.addCurve ("Treble.svcurve", "Treble", -1.0f);
        t.addCurve ("Mid (2).svcurve", "Mid", 0.5f);
        auto entry = t.entryFor ("Bass.svcurve");

        // No autosave was written for this curve, so deleting one file removes the whole source.
        // The entry still describes it, and the operation has to notice the loss by looking at the
        // disk.
        if (c.deleteSource)
            t.curve ("Bass.svcurve").deleteFile();

        const auto before = t.fileNames();

        EXPECT_EQ (t.operations.duplicateCurve (entry, c.newName).outcome, c.expected);
        EXPECT_EQ (t.fileNames(), before);
    }
}

TEST (CurveOperations, SuggestedNamesTakeTheNextNumberInBrackets)
{
    struct Case
    {
        const char* what;
        juce::StringArray names;
        const char* wanted;
        const char* copy;
        const char* free;
    };

    // The number is one above the highest in use, so gaps stay open: with (2) and (5) taken the
    // next is (6). A numbered name is first reduced to its stem, so copying "Bass (2)" beside
    // "Bass (3)" gives "Bass (4)". Only plain numbers in brackets after a space and the same
    // spelling count; a number too long to hold is passed over, leaving (3) as the highest and (4)
    // as the answer.
    const Case cases[] = {
        { "no copies", { "Bass", "Treble" }, "Bass", "Bass (2)", "Bass (2)" },
        { "a free name is offered as it is", { "Treble" }, "Bass", "Bass (2)", "Bass" },
        { "gap in the numbers", { "Bass", "Bass (2)", "Bass (5)" }, "Bass", "Bass (6)", "Bass (6)" },
        { "copy of a numbered copy", { "Bass", "Bass (2)", "Bass (3)" }, "Bass (2)", "Bass (4)", "Bass (4)" },
        { "a name ending in digits", { "Studio Cans v1" }, "Studio Cans v1", "Studio Cans v1 (2)", "Studio Cans v1 (2)" },
        { "not plain numbers", { "Bass", "Bass (01)", "Bass (+2)", "Bass (3.0)", "Bass (0)", "Bass (x)", "Bass 7" }, "Bass", "Bass (2)", "Bass (2)" },
        { "other letter case or no space", { "Bass", "bass (6)", "Bass(7)" }, "Bass", "Bass (2)", "Bass (2)" },
        { "too long to count", { "Bass", "Bass (99999999999999999999)", "Bass (3)" }, "Bass", "Bass (4)", "Bass (4)" },
        { "white space around the wanted name", { "Bass" }, " Bass ", "Bass (2)", "Bass (2)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<CurveEntry> entries;

        for (const auto& name : c.names)
            entries.push_back (namedEntry (name));

        // The two functions part ways on a free name: a copy is numbered regardless, while the
        // free-name version returns the name as it is. In the other cases both give the same
        // answer.
        EXPECT_EQ (suggestCopyName (entries, c.wanted), c.copy);
        EXPECT_EQ (suggestFreeCurveName (entries, c.wanted), c.free);
    }
}

TEST (CurveOperations, SuggestedFreeNameReadsTheNamesTheCurvesShow)
{
    TemporaryLibrary t;
    t.addCurve ("HD-Studio (2).svcurve", "HD-Studio", 1.0f);

    // The suggestion is "HD-Studio (2)" although a file of that name exists, because names are
    // compared with what the curves show. The file name is settled separately when the curve is
    // written.
    EXPECT_EQ (t.operations.suggestFreeName ("HD-Studio"), "HD-Studio (2)");
    EXPECT_TRUE (t.operations.isNameTaken ("HD-Studio"));
    // The second argument leaves one file out of the search. That lets a curve keep its own name
    // without being in conflict with itself.
    EXPECT_FALSE (t.operations.isNameTaken ("HD-Studio", t.curve ("HD-Studio (2).svcurve")));
    EXPECT_EQ (t.operations.suggestFreeName ("Other"), "Other");
}

TEST (CurveOperations, DeleteRemovesBothFilesAndToleratesFilesAlreadyGone)
{
    TemporaryLibrary t;
    t.addCurve ("Bass.svcurve", "Bass", 2.0f);
    t.addCurve ("Bass.autosave", "Bass", 6.0f);
    t.addCurve ("Treble.svcurve", "Treble", 1.0f);
    const auto bass = t.entryFor ("Bass.svcurve");
    const auto treble = t.entryFor ("Treble.svcurve");

    // True means that the files are gone, not that this call removed them. "Treble" has no
    // autosave, and the second call for "Bass" finds neither file, yet both count as success. The
    // entries were taken beforehand because a listing could no longer supply them.
    EXPECT_TRUE (t.operations.deleteCurveFiles (bass));
    EXPECT_TRUE (t.operations.deleteCurveFiles (treble));
    EXPECT_TRUE (t.operations.deleteCurveFiles (bass));
    EXPECT_TRUE (t.fileNames().isEmpty());
}

TEST (CurveOperations, EveryFileOperationKeepsBothEarsOfAPerEarCurve)
{
    // Each operation that reads a curve and writes it again (open's new autosave, discard,
    // rename, duplicate, save as, new from an import) carries both ears, not their mean.
    TemporaryLibrary t;
    // Neither ear equals the mean in the bands set here: band 4 has 3 and -1 with a mean of 1, and
    // band 20 has 0 and 2.5 with a mean of 1.25. An operation that saves the mean is caught in
    // either band.
    EarGains ears;
    ears.perEar = true;
    ears.left[4] = 3.0f;
    ears.right[4] = -1.0f;
    ears.right[20] = 2.5f;

    // Reads through the per-ear function, because the plain reader used elsewhere gives one set of
    // gains. A failed read is recorded with its path and leaves default ears, which then fail the
    // comparison too.
    const auto readEars = [] (const juce::File& file) {
        juce::String name;
        EarGains read;
        float master = 0.0f;
        EXPECT_TRUE (readCurveEars (file, name, read, master)) << file.getFullPathName();
        return read;
    };

    EarStatistics earStats;
    earStats[0].commitCount = 4;
    earStats[1].bandCalibrated[20] = true;

    // Takes a different field from each ear, so that swapped, merged or dropped statistics change
    // the pair.
    const auto readEarStats = [] (const juce::File& file) {
        const auto stats = readCurveEarStats (file);
        return std::make_pair (stats[0].commitCount, stats[1].bandCalibrated[20]);
    };
    const auto expectedStats = std::make_pair (4, true);

    const auto file = t.curve ("Ears.svcurve");
    ASSERT_TRUE (writeCurveEars (file, "Ears", ears, 0.5f, {}, earStats));

    const auto opened = t.operations.readCurveForOpening (file);
    ASSERT_TRUE (opened.has_value());
    EXPECT_EQ (opened->savedEars, ears);
    EXPECT_EQ (opened->autosavedEars, ears);
    // The single set of gains in the record is the mean of the ears, and the per-ear fields stand
    // beside it.
    EXPECT_EQ (opened->savedGains, ears.mean());
    EXPECT_FALSE (opened->autosaveDiffers);
    EXPECT_EQ (readEars (opened->autosaveFile), ears);
    EXPECT_EQ (opened->permanentEarStats[0].commitCount, 4);
    EXPECT_EQ (opened->autosaveEarStats[0].commitCount, 4);
    EXPECT_EQ (readEarStats (opened->autosaveFile), expectedStats);

    // An autosave whose ears moved differs from the save, though the mean is the same.
    auto moved = ears;
    // Adding 1 on the left and -1 on the right keeps the mean of band 9 at 0, so the difference
    // can be seen only by comparing the ears.
    moved.left[9] = 1.0f;
    moved.right[9] = -1.0f;
    ASSERT_TRUE (writeCurveEars (opened->autosaveFile, "Ears", moved, 0.5f, {}));
    const auto reopened = t.operations.readCurveForOpening (file);
    ASSERT_TRUE (reopened.has_value());
    EXPECT_TRUE (reopened->autosaveDiffers);
    EXPECT_EQ (reopened->autosavedEars, moved);

    // The discard works from the record just read, and the original ears must come back. The later
    // steps rely on this, since the rename moves the autosave along and expects those same ears in
    // it.
    ASSERT_TRUE (t.operations.discardAutosave (*reopened));
    EXPECT_EQ (readEars (reopened->autosaveFile), ears);

    auto entry = t.entryFor ("Ears.svcurve");
    const auto duplicated = t.operations.duplicateCurve (entry, "Ears Copy");
    ASSERT_EQ (duplicated.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (readEars (duplicated.copy.file), ears);
    EXPECT_EQ (readEarStats (duplicated.copy.file), expectedStats);

    // The duplicate left the entry on the original, so it can be renamed next. After this the
    // entry holds the new paths, and the checks below read through it.
    const auto renamed = t.operations.renameCurve (entry, "Ears Renamed");
    ASSERT_EQ (renamed.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (readEars (entry.file), ears);
    EXPECT_EQ (readEars (entry.autosaveFile), ears);
    EXPECT_EQ (readEarStats (entry.file), expectedStats);

    // Empty statistics are passed in, so only the ears are checked for this file.
    const auto savedAs = t.operations.saveCurveAs ("Ears Saved", ears, 0.5f, {});
    ASSERT_EQ (savedAs.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (readEars (savedAs.file), ears);

    // The optional second argument supplies starting gains, as an import does. Without it a new
    // curve is flat.
    const auto created = t.operations.createNewCurve ("Ears New", ears);
    ASSERT_EQ (created.outcome, CurveOperations::Outcome::done);
    EXPECT_EQ (readEars (created.file), ears);
    EXPECT_EQ (readEars (created.autosaveFile), ears);
}
