#include "curve/CurveDocument.h"
#include "curve/CurveMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
/** Stands in for the window: a master "slider" that snaps to its grid and runs the document's
    handler on change, as juce::Slider does with synchronous notification, and a record of
    everything the document hands out. */
class FakeControls : public CurveDocument::Controls,
                     public CurveDocument::Listener
{
public:
    // Has to be set before anything notifies: setMasterGain with notify and commitStatusChanged
    // both use it without a null check. A test that builds a second pair of objects must set it
    // again for that pair.
    CurveDocument* document = nullptr;

    float master = 0.75f;
    float limit = 12.0f;
    bool fineTune = false;
    // Set to false, this makes writeCurve refuse, which is how the tests produce a failed commit
    // or save.
    bool writesSucceed = true;

    BandGains noiseGains {};
    BandGains parameters {};
    int parameterWritesWithoutGesture = 0;
    // Holds successful writes only. The three written... vectors below are filled in the same
    // call, so one index refers to the same write in all four.
    std::vector<juce::File> writes;
    std::vector<juce::File> failedWrites;
    std::vector<CalibrationStats> writtenStats;
    std::vector<EarGains> writtenCurves;
    std::vector<EarStatistics> writtenEarStats;
    EarGains::Offsets earOffsets;
    juce::StringArray recent;
    int newCurveOffers = 0;
    juce::String projectCurveName;
    juce::String projectCurveFile;
    int hostCatchUps = 0;
    juce::String commitCaption = "Commit";

    float getMasterGain() const override { return master; }

    // Clamps to 0..1 and rounds to thousandths, so 0.12345 becomes 0.123 and 1.7 becomes 1.0. The
    // handler runs inside this call, before it returns.
    void setMasterGain (float value, bool notify) override
    {
        const auto snapped = (float) (std::round (juce::jlimit (0.0f, 1.0f, value) * 1000.0) / 1000.0);

        // Exact float comparison works here because a stored value has been through the same
        // rounding, and the starting 0.75 lies on the grid. Leaving early also ends the recursion
        // if the handler sets the same value again.
        if (snapped == master)
            return;

        // Stored before the handler runs, so that a handler calling getMasterGain sees the new
        // value.
        master = snapped;

        if (notify)
            document->handleMasterChange();
    }

    float getCorrectionLimit() const override { return limit; }
    bool isFineTuneModeOn() const override { return fineTune; }
    void sendNoiseBandGains (const BandGains& gains) override { noiseGains = gains; }
    void writeEarOffsets (const EarGains::Offsets& offsets) override { earOffsets = offsets; }

    // Keeps the last value per band and counts only the writes made without a gesture; a write
    // with a gesture leaves the counter alone.
    void writeBandParameter (int band, float gainDb, bool asGesture) override
    {
        parameters[(size_t) band] = gainDb;

        if (! asGesture)
            ++parameterWritesWithoutGesture;
    }

    // Overwrites both strings, so a call with empty ones shows as a forgotten curve.
    void storeOpenCurveInProject (const juce::String& name, const juce::String& fileName) override
    {
        projectCurveName = name;
        projectCurveFile = fileName;
    }

    bool writeCurve (const juce::File& file, const juce::String&, const EarGains& curve, float, const CalibrationStats& stats, const EarStatistics& earStats) override
    {
        // Returns before anything is recorded, so a refused write leaves no trace in the vectors
        // and can only be seen through curveWriteFailed.
        if (! writesSucceed)
            return false;

        writes.push_back (file);
        writtenCurves.push_back (curve);
        writtenEarStats.push_back (earStats);
        writtenStats.push_back (stats);
        return true;
    }

    void catchUpWithHost() override { ++hostCatchUps; }
    // The newest goes to the front and names are not merged, so index 0 is the file touched last.
    void touchRecentCurve (const juce::File& file) override { recent.insert (0, file.getFileName()); }
    void rememberLastActiveCurve (const juce::File&) override {}
    // Reads the caption at the moment of the notice. The tests that check commitCaption therefore
    // also check that the document notifies after its caption has changed, not before.
    void commitStatusChanged() override { commitCaption = document->getCommitCaption(); }
    void offerNewCurveForWorkingValues() override { ++newCurveOffers; }
    void curveWriteFailed (const juce::File& file, bool) override { failedWrites.push_back (file); }
};

// Members are built in the order they are declared: the controls first, since the document takes
// them, then the document, then the subscription to it. Destruction runs the other way, so the
// subscription leaves while both ends still exist. Reordering the fields would break this.
class CurveDocumentTest : public ::testing::Test
{
protected:
    CurveDocumentTest() { controls.document = &document; }

    // Opens a curve whose saved and autosaved values are the same, so it starts with no unsaved
    // changes. The document's present statistics are passed back in, so counts carry over when a
    // test opens more than once; the fine-tune test with two rounds relies on that.
    void open (const BandGains& gains = {}, float masterGain = 0.75f)
    {
        const CurveDocument::CurveValues values { gains, masterGain, {} };
        // Copies, not references, so openCurve is not handed parts of the state it is about to
        // replace.
        const auto statistics = document.getStatistics();
        const auto earStatistics = document.getEarStatistics();
        document.openCurve ({ "Curve", permanent, autosave }, values, values, statistics, earStatistics);
        document.applyCurveValues (gains, masterGain);
    }

    FakeControls controls;
    CurveDocument document { controls };
    CurveDocument::Subscription subscription = document.subscribe (controls);
    const juce::File permanent { "/library/Curve.svcurve" };
    const juce::File autosave { "/library/Curve.autosave" };
};
} // namespace

TEST_F (CurveDocumentTest, BandChangesAreLimitedToTheCorrectionLimitAndReachTheNoiseAtOnce)
{
    open();
    controls.limit = 6.0f;

    // 8 dB against a limit of 6 dB has to come out as 6 in the band, the working gains and the
    // noise alike.
    document.setBandValue (4, 8.0f);

    EXPECT_EQ (document.getBandValue (4), 6.0f) << "the band is pulled back";
    EXPECT_EQ (document.getWorkingGains()[4], 6.0f);
    EXPECT_EQ (controls.noiseGains[4], 6.0f);
    EXPECT_EQ (controls.parameters[4], 0.0f) << "outside fine-tune mode the equaliser waits for a commit";
    EXPECT_TRUE (document.hasUnsavedChanges());
    EXPECT_LT (document.getCurveQuality(), 100.0f);
}

TEST_F (CurveDocumentTest, InFineTuneModeEveryBandEditReachesItsParameterWithoutAGesture)
{
    open();
    controls.fineTune = true;
    // Cleared after open(), which may write parameters itself, so that the count of 1 belongs to
    // the single edit below.
    controls.parameterWritesWithoutGesture = 0;

    document.setBandValue (9, -2.5f);

    EXPECT_EQ (controls.parameters[9], -2.5f);
    EXPECT_EQ (controls.parameterWritesWithoutGesture, 1);
}

TEST_F (CurveDocumentTest, ApplyingASnapshotLeavesTheChangeFlagToTheEnd)
{
    open();
    // Between begin and end the edits take effect at once, as the working gain shows; only the
    // change flag is held back until the end call.
    document.beginApplyingSnapshot();
    document.setBandValue (1, 3.0f);
    controls.setMasterGain (0.5f, true);

    EXPECT_FALSE (document.hasUnsavedChanges());
    EXPECT_EQ (document.getWorkingGains()[1], 3.0f);

    document.endApplyingSnapshot();
    EXPECT_TRUE (document.hasUnsavedChanges());
}

TEST_F (CurveDocumentTest, WithNoCurveOpenCommitOffersANewCurveAndSaveDoesNothing)
{
    // There is deliberately no open() before this, so the document has no file to write to.
    document.setBandValue (0, 2.0f);
    EXPECT_FALSE (document.hasUnsavedChanges()) << "no curve, no change flag";

    document.commitCurve();
    document.saveCurve();

    EXPECT_EQ (controls.newCurveOffers, 1);
    EXPECT_TRUE (controls.writes.empty());
    EXPECT_EQ (document.getStatistics().commitCount, 0);
}

TEST_F (CurveDocumentTest, CommitRecordsTheStatisticsPushesTheParametersAndWritesTheAutosave)
{
    open();
    document.setBandValue (2, 1.0f);

    document.commitCurve();

    ASSERT_EQ (controls.writes.size(), 1u);
    EXPECT_EQ (controls.writes[0], autosave);
    EXPECT_EQ (controls.writtenStats[0].commitCount, 1) << "the file gets the record with this commit";
    EXPECT_EQ (controls.parameters[2], 1.0f);
    EXPECT_EQ (document.getAutosavedGains()[2], 1.0f);
    EXPECT_TRUE (document.hasUnsavedChanges()) << "a commit is not a save";
    EXPECT_EQ (controls.commitCaption, "Autosaved");
}

TEST_F (CurveDocumentTest, TheAutosavedNoticeLastsTenTicks)
{
    open();
    document.commitCurve();

    // Ticks 1 to 9 must leave the notice standing; the tenth, after the loop, takes it away.
    for (int tick = 1; tick < 10; ++tick)
    {
        document.timerTick();
        ASSERT_EQ (controls.commitCaption, "Autosaved") << tick;
    }

    document.timerTick();
    EXPECT_EQ (controls.commitCaption, "Commit");
    EXPECT_FALSE (document.didLastCommitAutosave());

    // One tick too many: the counter has to stay at 0 and not run below it.
    document.timerTick();
    EXPECT_EQ (document.getAutosaveNoticeTicks(), 0);
}

TEST_F (CurveDocumentTest, AFailedCommitKeepsTheSnapshotReportsTheFileAndDoesNotRestartTheNotice)
{
    open();
    document.commitCurve();
    // One tick is used up first, so that a notice restarted by the failed commit would show as a
    // different count.
    document.timerTick();
    const auto ticksLeft = document.getAutosaveNoticeTicks();

    document.setBandValue (7, 4.0f);
    controls.writesSucceed = false;
    document.commitCurve();

    ASSERT_EQ (controls.failedWrites.size(), 1u);
    EXPECT_EQ (controls.failedWrites[0], autosave);
    EXPECT_EQ (document.getAutosavedGains()[7], 0.0f);
    EXPECT_EQ (document.getAutosaveNoticeTicks(), ticksLeft);
    // Two commits were tried and both count, although only the first reached the disk.
    EXPECT_EQ (document.getStatistics().commitCount, 2) << "the statistics were updated before the write";
    EXPECT_EQ (controls.parameters[7], 4.0f);
}

TEST_F (CurveDocumentTest, SaveWritesThePermanentFileThenCommits)
{
    open();
    document.setBandValue (3, -1.0f);

    document.saveCurve();

    ASSERT_EQ (controls.writes.size(), 2u);
    EXPECT_EQ (controls.writes[0], permanent);
    EXPECT_EQ (controls.writes[1], autosave);
    // The permanent file is written before the commit that follows it is counted, so it carries 0
    // commits and the autosave carries 1.
    EXPECT_EQ (controls.writtenStats[0].commitCount, 0);
    EXPECT_EQ (controls.writtenStats[1].commitCount, 1);
    EXPECT_FALSE (document.hasUnsavedChanges());
    EXPECT_EQ (document.getSavedGains()[3], -1.0f);
    EXPECT_EQ (controls.recent[0], "Curve.svcurve");
}

TEST_F (CurveDocumentTest, AFailedSaveChangesNothingAndReportsThePermanentFile)
{
    open();
    document.setBandValue (3, -1.0f);
    controls.writesSucceed = false;

    document.saveCurve();

    ASSERT_EQ (controls.failedWrites.size(), 1u);
    EXPECT_EQ (controls.failedWrites[0], permanent);
    EXPECT_EQ (document.getSavedGains()[3], 0.0f);
    EXPECT_TRUE (document.hasUnsavedChanges());
    // A zero count and the single failed write together show that the commit which normally
    // follows a save was not attempted.
    EXPECT_EQ (document.getStatistics().commitCount, 0);
}

TEST_F (CurveDocumentTest, FineTunePassesAreCountedWithTheirMeanChange)
{
    open();
    document.fineTuneSwitched (true, true);
    document.setBandValue (0, 2.4f);
    document.fineTuneSwitched (false, true);

    EXPECT_EQ (document.getStatistics().fineTuneCount, 1);
    // The mean is taken over all the bands, not just those moved: 2.4 dB in one of 24 bands gives
    // 2.4 / 24 = 0.1.
    EXPECT_FLOAT_EQ (document.getStatistics().fineTuneAvgAbsDeltaSum, 0.1f);
    EXPECT_FALSE (document.getFineTunePass().fineTuneInProgress);
}

TEST_F (CurveDocumentTest, ResetToFlatLeavesTheCurveAndItsHistoryButNotTheCalibratedBands)
{
    open();
    document.setBandValue (5, 3.0f);
    document.commitCurve();
    // Every band is marked first, so that a count of 0 after the reset can only come from the
    // reset clearing the marks.
    for (int band = 0; band < kNumBands; ++band)
        document.markBandCalibrated (band);

    document.resetWorkingCurveToFlat();

    EXPECT_EQ (document.getBandValue (5), 0.0f);
    EXPECT_EQ (document.getWorkingGains()[5], 0.0f);
    EXPECT_EQ (controls.noiseGains[5], 0.0f);
    EXPECT_EQ (controls.parameters[5], 0.0f);
    EXPECT_EQ (document.getStatistics().getNumCalibratedBands(), 0);
    EXPECT_EQ (document.getStatistics().commitCount, 1);
    EXPECT_TRUE (document.hasActiveCurve());
}

TEST_F (CurveDocumentTest, AHostChangeBecomesTheWorkingValueAndMarksTheCurveChangedWhileOwnWritesDoNot)
{
    open();
    document.setBandValue (2, 1.0f);
    document.commitCurve();
    ASSERT_FALSE (document.followBandParameters (controls.parameters)) << "the window's own writes are no change";

    // A copy, so the fake's own parameters do not get the 6 dB from the test. The check after the
    // commit therefore needs the document to have written it there.
    auto hostValues = controls.parameters;
    hostValues[5] = 6.0f;
    EXPECT_TRUE (document.followBandParameters (hostValues));

    EXPECT_FLOAT_EQ (document.getBandValue (5), 6.0f);
    EXPECT_FLOAT_EQ (document.getWorkingGains()[5], 6.0f);
    EXPECT_FLOAT_EQ (controls.noiseGains[5], 6.0f);
    EXPECT_FALSE (document.isBandAwaitingCommit (5)) << "what plays is what shows";
    EXPECT_TRUE (document.hasUnsavedChanges());
    EXPECT_LT (document.getCurveQuality(), 100.0f);

    document.commitCurve();
    EXPECT_FLOAT_EQ (controls.parameters[5], 6.0f) << "a commit never writes back the older value";
    // There are two commits by now, hence at least two; the check leaves room for other calls to
    // catch up with the host as well.
    EXPECT_GE (controls.hostCatchUps, 2);
}

// Runs the same steps twice, once as a user's toggle and once as the host's. Both must bring the
// equaliser to the curve on screen, but only the first may count as a pass.
TEST_F (CurveDocumentTest, InFineTuneModeTheEqualiserPlaysTheCurveOnScreen)
{
    struct Case
    {
        const char* what;
        bool byUser;
    };

    for (const auto& c : { Case { "the user's click", true }, Case { "the host", false } })
    {
        SCOPED_TRACE (c.what);
        // Without this the 3 dB left by the first round could still be there when the second
        // expects 0.
        controls.parameters = {};
        open();
        document.setBandValue (11, 6.9f);
        ASSERT_EQ (controls.parameters[11], 0.0f) << "calibration applies only commits";
        EXPECT_TRUE (document.isBandAwaitingCommit (11));

        // The mode is set before the document is told of the switch, so that isFineTuneModeOn
        // already answers with the new state during the call. Switching off below keeps the same
        // order.
        controls.fineTune = true;
        document.fineTuneSwitched (true, c.byUser);
        EXPECT_FLOAT_EQ (controls.parameters[11], 6.9f);
        EXPECT_FALSE (document.isBandAwaitingCommit (11));
        EXPECT_EQ (document.getFineTunePass().fineTuneInProgress, c.byUser) << "only the user's toggle starts a pass";

        controls.limit = 3.0f;
        document.correctionLimitChanged();
        EXPECT_FLOAT_EQ (document.getBandValue (11), 3.0f);
        EXPECT_FLOAT_EQ (controls.parameters[11], 3.0f) << "a lowered limit reaches the equaliser too";

        controls.fineTune = false;
        document.fineTuneSwitched (false, c.byUser);
        // Has to go back to 12, or the second round's 6.9 dB would be cut to 3 on entry.
        controls.limit = 12.0f;
    }

    // One pass from two rounds: the user's. The count survives the second open() because open()
    // hands the statistics back.
    EXPECT_EQ (document.getStatistics().fineTuneCount, 1);
}

TEST_F (CurveDocumentTest, ALoweredLimitInCalibrationLeavesTheEqualiserButMarksTheCurveChanged)
{
    // Only band 0 gets 8 dB, the others are zero. Opening already puts it into the parameter,
    // which is why the lowered limit leaves 8 there while the working gain drops to 3.
    open (BandGains { 8.0f });
    controls.limit = 3.0f;
    document.correctionLimitChanged();

    EXPECT_FLOAT_EQ (document.getWorkingGains()[0], 3.0f);
    EXPECT_FLOAT_EQ (controls.parameters[0], 8.0f);
    EXPECT_TRUE (document.isBandAwaitingCommit (0));
    EXPECT_TRUE (document.hasUnsavedChanges());
}

TEST_F (CurveDocumentTest, ClosingForgetsTheCurveInTheProjectAndKeepsTheWorkingCurve)
{
    open();
    ASSERT_EQ (controls.projectCurveFile, "Curve.svcurve");
    document.setBandValue (6, 3.9f);

    // A refused close changes nothing; the curve stays open until detach() is called, which does
    // not ask about changes.
    EXPECT_FALSE (document.closeCurve()) << "unsaved changes: the caller asks first";
    EXPECT_TRUE (document.hasActiveCurve());

    document.detach();
    EXPECT_FALSE (document.hasActiveCurve());
    EXPECT_TRUE (controls.projectCurveName.isEmpty());
    EXPECT_TRUE (controls.projectCurveFile.isEmpty());
    EXPECT_FLOAT_EQ (document.getWorkingGains()[6], 3.9f);

    document.commitCurve();
    EXPECT_EQ (controls.newCurveOffers, 1);
    EXPECT_FLOAT_EQ (document.getBandValue (6), 3.9f);
}

TEST_F (CurveDocumentTest, AFactoryResetShowsThatTheFlatCurveNoLongerMatchesItsFile)
{
    open (BandGains { 2.0f });
    ASSERT_FALSE (document.hasUnsavedChanges());

    // The file still holds 2 dB in band 0 and the working curve now holds 0, and that difference
    // sets the flag.
    document.resetWorkingCurveToFlat();
    EXPECT_TRUE (document.hasUnsavedChanges());
}

//==============================================================================
// Each ear.

TEST_F (CurveDocumentTest, EditingOneEarMovesThatEarOnlyAndTheBandParameterHoldsTheMean)
{
    BandGains gains {};
    gains[5] = 2.0f;
    open (gains);

    document.selectEar (Ear::left);
    EXPECT_TRUE (document.getWorkingEars().perEar) << "looking at one ear separates them";
    EXPECT_EQ (document.workingCurve().left, gains);
    EXPECT_EQ (document.workingCurve().right, gains);
    EXPECT_TRUE (document.hasUnsavedChanges()) << "a linked file no longer holds what is on screen";

    // Left 5 and right 2 give a mean of 3.5 for the band parameter.
    document.setEarBandValue (5, 5.0f);
    auto ears = document.workingCurve();
    EXPECT_NEAR (ears.left[5], 5.0f, 1.0e-5f);
    EXPECT_NEAR (ears.right[5], 2.0f, 1.0e-5f);
    EXPECT_EQ (document.getBandValue (5), 3.5f) << "the band parameter's value is the mean";
    EXPECT_NEAR (controls.noiseGains[5], 5.0f, 1.0e-5f) << "the band noise plays the left ear's value";

    // An odd sum: the mean is rounded to the parameter grid and the ears keep their values.
    document.selectEar (Ear::right);
    EXPECT_NEAR (controls.noiseGains[5], 2.0f, 1.0e-5f);
    // (5.0 - 0.3) / 2 is 2.35, which the band shows as 2.4, while the ears must still read 5.0 and
    // -0.3.
    document.setEarBandValue (5, -0.3f);
    ears = document.workingCurve();
    EXPECT_NEAR (ears.left[5], 5.0f, 1.0e-5f);
    EXPECT_NEAR (ears.right[5], -0.3f, 1.0e-5f);
    EXPECT_NEAR (document.getBandValue (5), 2.4f, 1.0e-5f);

    // The limit holds for an ear's value as for a band's.
    controls.limit = 3.0f;
    // The limit was lowered without calling correctionLimitChanged, so this checks the clamp in
    // the edit itself: -9 becomes -3. The right ear is still the selected one, so the left stays
    // at 0.
    document.setEarBandValue (7, -9.0f);
    EXPECT_NEAR (document.workingCurve().right[7], -3.0f, 1.0e-5f);
    EXPECT_NEAR (document.workingCurve().left[7], 0.0f, 1.0e-5f);

    // Outside fine-tune mode the equaliser waits for a commit; the commit writes both ears.
    EXPECT_FALSE (controls.earOffsets.perEar);
    document.commitCurve();
    EXPECT_EQ (controls.earOffsets, document.getWorkingEars());
    ASSERT_FALSE (controls.writtenCurves.empty());
    EXPECT_EQ (controls.writtenCurves.back(), document.workingCurve());
    EXPECT_TRUE (controls.writtenCurves.back().perEar);

    document.saveCurve();
    EXPECT_FALSE (document.hasUnsavedChanges());
    // The flag compares values and does not stick: moving away from the saved -0.3 raises it, and
    // returning to -0.3 clears it.
    document.setEarBandValue (5, 1.0f);
    EXPECT_TRUE (document.hasUnsavedChanges());
    document.setEarBandValue (5, -0.3f);
    EXPECT_FALSE (document.hasUnsavedChanges()) << "back to the saved ears";

    // In fine-tune mode every ear edit reaches the equaliser at once.
    controls.fineTune = true;
    // The mode is changed here without fineTuneSwitched, so the document has to ask for it at the
    // time of the edit.
    document.setEarBandValue (5, 1.2f);
    EXPECT_EQ (controls.earOffsets, document.getWorkingEars());
    EXPECT_EQ (controls.parameters[5], document.getBandValue (5));
}

TEST_F (CurveDocumentTest, LinkingTheEarsTakesTheChosenEarOrTheMean)
{
    struct Case
    {
        CurveDocument::EarJoin join;
        float expected;
    };

    const Case cases[] = {
        { CurveDocument::EarJoin::left, 4.0f },
        { CurveDocument::EarJoin::right, -1.0f },
        { CurveDocument::EarJoin::mean, 1.5f },
    };

    for (const auto& c : cases)
    {
        // Opening again in each round puts band 10 back to flat, so no join inherits the result of
        // the one before.
        open();
        document.selectEar (Ear::left);
        document.setEarBandValue (10, 4.0f);
        document.selectEar (Ear::right);
        document.setEarBandValue (10, -1.0f);

        // With left at 4 and right at -1 the mean is (4 - 1) / 2 = 1.5. Joining also sets the
        // selection back to both ears, since no single ear is left to select.
        document.linkEars (c.join);

        EXPECT_FALSE (document.getWorkingEars().perEar);
        EXPECT_EQ (document.getSelectedEar(), Ear::both);
        EXPECT_EQ (document.getBandValue (10), c.expected);
        EXPECT_EQ (document.workingCurve().left, document.workingCurve().right);
        EXPECT_EQ (controls.noiseGains[10], c.expected);
    }
}

TEST_F (CurveDocumentTest, TheEarsOpenRecoverSurviveAWindowAndFollowARestoredProject)
{
    EarGains saved;
    saved.perEar = true;
    saved.left[2] = 1.0f;
    saved.right[2] = 3.0f;
    auto autosaved = saved;
    autosaved.right[2] = 5.0f;

    // The saved and autosaved curves differ only in the right ear of band 2, 3 dB against 5 dB, so
    // the checks below can tell which of the two was taken.
    document.openCurve ({ "Curve", permanent, autosave },
                        CurveDocument::CurveValues::of (saved, 0.75f),
                        CurveDocument::CurveValues::of (autosaved, 0.75f),
                        {});
    document.recoverAutosave();
    EXPECT_EQ (document.workingCurve(), autosaved);
    EXPECT_EQ (controls.earOffsets, document.getWorkingEars()) << "opening puts the ears into the equaliser";
    EXPECT_TRUE (document.hasUnsavedChanges());

    document.discardAutosave ({});
    EXPECT_EQ (document.workingCurve(), saved);
    EXPECT_FALSE (document.hasUnsavedChanges());

    // A window closed and opened again takes the ears with it.
    document.selectEar (Ear::right);
    // Left uncommitted on purpose: the parameters passed to restore() below lack this edit, so the
    // equal curves show that it travels in the kept state.
    document.setEarBandValue (2, 4.0f);
    const auto kept = document.keep();
    FakeControls otherControls;
    CurveDocument next { otherControls };
    // Set before restore(), since a master change with notification calls back through this
    // pointer.
    otherControls.document = &next;
    next.restore (kept, controls.parameters);
    EXPECT_EQ (next.workingCurve(), document.workingCurve());
    EXPECT_EQ (next.getSelectedEar(), Ear::right);

    // A restored project's ears replace the window's; a linked one links them.
    EarGains::Offsets restored { true, {}, {} };
    restored.left[0] = 2.0f;
    EXPECT_TRUE (document.followEarOffsets (restored));
    EXPECT_EQ (document.getWorkingEars(), restored);
    EXPECT_FALSE (document.followEarOffsets (restored)) << "nothing new the second time";
    // Default offsets have perEar off, so following them links the ears and the selection falls
    // back to both.
    EXPECT_TRUE (document.followEarOffsets ({}));
    EXPECT_FALSE (document.getWorkingEars().perEar);
    EXPECT_EQ (document.getSelectedEar(), Ear::both);
}

TEST_F (CurveDocumentTest, EachEarKeepsItsOwnCalibrationMarksAndScores)
{
    open();
    // Taken while the ears are linked, so it refers to the curve's own record and goes on doing so
    // after they separate. That is how the test can later see that an ear's drag left this record
    // alone.
    auto& shared = document.activeStatistics();
    // The drag is begun with the value before the edit, and what it returns goes to endBandDrag on
    // the same record, so the edit has to sit between the two calls.
    auto start = shared.beginBandDrag (2, 0.0f);
    document.setBandValue (2, 1.0f);
    shared.endBandDrag (2, start, 1.0f, document.getWorkingGains());
    document.commitCurve();
    ASSERT_EQ (shared.getNumCalibratedBands(), 1);

    // Separating: both ears start with the evidence so far.
    document.selectEar (Ear::left);
    EXPECT_EQ (&document.activeStatistics(), &document.getEarStatistics()[0]);
    // The right ear was never selected, yet it has the one calibrated band: separating copies the
    // evidence to both ears.
    EXPECT_EQ (document.getEarStatistics()[1].getNumCalibratedBands(), 1);

    // A drag in the left ear marks the left ear's band only.
    start = document.activeStatistics().beginBandDrag (9, 0.0f);
    document.setEarBandValue (9, 4.0f);
    // Passes the gains the noise plays, which are the selected ear's. getWorkingGains() would give
    // the mean, here 2 dB in band 9 and not the 4 dB that was matched.
    document.activeStatistics().endBandDrag (9, start, 4.0f, document.noiseBandGains());
    EXPECT_TRUE (document.getEarStatistics()[0].bandCalibrated[9]);
    EXPECT_FALSE (document.getEarStatistics()[1].bandCalibrated[9]);
    EXPECT_FALSE (shared.bandCalibrated[9]);

    // A commit is a sample for each ear, of that ear's values; the file gets both records.
    const auto leftCommits = document.getEarStatistics()[0].commitCount;
    document.commitCurve();
    EXPECT_EQ (document.getEarStatistics()[0].commitCount, leftCommits + 1);
    // The committed sample holds 4 for the left ear and 0 for the right, not the mean of 2 in
    // both.
    EXPECT_NEAR (document.getEarStatistics()[0].lastCommittedGains[9], 4.0f, 1.0e-5f);
    EXPECT_NEAR (document.getEarStatistics()[1].lastCommittedGains[9], 0.0f, 1.0e-5f);
    ASSERT_FALSE (controls.writtenEarStats.empty());
    EXPECT_TRUE (controls.writtenEarStats.back()[0].bandCalibrated[9]);

    // The scores shown are the selected ear's.
    EXPECT_EQ (document.getCurveQuality(), computeCurveQuality (document.workingCurve().left));
    document.selectEar (Ear::right);
    EXPECT_EQ (document.getCurveQuality(), computeCurveQuality (document.workingCurve().right));
    // Guards the two checks above: they would prove little if both ears happened to score the
    // same.
    EXPECT_NE (document.getCurveQuality(), computeCurveQuality (document.workingCurve().left));
    // Selecting both ears does not link them; it only makes the curve's own record the active one
    // again.
    document.selectEar (Ear::both);
    EXPECT_EQ (&document.activeStatistics(), &document.getStatistics());

    // Linked again, the curve's own record is what remains.
    document.linkEars (CurveDocument::EarJoin::left);
    EXPECT_EQ (&document.activeStatistics(), &document.getStatistics());
    // Linking empties the ear records, so marks from this separation cannot turn up in the next
    // one.
    EXPECT_EQ (document.getEarStatistics()[0].getNumCalibratedBands(), 0);
}

namespace
{
/** Counts what a view of the document hears. */
struct CountingView : CurveDocument::Listener
{
    std::vector<int> bands;
    int commitNotices = 0;
    int documentNotices = 0;
    // Lets a test act from inside a notification, for instance to unsubscribe; left empty, it is
    // skipped.
    std::function<void()> onDocumentChanged;

    void bandValueChanged (int band) override { bands.push_back (band); }
    void commitStatusChanged() override { ++commitNotices; }

    void documentChanged() override
    {
        ++documentNotices;

        if (onDocumentChanged != nullptr)
            onDocumentChanged();
    }
};
} // namespace

TEST_F (CurveDocumentTest, ViewsHearEveryChangeUntilTheirSubscriptionGoes)
{
    open();
    CountingView view;
    // Held by pointer so that the test can destroy the subscription at a chosen moment while the
    // view lives on.
    auto viewSubscription = std::make_unique<CurveDocument::Subscription> (document.subscribe (view));

    document.setBandValue (3, 2.0f);
    document.setBandValue (3, 2.0f);
    EXPECT_EQ (view.bands, std::vector<int> ({ 3 })) << "setting a band to its own value is no change";
    EXPECT_GT (view.documentNotices, 0);

    document.commitCurve();
    EXPECT_GT (view.commitNotices, 0);

    // A subscription moved into another keeps the view registered once.
    CurveDocument::Subscription moved = std::move (*viewSubscription);
    // Destroys the moved-from object. If it still unregistered the view, the edit to band 4 below
    // would go unheard.
    viewSubscription.reset();
    document.setBandValue (4, 1.0f);
    EXPECT_EQ (view.bands, std::vector<int> ({ 3, 4 }));

    moved.reset();
    document.setBandValue (5, 1.0f);
    EXPECT_EQ (view.bands, std::vector<int> ({ 3, 4 })) << "a view that has gone hears nothing";
}

TEST_F (CurveDocumentTest, AViewMayLeaveWhileBeingToldAndASubscriptionMayOutliveItsDocument)
{
    open();
    CountingView leaving, staying;
    CurveDocument::Subscription leavingSubscription = document.subscribe (leaving);
    CurveDocument::Subscription stayingSubscription = document.subscribe (staying);
    // Ends the subscription while the document is still telling its listeners, so the document has
    // to cope with its list shrinking during the round.
    leaving.onDocumentChanged = [&] { leavingSubscription.reset(); };

    document.setBandValue (1, 1.0f);
    document.setBandValue (2, 1.0f);
    // Two edits but one notice: the view left during the first. The other view must still hear
    // both.
    EXPECT_EQ (leaving.documentNotices, 1);
    EXPECT_EQ (staying.bands, std::vector<int> ({ 1, 2 }));

    CountingView late;
    // Declared outside the block below so that it lives longer than the document it came from, and
    // after the view so that it goes before it.
    CurveDocument::Subscription outliving;
    {
        FakeControls otherControls;
        CurveDocument shortLived { otherControls };
        otherControls.document = &shortLived;
        outliving = shortLived.subscribe (late);
    }
    outliving.reset(); // the document has gone: nothing to leave, and nothing breaks
    SUCCEED();
}
