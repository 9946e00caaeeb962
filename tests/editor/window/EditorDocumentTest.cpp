/*
 * Checks that an open curve's snapshot of its file, its working gains and the processor's
 * parameters agree as values are opened, edited, committed and saved. The cases open a curve
 * through the fixture, edit or click, then read the document, the widgets and the files on disk.
 * Unsaved changes show as a difference between working and saved values. Commit writes the
 * autosave, while save writes the permanent file first and commits afterwards, so a save that
 * fails leaves no autosave behind.
 */
#include "editor/EditorFixture.h"
#include "editor/look/DisplayTexts.h"

#include "storage/CurveFile.h"

namespace
{
// The empty braces zero the whole array, so the other bands stay at 0 and a test sees the effect
// of a single band. The band is a zero-based index.
BandGains gainsWith (int band, float value)
{
    BandGains gains {};
    gains[(size_t) band] = value;
    return gains;
}
} // namespace

using EditorDocument = EditorFixture;

TEST_F (EditorDocument, OpeningValuesBeyondTheCorrectionLimitClampsThemAndShowsUnsavedChanges)
{
    // Setting 0 gives a limit of 3 dB, and it is set first so that opening the curve already
    // clamps: 9.0 becomes 3.0 in the working gains and in the parameter.
    setPreference ("prefMaxRecommendedCorrection", 0);

    openCurve ("Loud", gainsWith (5, 9.0f));

    EXPECT_EQ (editor->getDocument().getBandValue (5), 3.0);
    EXPECT_EQ (document().getWorkingGains()[5], 3.0f);
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (5)), 3.0f);
    EXPECT_EQ (document().getSavedGains()[5], 9.0f) << "the snapshot keeps what the file holds";
    EXPECT_TRUE (document().hasUnsavedChanges());
    EXPECT_EQ (widget<CurvePickerButton> ("curvePicker").getDisplayedName(), "Loud *");
}

TEST_F (EditorDocument, ValuesOffTheSliderGridAreRoundedAndShowUnsavedChanges)
{
    // 2.37 lies between two slider steps and becomes 2.4, so the working value no longer equals
    // the file's 2.37 and the curve counts as changed without any edit.
    openCurve ("Fine", gainsWith (2, 2.37f));

    EXPECT_FLOAT_EQ (document().getWorkingGains()[2], 2.4f);
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (2)), 2.4f);
    EXPECT_TRUE (document().hasUnsavedChanges());

    // A curve on the grid opens clean.
    openCurve ("Grid", gainsWith (2, 2.4f));
    EXPECT_FALSE (document().hasUnsavedChanges());
    EXPECT_EQ (widget<CurvePickerButton> ("curvePicker").getDisplayedName(), "Grid");
}

TEST_F (EditorDocument, AMasterGainStepOfOneThousandthIsAChangeAndUndoingItClearsTheFlag)
{
    openCurve ("Master", {}, 0.75f);
    // Stops the test here if the curve opens already changed, because the check after the 0.001
    // step would then prove nothing.
    ASSERT_FALSE (document().hasUnsavedChanges());

    auto& master = editor->getMasterGainSlider();
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // flag can be read at once without pumping messages.
    master.setValue (0.751, juce::sendNotificationSync);
    EXPECT_TRUE (document().hasUnsavedChanges());
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::masterGain), 0.751f) << "the attachment carries it to the parameter";

    // The flag follows the comparison with the saved 0.75, not the fact that an edit took place,
    // so going back to that value clears it.
    master.setValue (0.75, juce::sendNotificationSync);
    EXPECT_FALSE (document().hasUnsavedChanges());
}

TEST_F (EditorDocument, CommittingAnUnchangedCurveKeepsTheCountButRewritesTheAutosave)
{
    openCurve ("Twice", gainsWith (0, 1.0f));

    click ("commitButton");
    ASSERT_EQ (document().getStatistics().commitCount, 1);
    // With the first autosave gone, a file found after the second click can only come from that
    // click.
    ASSERT_TRUE (autosaveFile ("Twice").deleteFile());

    // The notice counts down on a timer; one tick may land while the click is handled on a
    // loaded machine, so the count is let fall to 7 first and only a restart can lift it to 9.
    testutils::pumpMessagesUntil ([this] { return document().getAutosaveNoticeTicks() < 8; });
    click ("commitButton");

    EXPECT_EQ (document().getStatistics().commitCount, 1);
    EXPECT_TRUE (autosaveFile ("Twice").existsAsFile());
    EXPECT_GE (document().getAutosaveNoticeTicks(), 9) << "the notice starts again";
    EXPECT_EQ (button ("commitButton").getButtonText(), "Autosaved");
    // The rewritten file must carry the unchanged count too: two clicks on the same values still
    // give 1, in memory and on disk.
    EXPECT_EQ (readCurveStats (autosaveFile ("Twice")).commitCount, 1);
}

TEST_F (EditorDocument, SaveWritesThePermanentFileBeforeCommittingToTheAutosave)
{
    openCurve ("Keep", {});
    editor->getDocument().setBandValue (3, 1.5);
    ASSERT_TRUE (document().hasUnsavedChanges());

    document().saveCurve();

    juce::String name;
    BandGains gains {};
    float master = 0.0f;
    ASSERT_TRUE (readCurveValues (curveFile ("Keep"), name, gains, master));
    EXPECT_EQ (name, "Keep");
    EXPECT_FLOAT_EQ (gains[3], 1.5f);
    ASSERT_TRUE (autosaveFile ("Keep").existsAsFile());

    // The commit that follows the save is in the autosave's statistics only: the permanent
    // file was written first.
    EXPECT_EQ (readCurveStats (curveFile ("Keep")).commitCount, 0);
    EXPECT_EQ (readCurveStats (autosaveFile ("Keep")).commitCount, 1);

    EXPECT_FALSE (document().hasUnsavedChanges());
    EXPECT_FLOAT_EQ (document().getSavedGains()[3], 1.5f);
    // The newest entry comes first, and both the recent list and the state property hold the file
    // name with its extension, not the curve's name.
    EXPECT_EQ (editor->getRecentCurves().recentCurves()[0], "Keep.svcurve");
    EXPECT_EQ (harness->getValueTreeState().state.getProperty ("activeCurveFile").toString(), "Keep.svcurve");
}

TEST_F (EditorDocument, AFailedSaveTellsTheUserAndChangesNothing)
{
    openCurve ("Blocked", {});
    ASSERT_TRUE (curveFile ("Blocked").createDirectory()); // a folder where the file should go
    editor->getDocument().setBandValue (1, 2.0);

    document().saveCurve();

    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Curve Not Saved");
    // The expected path goes through the same formatting function as messages do, so the check
    // does not depend on how a path is shown.
    EXPECT_TRUE (alert->getDescription().contains (fileTextForMessage (curveFile ("Blocked"))));

    // The snapshot keeps 0.0 while the working gain is 2.0. Had the failed save updated it, the
    // edit would look saved and the flag would clear.
    EXPECT_EQ (document().getSavedGains()[1], 0.0f);
    EXPECT_TRUE (document().hasUnsavedChanges());
    EXPECT_EQ (document().getStatistics().commitCount, 0) << "no commit after a failed save";
    EXPECT_FALSE (autosaveFile ("Blocked").existsAsFile());
}

TEST_F (EditorDocument, AFailedCommitTellsTheUserAndShowsNoAutosavedNotice)
{
    openCurve ("NoRoom", {});
    // A folder at the autosave's path makes the write fail. No edit is needed first, since a
    // commit writes the autosave for an unchanged curve as well.
    ASSERT_TRUE (autosaveFile ("NoRoom").createDirectory());

    click ("commitButton");

    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Autosave Failed");
    EXPECT_TRUE (alert->getDescription().contains (fileTextForMessage (autosaveFile ("NoRoom"))));

    EXPECT_EQ (button ("commitButton").getButtonText(), "Commit");
    EXPECT_FALSE (document().didLastCommitAutosave());
}
