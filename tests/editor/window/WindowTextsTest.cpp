#include "curve/NumberFormatting.h"
#include "editor/EditorFixture.h"
#include "editor/commands/CurveCommands.h"
#include "editor/dialogs/EQExportDialogWindow.h"
#include "editor/dialogs/SettingsDialogComponent.h"
#include "editor/dialogs/SettingsDialogWindow.h"
#include "editor/look/DisplayTexts.h"
#include "support/AudioTestUtils.h"

// What the window says, held against what it does: Commit's reason for being off, the level
// Master Gain gives, the exact export's description of its numbers, the limit that stops at
// +-12 dB, and the name prompt. Each is read from the real window's widgets.

namespace
{
/** The text a slider's box shows, as drawn: its label child. */
juce::String sliderBoxText (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();

    return {};
}

/** Four seconds of pink noise measure within about 0.3 dB of their level (the slow bass wanders);
    a wrong level (a missing scale, a setting read as dB) is off by several dB. */
constexpr double kMeasuredDb = 0.6;

/** The dBFS figure in a Master Gain box text, "0.750 (-40.5 dBFS)". */
double dbfsIn (const juce::String& boxText)
{
    return boxText.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf ("dBFS", false, false).trim().getDoubleValue();
}
} // namespace

class WindowTexts : public EditorFixture
{
protected:
    juce::Slider& masterSlider() { return widget<juce::Slider> ("masterGainSlider"); }

    /** Channel 0's RMS in dBFS over `seconds` of what the processor plays, after 0.25 s. */
    double playedRmsDb (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        std::vector<float> out;
        const int blocks = (int) (seconds * 44100.0 / 512.0);

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            harness.process (buffer);

            if (b >= 22)
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }

        return testutils::toDb (testutils::rms (out.data(), (int) out.size()));
    }
};

TEST_F (WindowTexts, CommitSaysWhyItIsOffWhileTheReferencePlays)
{
    auto& commit = button ("commitButton");
    EXPECT_TRUE (commit.isEnabled());
    EXPECT_TRUE (commit.getTooltip().startsWith ("Commit = Autosave")) << commit.getTooltip();

    click ("playReferenceButton");
    ASSERT_TRUE (editor->isReferencePlaying());
    EXPECT_FALSE (commit.isEnabled());
    EXPECT_TRUE (commit.getTooltip().startsWith ("Stop the reference to commit")) << commit.getTooltip();

    click ("stopButton");
    EXPECT_TRUE (commit.isEnabled());
    EXPECT_TRUE (commit.getTooltip().startsWith ("Commit = Autosave")) << commit.getTooltip();
}

TEST_F (WindowTexts, MasterGainShowsTheReferenceLevelThatPlaysAndSaysItIsTheNoiseOnly)
{
    auto& slider = masterSlider();
    EXPECT_TRUE (slider.getTooltip().contains ("test noise only")) << slider.getTooltip();
    EXPECT_TRUE (slider.getTooltip().contains ("your music is not affected")) << slider.getTooltip();
    EXPECT_EQ (widget<juce::Label> ("masterGainLabel").getText(), "Master Gain");

    // The box says the setting and the level; the level is what comes out.
    click ("playReferenceButton");

    for (const float setting : { 0.75f, 0.4f })
    {
        slider.setValue (setting, juce::sendNotificationSync);
        testutils::pumpPendingMessages();
        const auto shown = sliderBoxText (slider);
        EXPECT_TRUE (shown.startsWith (formatFixedPoint (setting, 3) + " (")) << shown;
        EXPECT_TRUE (shown.endsWith (" dBFS)")) << shown;
        EXPECT_NEAR (playedRmsDb (4.0), dbfsIn (shown), kMeasuredDb) << shown;
        EXPECT_TRUE (slider.getTooltip().contains ("the reference plays at " + formatFixedPoint (dbfsIn (shown), 1) + " dBFS RMS")) << slider.getTooltip();
    }

    // A level typed in dB sets what gives it.
    const auto atFull = harness->getCalibrationBalance().referenceRmsDbfs (1.0f);
    slider.setValue (slider.getValueFromText (formatFixedPoint (atFull - 6.0, 1) + " dBFS"), juce::sendNotificationSync);
    EXPECT_NEAR (slider.getValue(), 0.501, 0.002);
    slider.setValue (slider.getValueFromText ("0.6"), juce::sendNotificationSync);
    EXPECT_NEAR (slider.getValue(), 0.6, 1e-6);

    // The host's parameter text stays the bare setting.
    EXPECT_EQ (harness.parameter (ParameterIds::masterGain).getCurrentValueAsText(), "0.600");

    // Another listening level moves the reference, and the box follows at once.
    auto settings = editor->readPreferences();
    const auto before = dbfsIn (sliderBoxText (slider));
    settings.prefEnableEqualLoudness = true;
    settings.prefListeningLevel = settings.prefListeningLevel == ListeningLoudness::quiet ? ListeningLoudness::loud : ListeningLoudness::quiet;
    editor->applyPreferences (settings);
    testutils::pumpPendingMessages();
    const auto after = dbfsIn (sliderBoxText (slider));
    EXPECT_NE (before, after);
    EXPECT_NEAR (playedRmsDb (4.0), after, kMeasuredDb) << sliderBoxText (slider);

    slider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (sliderBoxText (slider), "0.000 (silent)");
}

TEST_F (WindowTexts, TheExactExportNamesThePreparedCurveAndPrintsNoNegativeZero)
{
    // A curve just under zero: every gain rounds to zero, and a zero has no sign.
    BandGains gains;
    gains.fill (-0.03f);
    openCurve ("Near Flat", gains);
    setPreference ("prefExportMidrangeComp", false);

    editor->showEQExportDialogForCurrentCurve();
    testutils::pumpPendingMessages();
    auto* window = editor->getWindowSlots().getExportWindow();
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();
    auto* selector = dynamic_cast<juce::ComboBox*> (content.findChildWithID ("typeSelector"));
    ASSERT_NE (selector, nullptr);

    for (int item = 1; item <= 4; ++item)
    {
        selector->setSelectedId (item, juce::sendNotificationSync);
        const auto text = content.getText();
        EXPECT_FALSE (text.contains ("-0.0")) << text;
        EXPECT_TRUE (text.contains ("Gain: 0.0 dB")) << text;
    }

    selector->setSelectedId (1, juce::sendNotificationSync);
    const auto exact = content.getText();
    EXPECT_FALSE (exact.contains ("EXACT")) << exact;
    EXPECT_FALSE (exact.contains ("equals your curve")) << exact;
    EXPECT_TRUE (exact.contains ("for the prepared curve: your calibration curve with\nMedium smoothing, limited to +/-6 dB, without midrange compensation.")) << exact;

    window->closeButtonPressed();
    testutils::pumpPendingMessages();
}

TEST_F (WindowTexts, TheLimitThatAddsNoneSaysSoAndTheNamePromptAsksOnce)
{
    editor->showSettingsDialog();
    testutils::pumpPendingMessages();
    auto* settings = editor->getWindowSlots().getSettingsWindow();
    ASSERT_NE (settings, nullptr);
    auto* limit = settings->getContent().getPanel().findComboBox ("prefMaxRecommendedCorrection");
    ASSERT_NE (limit, nullptr);
    EXPECT_EQ (limit->getNumItems(), 4);
    EXPECT_TRUE (limit->getItemText (3).endsWith (juce::String::fromUTF8 ("\xc2\xb1") + "12 dB (no extra limit)")) << limit->getItemText (3);

    for (int i = 0; i < limit->getNumItems(); ++i)
        EXPECT_FALSE (limit->getItemText (i).containsIgnoreCase ("unlimited")) << limit->getItemText (i);

    settings->closeButtonPressed();
    testutils::pumpPendingMessages();

    // The New Curve dialog asks for the name in its message, not a second time over the field:
    // it is laid out exactly as the same box without a field label.
    editor->getCurveCommands().newCurve();
    testutils::pumpPendingMessages();
    auto* dialog = editor->getCurveCommands().getCurveDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getDescription(), "New Curve. Enter Curve Name:");
    ASSERT_NE (dialog->getTextEditor ("curveName"), nullptr);

    juce::AlertWindow unlabelled (dialog->getName(), "Enter Curve Name:", juce::MessageBoxIconType::InfoIcon);
    unlabelled.setLookAndFeel (&dialog->getLookAndFeel());
    unlabelled.addTextEditor ("curveName", dialog->getTextEditorContents ("curveName"));
    unlabelled.addButton ("Create", 1);
    unlabelled.addButton ("Cancel", 0);
    EXPECT_EQ (dialog->getTextEditor ("curveName")->getY(), unlabelled.getTextEditor ("curveName")->getY());
    EXPECT_EQ (dialog->getHeight(), unlabelled.getHeight());
    unlabelled.setLookAndFeel (nullptr);
}
