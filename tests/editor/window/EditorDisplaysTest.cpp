/*
 * Checks what the window actually draws, by rendering widgets into images and counting pixels
 * close to a palette colour, and where it places them at several window sizes. State is changed
 * through the document, the preferences or clicks, and a new snapshot is then compared with the
 * expected colours, texts or bounds. The audition tests go one level lower and send raw mouse
 * events to the window's peer, because holding and sliding off cannot be expressed as a click.
 * Colour tolerances vary with the subject: wide for smoothed text and lines, narrow for flat
 * fills.
 */
#include "editor/EditorFixture.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
#include "editor/look/SonvelLookAndFeel.h"

namespace
{
// The channels are promoted to int before subtracting, so a darker first colour gives a negative
// difference and not a wrapped one. Alpha is not compared.
bool isCloseTo (juce::Colour a, juce::Colour b, int tolerance = 10)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The area is cut to the image first, so a rectangle lying partly or wholly outside counts only
// real pixels, possibly none.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 10)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isCloseTo (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

// At scale 1.0 one image pixel equals one component unit, so a widget's local coordinates can be
// used directly as pixel positions.
juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}
} // namespace

using EditorDisplays = EditorFixture;

TEST_F (EditorDisplays, ProgressBarIsEmptyWithNoCalibratedBandAndFullWithAll)
{
    auto& progress = widget<CalibrationProgressComponent> ("calibrationProgress");
    // The sampled row is placed relative to the bottom edge, at y = 48 - 5 = 43. A different
    // height could move the bar away from it, so the test stops here in that case.
    ASSERT_EQ (progress.getHeight(), 48);
    // The row is one pixel high, which makes the number of green pixels equal to the filled width.
    const auto barMiddle = juce::Rectangle<int> (0, progress.getHeight() - 5, progress.getWidth(), 1);

    EXPECT_EQ (countPixels (snapshot (progress), barMiddle, Palette::accentGreen), 0);

    for (int band = 0; band < kNumBands; ++band)
        document().markBandCalibrated (band);
    const auto full = snapshot (progress);

    EXPECT_GE (countPixels (full, barMiddle, Palette::accentGreen), progress.getWidth() - 4);

    // Twelve bands fill half of the bar.
    for (int band = 0; band < kNumBands; ++band)
        document().markBandCalibrated (band, false);
    // All marks were cleared just before, so these twelve are the whole count and not an addition
    // to a full bar.
    for (int band = 0; band < 12; ++band)
        document().markBandCalibrated (band);

    const auto half = countPixels (snapshot (progress), barMiddle, Palette::accentGreen);
    EXPECT_NEAR (half, progress.getWidth() / 2, 3);
}

TEST_F (EditorDisplays, HeaderMetricsFollowTheSettingsSwitchAndHoldBackConfidenceUntilABandIsCalibrated)
{
    auto& metrics = widget<HeaderMetricsComponent> ("headerMetrics");
    // Takes a new snapshot on each call, so the same lambda serves before and after the switch.
    // The tolerance of 40 also catches glyph edges that blend into the background.
    const auto textPixels = [&] { return countPixels (snapshot (metrics), metrics.getLocalBounds(), Palette::textDim, 40); };

    // Untouched settings show both, as the header always did.
    EXPECT_EQ (metrics.getShownLines(), juce::StringArray ({ "Curve Quality: 100%", "Calibration Confidence: --" }));
    EXPECT_GT (textPixels(), 50);
    EXPECT_TRUE (metrics.getTooltip().contains ("once a band is calibrated")) << metrics.getTooltip();

    document().markBandCalibrated (3);
    // Only the percent sign is checked: the point is that the placeholder dashes are gone, not
    // which confidence a single band yields.
    EXPECT_TRUE (metrics.getShownLines()[1].endsWith ("%")) << metrics.getShownLines()[1];

    // The current preferences are read, one field is changed and the set is applied again, which
    // keeps the other settings as they were.
    auto preferences = editor->readPreferences();
    preferences.prefShowCurveMetrics = false;
    editor->applyPreferences (preferences);

    EXPECT_TRUE (metrics.getShownLines().isEmpty());
    EXPECT_EQ (textPixels(), 0);

    preferences.prefShowCurveMetrics = true;
    editor->applyPreferences (preferences);
    EXPECT_EQ (metrics.getShownLines().size(), 2);
}

TEST_F (EditorDisplays, ALargeWindowIsTheDesignedWindowMagnifiedWithNothingLeftEmpty)
{
    struct Case
    {
        int width, height;
        float scale;
    };

    // Within a pixel of the growth ratio the window's shape allows; never below the design.
    const Case cases[] = { { 760, 520, 1.0f }, { 980, 560, 1.0f }, { 1200, 700, 1200.0f / 980.0f }, { 1800, 1100, 1800.0f / 980.0f } };

    for (const auto fineTune : { false, true })
    {
        // Toggles only when the mode differs from the wanted one. The first pass runs in
        // calibration mode as opened, the second switches once and waits for the layout.
        if (fineTune != editor->isFineTuneModeOn())
        {
            click ("fineTuneToggle");
            waitForModeLayout();
        }

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + (fineTune ? " fine-tune" : " calibration"));
            editor->setSize (c.width, c.height);
            ASSERT_NEAR (editor->getContentScale(), c.scale, 0.001f);

            // The header's text grows with the window: the title's box, drawn, is magnified.
            const auto& title = widget<juce::Component> ("titleLabel");
            EXPECT_NEAR (title.getBoundsInParent().getHeight(), title.getHeight() * c.scale, 2.0);

            // Between the controls row and the master gain row no more than a designed gap.
            const auto rowBottom = widget<juce::Component> ("commitButton").getBoundsInParent().getBottom();
            // Both edges are in magnified window pixels, so the permitted gap grows too: 40 at the
            // design size, about 73 at 1800 wide.
            const auto masterTop = widget<juce::Component> ("masterGainSlider").getBoundsInParent().getY();
            EXPECT_LT (masterTop - rowBottom, 40.0f * c.scale) << "an empty band between the rows";

            // In fine-tune mode the row's left part says how to fine-tune instead of lying empty
            // (the smallest window has no such part to fill).
            auto& hint = widget<juce::Label> ("fineTuneHint");
            const auto roomForHint = c.width >= EditorLayout::designWidth;
            // isShowing also requires the parents to be visible, so a hint inside a hidden
            // container would not count.
            EXPECT_EQ (hint.isShowing(), fineTune && roomForHint);

            if (fineTune && roomForHint)
            {
                EXPECT_EQ (hint.getText(), fineTuneHintText (true));
                EXPECT_GE (hint.getBoundsInParent().getWidth(), editor->getWidth() * 0.35f);
                EXPECT_LT (hint.getBoundsInParent().getRight(), widget<juce::Component> ("fineTuneToggle").getBoundsInParent().getX());

                // Estimates the wrapped line count by dividing the one-line text width by the
                // label width and rounding up. A text 1.4 times as wide as the label needs two
                // lines, and their combined height must fit the label.
                const auto lines = juce::roundToInt (std::ceil (textWidth (hint.getFont(), hint.getText()) / (float) hint.getWidth()));
                EXPECT_LE ((float) lines * hint.getFont().getHeight(), (float) hint.getHeight()) << "the hint reads in full";
            }
        }
    }
}

TEST (HeaderMetricFonts, LinesThatShareAColumnShareOneSizeThatFits)
{
    const juce::StringArray lines { "Curve Quality: 81%", "Calibration Confidence: 56%" };
    // The second line is the longer one, so its width at the preferred size decides what both
    // lines can use.
    const auto widest = textWidth (makeFont (11.0f), lines[1]);

    EXPECT_EQ (sharedFittingHeight (lines, widest + 1.0f, 11.0f, 8.0f), 11.0f) << "room enough: the preferred size";

    // Text width grows roughly with font height, so 85% of the room calls for about 11 x 0.85 =
    // 9.4. That lies above the minimum of 8, so fitting decides the result here and not the lower
    // limit.
    const auto narrow = sharedFittingHeight (lines, widest * 0.85f, 11.0f, 8.0f);
    EXPECT_LT (narrow, 11.0f);
    EXPECT_LE (textWidth (makeFont (narrow), lines[1]), widest * 0.85f) << "the longer line fits at the shared size";

    EXPECT_EQ (sharedFittingHeight (lines, 10.0f, 11.0f, 8.0f), 8.0f) << "never below the smallest readable size";
    // With no lines there is nothing to fit, so the preferred size comes back even though the
    // width is tiny.
    EXPECT_EQ (sharedFittingHeight ({}, 10.0f, 11.0f, 8.0f), 11.0f);
}

TEST_F (EditorDisplays, TheComparisonButtonsLookDisabledOutsideFineTuneAndTheLitOneLightsInIt)
{
    auto& current = button ("currentButton");
    auto& flat = button ("flatButton");
    const auto amberPixels = [] (juce::Button& b) { return countPixels (snapshot (b), b.getLocalBounds(), Palette::accentAmber, 30); };
    // Samples near the left edge at half height, to read the button's fill and not its centred
    // text.
    const auto fillAt = [] (juce::Button& b) { return snapshot (b).getPixelAt (6, b.getHeight() / 2); };

    ASSERT_FALSE (current.isEnabled());
    // Current remains toggled on while disabled. Its lit look must therefore depend on being
    // enabled as well, not on the toggle state alone.
    ASSERT_TRUE (current.getToggleState());

    // Disabled, the lit one draws exactly as the unlit one: nothing says "this is playing".
    EXPECT_EQ (amberPixels (current), 0);
    EXPECT_TRUE (isCloseTo (fillAt (current), fillAt (flat), 2));
    EXPECT_TRUE (isCloseTo (fillAt (current), SonvelLookAndFeel::disabledFill(), 4));

    click ("fineTuneToggle");
    ASSERT_TRUE (current.isEnabled());
    EXPECT_GT (amberPixels (current), current.getWidth() * current.getHeight() / 2);
    EXPECT_EQ (amberPixels (flat), 0);
}

TEST_F (EditorDisplays, CurvePickerShowsTheNameTheMarkAndTheSketchOnlyForUnsavedChanges)
{
    auto& picker = widget<CurvePickerButton> ("curvePicker");
    // Half cyan, half amber: the sketch is recognised by this midpoint blend, with a tolerance of
    // 40 for smoothed line edges.
    const auto sketchColour = Palette::accentCyan.interpolatedWith (Palette::accentAmber, 0.5f);
    const auto sketchArea = picker.getSketchArea().toNearestInt();

    EXPECT_EQ (picker.getDisplayedName(), "New/Open Curve");
    EXPECT_FALSE (picker.isSketchShown());
    EXPECT_EQ (countPixels (snapshot (picker), sketchArea, sketchColour, 40), 0);

    openCurve ("Open Back", {});
    EXPECT_EQ (picker.getDisplayedName(), "Open Back");
    EXPECT_FALSE (picker.isSketchShown());
    EXPECT_EQ (countPixels (snapshot (picker), sketchArea, sketchColour, 40), 0);

    // Editing the document is enough to mark the curve as changed; the name gains an asterisk and
    // the sketch appears without a save or a commit.
    editor->getDocument().setBandValue (10, 4.0);
    EXPECT_EQ (picker.getDisplayedName(), "Open Back *");
    EXPECT_TRUE (picker.isSketchShown());
    EXPECT_GT (countPixels (snapshot (picker), sketchArea, sketchColour, 40), 20);
}

TEST_F (EditorDisplays, SelectedBandInfoFollowsTheSelectedBandOnly)
{
    auto& info = widget<SelectedBandInfoComponent> ("selectedBandInfo");
    EXPECT_EQ (info.getBandIndex(), 0);
    EXPECT_DOUBLE_EQ (info.getBandFrequency(), 20.0);

    editor->getDocument().setBandValue (0, -0.3);
    EXPECT_FLOAT_EQ (info.getBandGain(), -0.3f);

    editor->getDocument().setBandValue (6, 2.0);
    EXPECT_FLOAT_EQ (info.getBandGain(), -0.3f) << "band 6 is not selected";

    editor->selectBand (6);
    EXPECT_EQ (info.getBandIndex(), 6);
    EXPECT_DOUBLE_EQ (info.getBandFrequency(), bandCentreFrequency (6));
    EXPECT_FLOAT_EQ (info.getBandGain(), 2.0f);
    // Selecting a band also moves the band noise, so the panel and the processor refer to the same
    // band.
    EXPECT_EQ (control().noiseBand.load(), 6);

    // The return value tells whether anything changed. Equal index, frequency and gain give false
    // and save a repaint, while a step from 2.0 to 2.1 gives true.
    EXPECT_FALSE (info.setBandInfo (6, bandCentreFrequency (6), 2.0f)) << "nothing to repaint";
    EXPECT_TRUE (info.setBandInfo (6, bandCentreFrequency (6), 2.1f));
}

// Adds raw mouse input to the editor fixture. A press, a drag and a release are all the same call
// and differ only in position and in whether the left button is among the modifiers.
class AuditionButton : public EditorFixture
{
protected:
    void mouse (juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        // The growing offset puts each event at least 20 ms after the last as long as the clock
        // does not run backwards, even when several are sent within one millisecond.
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                             position,
                                             modifiers,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation,
                                             juce::Time::currentTimeMillis() + (eventTime += 20));
        testutils::pumpPendingMessages();
    }

    juce::Point<float> auditionButtonCentre()
    {
        auto& audition = widget<SelectedBandInfoComponent> ("selectedBandInfo").getAuditionButton();
        // Converts from the button's own coordinates to the editor's, including any scaling
        // between them, since the events are given in window coordinates.
        return editor->getLocalArea (&audition, audition.getLocalBounds()).getCentre().toFloat();
    }

    juce::int64 eventTime = 0;
};

TEST_F (AuditionButton, PressAndHoldAuditionsTheSelectedBandInFineTuneMode)
{
    auto& audition = widget<SelectedBandInfoComponent> ("selectedBandInfo").getAuditionButton();
    EXPECT_FALSE (audition.isVisible());

    click ("fineTuneToggle");
    ASSERT_TRUE (audition.isVisible());
    editor->selectBand (9);

    const auto centre = auditionButtonCentre();
    // With no button in the modifiers this only moves the pointer over the target. The next event,
    // at the same place with the left button down, then counts as a press there.
    mouse (centre, {});
    mouse (centre, juce::ModifierKeys::leftButtonModifier);

    EXPECT_TRUE (control().auditionActive.load());
    EXPECT_EQ (control().auditionBand.load(), 9);

    // Held, it looks pressed; released, it does not.
    const auto pressed = SonvelLookAndFeel::pressedFill (Palette::panel);
    // Guards the pixel count below: if the pressed and normal fills were nearly alike, matching
    // one would also match the other and prove nothing.
    ASSERT_FALSE (isCloseTo (pressed, Palette::panel, 20));
    const auto pressedPixels = [&] { return countPixels (snapshot (audition), audition.getLocalBounds(), pressed, 6); };
    EXPECT_GT (pressedPixels(), audition.getWidth() * audition.getHeight() / 3);

    mouse (centre, {});
    EXPECT_FALSE (control().auditionActive.load());
    EXPECT_EQ (pressedPixels(), 0);

    // Sliding off the button while holding ends the audition too.
    mouse (centre, juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (control().auditionActive.load());
    // The left button is still down here, so this is a drag 200 units above the button and not a
    // release. The audition must end on leaving, without waiting for the button to come up.
    mouse (centre.translated (0.0f, -200.0f), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (control().auditionActive.load());
    // Releases the button at the dragged position, so that no press is left open when the test
    // ends.
    mouse (centre.translated (0.0f, -200.0f), {});
}

TEST_F (AuditionButton, PressingWhereTheHiddenButtonWouldBeDoesNothingOutsideFineTune)
{
    // Fine-tune mode is entered briefly just to learn where the button sits, then left again, so
    // the press lands on that spot while the button is hidden.
    click ("fineTuneToggle");
    const auto centre = auditionButtonCentre();
    click ("fineTuneToggle");

    mouse (centre, {});
    mouse (centre, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (control().auditionActive.load());
    mouse (centre, {});
}
