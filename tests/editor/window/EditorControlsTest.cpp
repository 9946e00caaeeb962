/*
 * Operates the window through its named widgets and compares the result with the host parameters,
 * the processor's atomic control values and the calibration document. The main path runs from a
 * click or a box selection to the requested noise mode, and from there back to which buttons are
 * enabled. Results of clicks are mostly checked at once. Switching modes also changes the layout,
 * which follows later, so checks on hidden or returning widgets come after waitForModeLayout.
 * Changes made from the host or directly on the processor are given time by pumping messages
 * before the widgets are read.
 */
#include "editor/EditorFixture.h"
#include "editor/window/HeadroomControl.h"

#include "engine/NoiseMode.h"
#include "engine/SafeHeadroom.h"

namespace
{
// isVisible reads the component's own flag and ignores hidden parents, whereas isEnabled also
// takes disabled parents into account.
bool shownAndEnabled (juce::Component& c)
{
    return c.isVisible() && c.isEnabled();
}
} // namespace

using EditorControls = EditorFixture;

TEST_F (EditorControls, OpensAtTheDefaultSizeWithinTheResizeLimits)
{
    EXPECT_EQ (editor->getWidth(), 980);
    EXPECT_EQ (editor->getHeight(), 560);
    EXPECT_TRUE (editor->isResizable());

    // A host resizing through the editor's constrainer stays within the limits, and the
    // layout follows.
    editor->setBoundsConstrained ({ 0, 0, 600, 400 });
    // Both requested sides lie below the minimum, so each is raised separately: 600 to 760 and 400
    // to 520.
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 520);
    EXPECT_EQ (button ("stopButton").getWidth(), EditorLayout::compactStopWidth);
    EXPECT_EQ (widget<SelectedBandInfoComponent> ("selectedBandInfo").getHeight(), 48);

    // The largest window is the designed one magnified, not a stretched one.
    editor->setBoundsConstrained ({ 0, 0, 2400, 1600 });
    EXPECT_EQ (editor->getWidth(), 1800);
    EXPECT_EQ (editor->getHeight(), 1100);
    // The scale follows the tighter direction. Width grows by 1800 / 980 = 1.84 and height by 1100
    // / 560 = 1.96, so width decides and the content still fits.
    EXPECT_NEAR (editor->getContentScale(), 1800.0f / 980.0f, 0.001f);
    auto& graph = widget<FrequencyGraphComponent> ("graph");
    // The graph's own height is in unscaled layout units, so it must match the layout computed for
    // the content area. getBoundsInParent includes the magnifying transform, which is why the next
    // check multiplies by the scale and allows two pixels for rounding.
    EXPECT_EQ (graph.getHeight(), EditorLayout::compute (editor->getContentArea(), false).graph.getHeight());
    EXPECT_NEAR (graph.getBoundsInParent().getHeight(), graph.getHeight() * editor->getContentScale(), 2.0);
}

TEST_F (EditorControls, PlayAndStopDriveTheReferenceNoise)
{
    // Play and Stop are enabled in opposition: whichever one would change nothing is disabled. The
    // test walks off, reference, off and checks the pair in each state.
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
    EXPECT_TRUE (button ("playReferenceButton").isEnabled());
    EXPECT_FALSE (button ("stopButton").isEnabled());

    click ("playReferenceButton");
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::reference);
    EXPECT_TRUE (editor->isReferencePlaying());
    EXPECT_FALSE (button ("playReferenceButton").isEnabled());
    EXPECT_TRUE (button ("stopButton").isEnabled());
    EXPECT_FALSE (button ("commitButton").isEnabled()) << "Commit waits until the noise stops";

    click ("stopButton");
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
    EXPECT_TRUE (button ("playReferenceButton").isEnabled());
    EXPECT_FALSE (button ("stopButton").isEnabled());
    EXPECT_TRUE (button ("commitButton").isEnabled());
}

TEST_F (EditorControls, ChangingTheBandWidthStopsTheNoiseSaysSoAndSetsTheWidth)
{
    // Item ids start at 1 because a JUCE combo box uses 0 for no selection, while width indices
    // start at 0.
    struct Case
    {
        int itemId;
        int widthIndex;
    };

    // Each id differs from the one before it. Selecting the item already shown would send no
    // change notification, and the pass would test nothing.
    for (const auto& c : { Case { 2, 1 }, Case { 3, 2 }, Case { 1, 0 } })
    {
        // The previous pass ended with the noise stopped, so it has to be started again before
        // each change.
        click ("playReferenceButton");
        ASSERT_EQ (requestedNoiseMode(), NoiseMode::reference);

        // Synchronous notification runs the box's listeners inside this call, so the results can
        // be checked on the next lines without pumping messages.
        comboBox ("bandWidthBox").setSelectedId (c.itemId, juce::sendNotificationSync);

        EXPECT_EQ (requestedNoiseMode(), NoiseMode::off) << c.itemId;
        EXPECT_FALSE (editor->isReferencePlaying());
        EXPECT_EQ (bandNoiseWidthIndex (control().bandNoiseWidth.load()), c.widthIndex);
        EXPECT_TRUE (button ("playReferenceButton").isEnabled());

        // The stop the user did not ask for is said in the window.
        const auto& notice = editor->getSmoothnessNotice();
        EXPECT_TRUE (notice.isVisible()) << c.itemId;
        EXPECT_EQ (notice.getTitle(), "Band Width Changed");
        EXPECT_TRUE (notice.getMessage().contains ("Play Full-Band Reference"));
    }
}

TEST_F (EditorControls, ChangingTheBandWidthWithNothingPlayingHasNothingToSay)
{
    // The width must still reach the processor here; only the notice is tied to noise having been
    // interrupted.
    comboBox ("bandWidthBox").setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (control().bandNoiseWidth.load(), BandNoiseWidth::octave);
    EXPECT_FALSE (editor->getSmoothnessNotice().isVisible());
}

// The switch works in two stages. Parameter, noise, enabled states and the fine-tune pass change
// with the click itself; visibility and bounds of the calibration controls are checked only after
// the layout wait.
TEST_F (EditorControls, FineTuneSwitchClickStopsTheNoiseAndHidesTheCalibrationControlsWithinATick)
{
    click ("playReferenceButton");
    ASSERT_EQ (requestedNoiseMode(), NoiseMode::reference);

    click ("fineTuneToggle");

    EXPECT_EQ (harness.get (ParameterIds::fineTuneMode), 1.0f) << "the attachment writes the parameter";
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
    EXPECT_FALSE (button ("playReferenceButton").isEnabled());
    EXPECT_FALSE (button ("stopButton").isEnabled());
    EXPECT_TRUE (document().getFineTunePass().fineTuneInProgress);
    EXPECT_TRUE (widget<SelectedBandInfoComponent> ("selectedBandInfo").getAuditionButton().isVisible());

    waitForModeLayout();

    // Empty bounds are checked as well as visibility, so a hidden control cannot go on reserving
    // room in the row.
    for (auto* id : { "playReferenceButton", "stopButton", "noiseBox", "bandWidthBox" })
    {
        EXPECT_FALSE (widget<juce::Component> (id).isVisible()) << id;
        EXPECT_TRUE (widget<juce::Component> (id).getBounds().isEmpty()) << id;
    }

    EXPECT_TRUE (shownAndEnabled (button ("flatButton")));
    EXPECT_TRUE (shownAndEnabled (button ("currentButton")));

    click ("fineTuneToggle");
    EXPECT_EQ (harness.get (ParameterIds::fineTuneMode), 0.0f);
    // The count rises when the pass ends, not when it starts: one switch on and one switch off
    // make one completed pass.
    EXPECT_EQ (document().getStatistics().fineTuneCount, 1) << "switching off ends the pass";
    EXPECT_FALSE (widget<SelectedBandInfoComponent> ("selectedBandInfo").getAuditionButton().isVisible());

    waitForModeLayout();

    // Stop is left out of this loop because it comes back visible but disabled: the noise that
    // fine-tune mode interrupted is not resumed.
    for (auto* id : { "playReferenceButton", "noiseBox", "bandWidthBox" })
        EXPECT_TRUE (shownAndEnabled (widget<juce::Component> (id))) << id;

    EXPECT_TRUE (button ("stopButton").isVisible());
    EXPECT_FALSE (button ("flatButton").isEnabled());
}

TEST_F (EditorControls, FineTuneFromTheHostRunsTheSameSwitch)
{
    click ("playReferenceButton");

    // Writing the parameter directly takes the route of host automation, bypassing the toggle's
    // click. The pump lets pending window updates arrive before the checks.
    harness.set (ParameterIds::fineTuneMode, 1.0f);
    testutils::pumpPendingMessages();

    EXPECT_TRUE (button ("fineTuneToggle").getToggleState());
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
    EXPECT_FALSE (editor->isReferencePlaying());
    EXPECT_FALSE (button ("playReferenceButton").isEnabled());
    EXPECT_FALSE (button ("stopButton").isEnabled());
    EXPECT_FALSE (document().getFineTunePass().fineTuneInProgress) << "only the user's own toggle starts a fine-tune pass";

    waitForModeLayout();
    EXPECT_FALSE (button ("playReferenceButton").isVisible());
    EXPECT_FALSE (comboBox ("noiseBox").isVisible());

    // Play stays dead in fine-tune mode, whatever reaches it.
    click ("playReferenceButton");
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);

    harness.set (ParameterIds::fineTuneMode, 0.0f);
    testutils::pumpPendingMessages();
    waitForModeLayout();
    EXPECT_TRUE (shownAndEnabled (button ("playReferenceButton")));
    EXPECT_TRUE (comboBox ("bandWidthBox").isVisible());
}

TEST_F (EditorControls, FlatAndCurrentBehaveAsRadioButtonsDrivingTheBypass)
{
    click ("fineTuneToggle");
    ASSERT_TRUE (editor->isFineTuneModeOn());
    // Entering fine-tune mode starts on Current, so the corrections are audible until the user
    // asks for Flat.
    EXPECT_TRUE (button ("currentButton").getToggleState());
    EXPECT_FALSE (button ("flatButton").getToggleState());

    // Each button is clicked twice in a row because a plain toggle would flip back on the second
    // click. The sequence ends on Flat so that leaving fine-tune mode below has a bypass to undo.
    struct Step
    {
        const char* clicked;
        bool flat;
    };

    // Clicking the lit button again leaves it lit.
    for (const auto& step : { Step { "flatButton", true }, Step { "flatButton", true }, Step { "currentButton", false }, Step { "currentButton", false }, Step { "flatButton", true } })
    {
        // Four views of one choice must agree after every click: the editor's flag, both lit
        // states, and the bypass the processor reads. With Flat they are true, true, false, true.
        click (step.clicked);
        EXPECT_EQ (editor->isCompareFlat(), step.flat) << step.clicked;
        EXPECT_EQ (button ("flatButton").getToggleState(), step.flat) << step.clicked;
        EXPECT_EQ (button ("currentButton").getToggleState(), ! step.flat) << step.clicked;
        EXPECT_EQ (control().bypassCorrections.load(), step.flat) << step.clicked;
    }

    // Leaving fine-tune mode always returns to the corrected sound.
    click ("fineTuneToggle");
    EXPECT_FALSE (editor->isCompareFlat());
    EXPECT_FALSE (control().bypassCorrections.load());
    EXPECT_TRUE (button ("currentButton").getToggleState());
}

TEST_F (EditorControls, WithTheABPreferenceOffTheComparisonStaysOnCurrent)
{
    // The preference is set before fine-tune mode starts. The buttons then stay in view but
    // disabled, even in the mode that normally enables them.
    setPreference ("prefEnableFineTuneAB", false);
    click ("fineTuneToggle");
    waitForModeLayout();

    EXPECT_TRUE (button ("flatButton").isVisible());
    EXPECT_FALSE (button ("flatButton").isEnabled());
    EXPECT_FALSE (button ("currentButton").isEnabled());

    // Two routes to Flat are tried, the button and the editor's setter. Both must be refused, so
    // the setter has to check the preference itself and not rely on the disabled button.
    click ("flatButton");
    editor->setCompareFlat (true);

    EXPECT_FALSE (editor->isCompareFlat());
    EXPECT_FALSE (control().bypassCorrections.load());
    EXPECT_TRUE (button ("currentButton").getToggleState());
}

TEST_F (EditorControls, CommitShowsAutosavedForTenTicks)
{
    // The curve needs a name first, since the autosave file is looked up by it.
    openCurve ("Studio", {});
    click ("commitButton");

    EXPECT_EQ (button ("commitButton").getButtonText(), "Autosaved");
    EXPECT_TRUE (autosaveFile ("Studio").existsAsFile());
    // The notice starts at 10 ticks; the window's 10 Hz timer keeps running while the click
    // is delivered, so on a slow build (the sanitizer suite) a tick or two may already be gone.
    ASSERT_LE (document().getAutosaveNoticeTicks(), 10);
    ASSERT_GE (document().getAutosaveNoticeTicks(), 7);

    // Waiting on the tick counter instead of sleeping keeps the check independent of machine
    // speed. At 10 Hz the ten ticks last about a second.
    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return document().getAutosaveNoticeTicks() <= 1; }));
    EXPECT_EQ (button ("commitButton").getButtonText(), "Autosaved") << "still showing on the last tick";

    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return document().getAutosaveNoticeTicks() == 0; }));
    EXPECT_EQ (button ("commitButton").getButtonText(), "Commit");
    // The autosave flag is cleared along with the button text, so the document no longer reports a
    // finished notice as current.
    EXPECT_FALSE (document().didLastCommitAutosave());
}

TEST_F (EditorControls, FactoryDefaultsRestoreEveryControl)
{
    // Everything is first moved off its default, since a control already at its default would pass
    // even if the reset skipped it.
    harness.set (ParameterIds::masterGain, 0.3f);
    harness.set (ParameterIds::noiseColor, 1.0f);
    harness.set (ParameterIds::instructionsVisible, 0.0f);
    comboBox ("bandWidthBox").setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (comboBox ("noiseBox").getSelectedId(), 2);

    // One gesture encloses the whole loop. The values repeat as -2, -1, 0, 1, 2, so most bands
    // need a real reset to reach zero.
    editor->beginEditGesture();
    for (int band = 0; band < kNumBands; ++band)
        editor->getDocument().setBandValue (band, band % 5 - 2.0);
    editor->endEditGesture();
    ASSERT_TRUE (editor->getEditHistory().canUndo());

    // Copies the edited gains to the host parameters, so the reset has non-zero values to clear
    // there too.
    document().pushGainsToParameters();
    for (int band = 0; band < kNumBands; ++band)
        document().markBandCalibrated (band);
    editor->selectBand (7);
    // The noise has to start before fine-tune mode is switched on, because Play does nothing in
    // that mode.
    click ("playReferenceButton");
    harness.set (ParameterIds::fineTuneMode, 1.0f);

    editor->applyFactoryDefaults();

    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
    EXPECT_FALSE (editor->isReferencePlaying());
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::masterGain), 0.75f);
    EXPECT_FLOAT_EQ ((float) editor->getMasterGainSlider().getValue(), 0.75f);
    EXPECT_EQ (harness.get (ParameterIds::fineTuneMode), 0.0f);
    EXPECT_FALSE (editor->isFineTuneModeOn());
    EXPECT_EQ (harness.get (ParameterIds::instructionsVisible), 1.0f);
    EXPECT_EQ (harness.get (ParameterIds::noiseColor), 0.0f);
    EXPECT_EQ (comboBox ("noiseBox").getSelectedId(), 1);
    EXPECT_EQ (comboBox ("bandWidthBox").getSelectedId(), 1);
    EXPECT_EQ (control().bandNoiseWidth.load(), BandNoiseWidth::calibration) << "the processor's width matches the box";

    // A band's gain lives in four places: the document, the working gains, the host parameter and
    // the atomic the noise generator's control block holds. A reset that missed one would leave
    // display and sound in disagreement.
    for (int band = 0; band < kNumBands; ++band)
    {
        EXPECT_EQ (editor->getDocument().getBandValue (band), 0.0) << band;
        EXPECT_EQ (document().getWorkingGains()[(size_t) band], 0.0f) << band;
        EXPECT_EQ (harness.get (ParameterIds::band (band)), 0.0f) << band;
        EXPECT_EQ (control().noiseBandGains[(size_t) band].load(), 0.0f) << band;
    }

    EXPECT_EQ (editor->getSelectedBand(), 0);
    EXPECT_EQ (control().noiseBand.load(), 0);
    EXPECT_EQ (document().getStatistics().getNumCalibratedBands(), 0);
    ASSERT_TRUE (editor->getEditHistory().canUndo());
    // Because the step carries the calibration marks, the reset can be undone together with them
    // and not just for the gains.
    EXPECT_TRUE (editor->getEditHistory().getUndoStack().back().calibration.has_value()) << "the reset is an undo step with the marks";
    EXPECT_FALSE (editor->getEditHistory().canRedo());
}

TEST_F (EditorControls, ANewWindowTakesOverNoiseThatKeptPlaying)
{
    comboBox ("bandWidthBox").setSelectedId (2, juce::sendNotificationSync);
    click ("playReferenceButton");
    // Band mode depends on a node being held, which a new window knows nothing about. The reopened
    // editor therefore turns it into reference noise, which its Stop button can end.
    harness->setNoiseMode (NoiseMode::band); // as if a node was held when the window closed

    closeEditor();
    openEditor();

    EXPECT_TRUE (editor->isReferencePlaying());
    EXPECT_TRUE (button ("stopButton").isEnabled());
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::reference);
    // The new box has no memory of the old one, so it must take its selection from the width that
    // outlived the window.
    EXPECT_EQ (comboBox ("bandWidthBox").getSelectedId(), 2);

    click ("stopButton");
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
}

TEST_F (EditorControls, StoredBandValuesBeyondTheLimitAreShownClampedButKeptInTheParameters)
{
    // The parameter is written while no editor exists, so the value is met on opening, as with a
    // restored session.
    closeEditor();
    harness.set (ParameterIds::band (4), 10.0f);
    setPreference ("prefMaxRecommendedCorrection", 0);
    openEditor();

    // With this preference value the limit is 3 dB, so 10 is shown and played as 3. Opening the
    // window must not write the clamped value back to the host parameter.
    EXPECT_EQ (editor->getDocument().getBandValue (4), 3.0);
    EXPECT_EQ (document().getWorkingGains()[4], 3.0f);
    EXPECT_EQ (control().noiseBandGains[4].load(), 3.0f);
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (4)), 10.0f);
}

TEST (HeadroomText, ShowsTheOutputGainToATenthAndNeverMinusZero)
{
    // -0.04 rounds to zero at one decimal and must lose its sign. A positive 1.5 also reads 0.0,
    // since headroom only ever lowers the output, and -3.46 rounds to -3.5. Switched off, the text
    // is empty.
    EXPECT_EQ (HeadroomControl::gainText (true, -0.04f), "Output 0.0 dB");
    EXPECT_EQ (HeadroomControl::gainText (true, 1.5f), "Output 0.0 dB");
    EXPECT_EQ (HeadroomControl::gainText (true, -3.46f), "Output -3.5 dB");
    EXPECT_EQ (HeadroomControl::gainText (false, -3.46f), "");
}

TEST_F (EditorControls, SafeHeadroomSwitchesTheProcessorAndShowsTheGainItApplies)
{
    auto& toggle = button ("safeHeadroomToggle");
    auto& gainLabel = widget<juce::Label> ("headroomGainLabel");
    EXPECT_EQ (toggle.getButtonText(), "Safe headroom");
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_TRUE (gainLabel.getText().isEmpty());

    // A curve boosting band 12 by 6 dB on the band parameters, as a commit leaves it.
    harness.set (ParameterIds::band (12), 6.0f);
    click ("safeHeadroomToggle");
    EXPECT_TRUE (harness->isSafeHeadroomOn());
    EXPECT_EQ (gainLabel.getText(), "Output " + juce::String (harness->getHeadroomGainDb(), 1) + " dB");
    // The reduction is larger than the 6 dB set on the band, so the gain cannot be simply the
    // negated band value.
    EXPECT_LT (harness->getHeadroomGainDb(), -6.0f);

    // The gain follows the curve, whoever changes it; the window shows what is applied.
    harness.set (ParameterIds::band (12), 3.0f);
    // The expected text is worked out separately from a curve with only band 12 raised, at the
    // processor's prepared sample rate, because the gain depends on both.
    BandGains curve {};
    curve[12] = 3.0f;
    const auto expected = "Output " + juce::String (SafeHeadroom::gainDb (curve, harness->getPreparedSampleRate()), 1) + " dB";
    // The label is polled because this change does not come through the toggle, so the window may
    // take a while to pick it up.
    EXPECT_TRUE (testutils::pumpMessagesUntil ([&] { return gainLabel.getText() == expected; })) << gainLabel.getText() << ", not " << expected;

    // A restore that switches it off shows in the window too.
    harness->setSafeHeadroom (false);
    EXPECT_TRUE (testutils::pumpMessagesUntil ([&] { return ! toggle.getToggleState() && gainLabel.getText().isEmpty(); }));
}
