#include "editor/EditorFixture.h"

#include "editor/graph/GraphGeometry.h"
#include "editor/look/Palette.h"
#include "engine/NoiseMode.h"

// The graph driven the way a user drives it: mouse events handed to the window's peer, so
// JUCE's own hit-testing, click counting and modal blocking decide which component gets them.

namespace
{
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

BandGains gainsWith (std::initializer_list<std::pair<int, float>> values)
{
    BandGains gains {};

    for (const auto& [band, gain] : values)
        gains[(size_t) band] = gain;

    return gains;
}

bool isCloseTo (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

std::string describe (juce::Colour c)
{
    return c.toDisplayString (false).toStdString();
}
} // namespace

class FrequencyGraph : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        dismissAlertWindows();
        clockMs = juce::Time::currentTimeMillis();
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        EditorFixture::TearDown();
    }

    FrequencyGraphComponent& graph() { return widget<FrequencyGraphComponent> ("graph"); }

    /** Where band's node is drawn, in the window's coordinates. */
    juce::Point<float> node (int band) { return editor->getLocalPoint (&graph(), graph().getNodePosition (band)); }

    /** Pixels a drag must travel for `gainDb` at the Normal sensitivity and range `rangeDb`. */
    float pixelsFor (float gainDb, float rangeDb = 12.0f) { return gainDb * graph().getPlotArea().getHeight() / (2.0f * rangeDb); }

    float gain (int band) { return editor->getDocument().getBandValue (band); }

    /** One event as the windowing system hands it to the peer. The clock is the test's own,
        so that separate gestures never count as a double-click however fast the test runs. */
    void send (juce::Component& window, juce::Point<float> position, juce::ModifierKeys buttons, int afterMs = 10)
    {
        clockMs += afterMs;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                            position,
                                            buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation,
                                            clockMs);
        testutils::pumpPendingMessages();
    }

    void moveTo (juce::Point<float> position) { send (*editor, position, {}); }

    /** `keys` are the keyboard modifiers held during the press, as the windowing system
        reports them. */
    void press (juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        juce::ModifierKeys::currentModifiers = keys;
        moveTo (position);
        send (*editor, position, leftButton);
    }

    void dragTo (juce::Point<float> position) { send (*editor, position, leftButton); }

    void release (juce::Point<float> position)
    {
        send (*editor, position, {});
        juce::ModifierKeys::currentModifiers = {};
        clockMs += 1000;
    }

    /** A whole gesture on a node: press, drag `pixelsUp` and release there. */
    void dragNode (int band, float pixelsUp, juce::ModifierKeys keys = {})
    {
        const auto start = node (band);
        press (start, keys);
        dragTo (start.translated (0.0f, -pixelsUp));
        release (start.translated (0.0f, -pixelsUp));
    }

    void clickNode (int band)
    {
        press (node (band));
        release (node (band));
    }

    void doubleClick (juce::Point<float> position)
    {
        moveTo (position);
        send (*editor, position, leftButton);
        send (*editor, position, {});
        send (*editor, position, leftButton);
        send (*editor, position, {});
        clockMs += 1000;
    }

    bool key (const juce::KeyPress& keyPress)
    {
        const auto used = editor->getPeer()->handleKeyPress (keyPress);
        testutils::pumpPendingMessages();
        return used;
    }

    const EditHistory& history() { return editor->getEditHistory(); }
    int processorNoiseBand() { return control().noiseBand.load(); }
    float processorNoiseGain (int band) { return control().noiseBandGains[(size_t) band].load(); }

    juce::int64 clockMs = 0;
};

//==============================================================================
TEST_F (FrequencyGraph, NodesFillThePlotOfTheWindowsGraph)
{
    auto& g = graph();
    const auto plot = g.getPlotArea();

    EXPECT_EQ (plot.getX(), 50.0f);
    EXPECT_EQ (plot.getRight(), (float) g.getWidth() - 26.0f);
    EXPECT_EQ (plot.getY(), 18.0f);
    EXPECT_EQ (plot.getBottom(), (float) g.getHeight() - 36.0f);

    editor->getDocument().setBandValue (23, 12.0);
    EXPECT_FLOAT_EQ (g.getNodePosition (0).x, plot.getX());
    EXPECT_FLOAT_EQ (g.getNodePosition (0).y, plot.getCentreY());
    EXPECT_NEAR (g.getNodePosition (23).x, plot.getRight(), 1.0e-3f);
    EXPECT_FLOAT_EQ (g.getNodePosition (23).y, plot.getY());

    // The vertical range follows the correction limit: at +-3 dB a +3 dB node is at the top.
    setPreference ("prefMaxRecommendedCorrection", 0);
    editor->getDocument().setBandValue (4, 3.0);
    EXPECT_FLOAT_EQ (g.getNodePosition (4).y, plot.getY());
}

TEST_F (FrequencyGraph, APressAwayFromEveryNodeDoesNothing)
{
    click ("playReferenceButton");
    editor->selectBand (2);

    const auto empty = editor->getLocalPoint (&graph(), juce::Point<float> (graph().getPlotArea().getCentreX(), graph().getPlotArea().getY() + 5.0f));
    press (empty);

    EXPECT_EQ (graph().getDraggedBand(), -1);
    EXPECT_EQ (editor->getSelectedBand(), 2);
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::reference);
    EXPECT_FALSE (history().isGesturePending());

    dragTo (empty.translated (0.0f, 40.0f));
    release (empty.translated (0.0f, 40.0f));

    for (int band = 0; band < kNumBands; ++band)
        EXPECT_EQ (gain (band), 0.0f) << band;

    EXPECT_FALSE (history().canUndo());
}

TEST_F (FrequencyGraph, WhereTwoNodesOverlapThePressTakesTheLowerBand)
{
    // The window's graph is never narrow enough for nodes to overlap, so a second graph of the
    // same window is put on the desktop at 214 pixels wide, where nodes are 6 pixels apart.
    FrequencyGraphComponent narrow (editor->getDocument(), *editor, editor->getCalibrationSession(), editor->getProcessor());
    narrow.setBounds (0, 0, 214, 200);
    narrow.addToDesktop (0);
    narrow.setVisible (true);
    testutils::pumpPendingMessages();

    const auto lower = narrow.getNodePosition (10);
    const auto upper = narrow.getNodePosition (11);
    ASSERT_LT (lower.getDistanceFrom (upper), GraphGeometry::kHitRadius);

    send (narrow, upper, {});
    send (narrow, upper, leftButton);
    EXPECT_EQ (narrow.getDraggedBand(), 10);
    EXPECT_EQ (editor->getSelectedBand(), 10);
    send (narrow, upper, {});
}

//==============================================================================
TEST_F (FrequencyGraph, DragScalesWithSensitivityAndStopsAtTheCorrectionLimit)
{
    // How far a drag moves a band is GraphGeometry's (its own table); here only that the graph
    // hands it the chosen limit and sensitivity, and holds the result at the limit. At +-6 dB
    // the plot shows 12 dB; Low sensitivity is 0.65 times that per plot height. (Normal, or
    // the +-12 dB range, would reach the 6 dB limit over half the plot.)
    setPreference ("prefMaxRecommendedCorrection", 1);
    setPreference ("prefCalibrationSensitivity", 0);
    const auto plotHeight = graph().getPlotArea().getHeight();

    dragNode (6, 0.5f * plotHeight);
    EXPECT_NEAR (gain (6), 3.9f, 1.0e-4f);
    EXPECT_NEAR (document().getWorkingGains()[6], 3.9f, 1.0e-4f);

    dragNode (6, 2.0f * plotHeight);
    EXPECT_NEAR (gain (6), 6.0f, 1.0e-4f);
    EXPECT_NEAR (document().getWorkingGains()[6], 6.0f, 1.0e-4f);
}

TEST_F (FrequencyGraph, HoldingStillKeepsTheDraggedValue)
{
    const auto start = node (5);
    press (start);
    dragTo (start.translated (0.0f, -pixelsFor (2.0f)));

    // The 30 ms auto-repeat keeps sending drags at the same place; they must not creep.
    testutils::pumpMessagesFor (150);
    EXPECT_FLOAT_EQ (gain (5), 2.0f);

    release (start.translated (0.0f, -pixelsFor (2.0f)));
    EXPECT_FLOAT_EQ (gain (5), 2.0f);
}

//==============================================================================
TEST_F (FrequencyGraph, ClosingTheWindowDuringAHoldEndsTheBandNoiseAndKeepsTheDrag)
{
    openCurve ("Noise", gainsWith ({ { 5, 2.0f } }));
    click ("playReferenceButton");
    const auto start = node (5);
    press (start);
    dragTo (start.translated (0.0f, -pixelsFor (1.0f)));
    ASSERT_EQ (requestedNoiseMode(), NoiseMode::band);

    // The release never comes: the host closes the window under the held button.
    closeEditor();
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::reference) << "the band noise went on playing without a window";

    openEditor();
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::reference);
    EXPECT_TRUE (editor->isReferencePlaying());
    EXPECT_FLOAT_EQ (gain (5), 3.0f) << "the drag made before the window closed is kept";
}

TEST_F (FrequencyGraph, HoldingANodeWhileTheReferencePlaysSwitchesToThatBandsNoise)
{
    openCurve ("Noise", gainsWith ({ { 5, 2.0f } }));
    click ("playReferenceButton");
    ASSERT_EQ (requestedNoiseMode(), NoiseMode::reference);

    const auto start = node (5);
    press (start);

    EXPECT_EQ (editor->getSelectedBand(), 5);
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::band);
    EXPECT_EQ (processorNoiseBand(), 5);
    EXPECT_FLOAT_EQ (processorNoiseGain (5), 2.0f) << "levelled with the band's current gain";
    EXPECT_TRUE (button ("stopButton").isEnabled());
    EXPECT_FALSE (button ("playReferenceButton").isEnabled());

    dragTo (start.translated (0.0f, -pixelsFor (1.0f)));
    EXPECT_FLOAT_EQ (processorNoiseGain (5), 3.0f) << "the band noise follows the drag at once";
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (5)), 2.0f) << "the equaliser keeps the committed value";

    release (start.translated (0.0f, -pixelsFor (1.0f)));
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::reference);
    EXPECT_TRUE (editor->isReferencePlaying());
    EXPECT_TRUE (button ("stopButton").isEnabled());
}

TEST_F (FrequencyGraph, WithoutTheReferencePressingANodeStartsNoNoise)
{
    press (node (8));
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
    EXPECT_EQ (processorNoiseBand(), 8) << "the band noise still follows the selection";

    release (node (8));
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
}

TEST_F (FrequencyGraph, ReleaseMarksABandCalibratedOnlyWhenTheGestureMovedIt)
{
    auto& stats = document().getStatistics();

    clickNode (3);
    EXPECT_FALSE (stats.bandCalibrated[3]) << "a press without movement";

    // Away and back to the start within one gesture leaves the value where it was.
    const auto start = node (3);
    press (start);
    dragTo (start.translated (0.0f, -40.0f));
    dragTo (start);
    release (start);
    EXPECT_EQ (gain (3), 0.0f);
    EXPECT_FALSE (stats.bandCalibrated[3]);

    dragNode (3, pixelsFor (0.1f));
    EXPECT_FLOAT_EQ (gain (3), 0.1f);
    EXPECT_TRUE (stats.bandCalibrated[3]);
    EXPECT_EQ (stats.getNumCalibratedBands(), 1);
}

TEST_F (FrequencyGraph, RevisitsCountOnlyAfterTheFirstCommit)
{
    openCurve ("Revisit", {});
    auto& stats = document().getStatistics();

    dragNode (6, pixelsFor (1.0f));
    ASSERT_TRUE (stats.bandCalibrated[6]);
    clickNode (6);
    EXPECT_EQ (stats.revisitCount, 0) << "no commit yet";

    click ("commitButton");
    ASSERT_EQ (stats.commitCount, 1);

    dragNode (6, pixelsFor (0.5f));
    EXPECT_EQ (stats.revisitCount, 1);
    EXPECT_NEAR (stats.revisitDeltaSum, 0.5f, 1.0e-5f);

    // Going back to a band and confirming it by ear counts even without a change.
    clickNode (6);
    EXPECT_EQ (stats.revisitCount, 2);
    EXPECT_NEAR (stats.revisitDeltaSum, 1.0f, 1.0e-5f);

    // A band that was not calibrated at the press is no revisit.
    dragNode (2, pixelsFor (1.0f));
    EXPECT_EQ (stats.revisitCount, 2);
    EXPECT_TRUE (stats.bandCalibrated[2]);
}

TEST_F (FrequencyGraph, DoubleClickResetsANodeToZeroAndMarksItCalibrated)
{
    openCurve ("Reset", gainsWith ({ { 4, 2.5f } }));
    click ("commitButton");
    auto& stats = document().getStatistics();

    doubleClick (node (4));

    EXPECT_EQ (gain (4), 0.0f);
    EXPECT_EQ (document().getWorkingGains()[4], 0.0f);
    EXPECT_TRUE (stats.bandCalibrated[4]);
    EXPECT_EQ (stats.revisitCount, 0);
    EXPECT_EQ (editor->getSelectedBand(), 4);
    ASSERT_EQ (history().getUndoStack().size(), 1u);
    EXPECT_FLOAT_EQ (history().getUndoStack().back().gains[4], 2.5f);

    // A band already at 0 dB counts as calibrated by the reset too, with nothing to undo.
    ASSERT_FALSE (stats.bandCalibrated[9]);
    doubleClick (node (9));
    EXPECT_TRUE (stats.bandCalibrated[9]);
    EXPECT_EQ (history().getUndoStack().size(), 1u);
}

//==============================================================================
TEST_F (FrequencyGraph, AltPressInFineTuneAuditionsTheBandUntilRelease)
{
    click ("fineTuneToggle");
    waitForModeLayout();
    ASSERT_TRUE (editor->isFineTuneModeOn());

    const auto start = node (7);
    press (start, juce::ModifierKeys::altModifier);

    EXPECT_TRUE (control().auditionActive.load());
    EXPECT_EQ (control().auditionBand.load(), 7);
    EXPECT_EQ (graph().getAuditionedBand(), 7);
    EXPECT_EQ (editor->getSelectedBand(), 7);
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);

    dragTo (start.translated (0.0f, -pixelsFor (1.0f)));
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (7)), 1.0f);

    release (start.translated (0.0f, -pixelsFor (1.0f)));
    EXPECT_FALSE (control().auditionActive.load());
    EXPECT_EQ (graph().getAuditionedBand(), -1);

    // Ctrl+Alt as well, as the help text offers.
    press (node (8), juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (control().auditionActive.load());
    EXPECT_EQ (control().auditionBand.load(), 8);
    release (node (8));
    EXPECT_FALSE (control().auditionActive.load());
}

TEST_F (FrequencyGraph, ClosingTheWindowDuringAnAuditionEndsIt)
{
    click ("fineTuneToggle");
    waitForModeLayout();

    press (node (7), juce::ModifierKeys::altModifier);
    ASSERT_TRUE (control().auditionActive.load());

    // The release that would end the audition never comes once the window is gone.
    closeEditor();
    EXPECT_FALSE (control().auditionActive.load());
}

TEST_F (FrequencyGraph, PlainDragInFineTuneEditsTheBandParameterWithoutAudition)
{
    click ("fineTuneToggle");
    waitForModeLayout();

    const auto start = node (12);
    press (start);
    dragTo (start.translated (0.0f, -pixelsFor (2.0f)));

    EXPECT_FALSE (control().auditionActive.load());
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (12)), 2.0f) << "written during the drag, not at release";

    release (start.translated (0.0f, -pixelsFor (2.0f)));
    EXPECT_FALSE (control().auditionActive.load());
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (12)), 2.0f);
}

TEST_F (FrequencyGraph, AltPressOutsideFineTuneIsAnOrdinaryPress)
{
    press (node (7), juce::ModifierKeys::altModifier);
    EXPECT_FALSE (control().auditionActive.load());
    EXPECT_EQ (graph().getAuditionedBand(), -1);
    EXPECT_EQ (graph().getDraggedBand(), 7);
    release (node (7));
}

//==============================================================================
TEST_F (FrequencyGraph, HoverTooltipsNameTheBandAndItsGain)
{
    openCurve ("Hover", gainsWith ({ { 15, 2.0f }, { 3, -1.5f } }));
    auto& g = graph();
    ASSERT_EQ (g.getTooltip(), FrequencyGraphComponent::defaultTooltip);

    moveTo (node (15));
    EXPECT_EQ (g.getHoveredBand(), 15);
    EXPECT_EQ (g.getTooltip(), "1809 Hz\n+2.0 dB");

    moveTo (node (3));
    EXPECT_EQ (g.getTooltip(), "49 Hz\n-1.5 dB");

    moveTo (node (3).translated (0.0f, 60.0f));
    EXPECT_EQ (g.getHoveredBand(), -1);
    EXPECT_EQ (g.getTooltip(), FrequencyGraphComponent::defaultTooltip);

    // With node tooltips off the graph shows none at all, not even its help.
    setPreference ("prefShowNodeTooltips", false);
    moveTo (node (15));
    EXPECT_EQ (g.getHoveredBand(), 15);
    EXPECT_EQ (g.getTooltip(), "");
    moveTo (node (15).translated (0.0f, 30.0f));
    EXPECT_EQ (g.getTooltip(), "");
}

TEST_F (FrequencyGraph, HelpOnlyOverEmptyPlotAreaAwayFromNodes)
{
    auto& g = graph();
    const auto between = (node (10) + node (11)) / 2.0f;

    struct Case
    {
        const char* where;
        juce::Point<float> position;
        bool help;
    };

    const auto plot = editor->getLocalArea (&g, g.getPlotArea());

    for (const auto& c : { Case { "between two nodes", between, false },
                           Case { "just beside a node", node (6).translated (GraphGeometry::kHitRadius + 4.0f, 0.0f), false },
                           Case { "empty plot above the curve", between.translated (0.0f, -70.0f), true },
                           Case { "empty plot below the curve", between.translated (0.0f, 70.0f), true },
                           Case { "the label gutter", { plot.getX() - 10.0f, between.y - 70.0f }, false } })
    {
        SCOPED_TRACE (c.where);
        moveTo (c.position);
        EXPECT_EQ (g.getHoveredBand(), -1);
        EXPECT_EQ (g.getTooltip(), c.help ? juce::String (FrequencyGraphComponent::defaultTooltip) : juce::String());
    }
}

TEST_F (FrequencyGraph, TheNodeTooltipFollowsTheValueDuringADrag)
{
    auto& g = graph();
    const auto start = node (15);

    press (start);
    EXPECT_EQ (g.getTooltip(), "1809 Hz\n+0.0 dB");

    dragTo (start.translated (0.0f, -pixelsFor (6.0f)));
    ASSERT_FLOAT_EQ (gain (15), 6.0f);
    EXPECT_EQ (g.getTooltip(), "1809 Hz\n+6.0 dB");

    dragTo (start.translated (0.0f, pixelsFor (2.5f)));
    EXPECT_EQ (g.getTooltip(), "1809 Hz\n-2.5 dB");

    release (start.translated (0.0f, pixelsFor (2.5f)));
    EXPECT_EQ (g.getTooltip(), "1809 Hz\n-2.5 dB");

    // A double-click reset is followed as well.
    moveTo (node (15));
    doubleClick (node (15));
    EXPECT_EQ (g.getTooltip(), "1809 Hz\n+0.0 dB");
}

TEST_F (FrequencyGraph, TheSelectedNodesHaloNeverHidesAnAxisLabel)
{
    // Band 0 sits at the left edge of the plot at 0 dB, right beside the "0 dB" label, and is
    // selected when the window opens. Its label must read the same as with the halo elsewhere.
    auto& g = graph();
    const auto plot = g.getPlotArea();
    const auto labelBox = GraphGeometry::gainLabelBox ((float) juce::roundToInt (GraphGeometry::zeroLineY (plot)), plot).toNearestInt();

    editor->selectBand (12);
    const auto reference = g.createComponentSnapshot (g.getLocalBounds(), true, 1.0f);
    editor->selectBand (0);
    const auto withHalo = g.createComponentSnapshot (g.getLocalBounds(), true, 1.0f);

    // Glyph pixels of the label, as drawn with no halo near it.
    int glyphPixels = 0;
    int damaged = 0;

    for (int y = labelBox.getY(); y < labelBox.getBottom(); ++y)
    {
        for (int x = labelBox.getX(); x < labelBox.getRight(); ++x)
        {
            const auto expected = reference.getPixelAt (x, y);

            if (expected.getPerceivedBrightness() < Palette::panel.getPerceivedBrightness() + 0.25f)
                continue;

            ++glyphPixels;

            if (! isCloseTo (withHalo.getPixelAt (x, y), expected, 40))
                ++damaged;
        }
    }

    ASSERT_GT (glyphPixels, 15) << "the label was found";
    EXPECT_EQ (damaged, 0) << "of " << glyphPixels << " glyph pixels of the 0 dB label";
}

TEST_F (FrequencyGraph, LeavingTheGraphClearsTheHover)
{
    moveTo (node (10));
    ASSERT_EQ (graph().getHoveredBand(), 10);

    moveTo ({ 5.0f, 5.0f }); // the header, outside the graph
    EXPECT_EQ (graph().getHoveredBand(), -1);
}

//==============================================================================
TEST_F (FrequencyGraph, UndoAndRedoThroughTheShortcuts)
{
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

    dragNode (3, pixelsFor (2.0f));
    dragNode (3, pixelsFor (1.0f));
    ASSERT_FLOAT_EQ (gain (3), 3.0f);
    ASSERT_EQ (history().getUndoStack().size(), 2u);

    EXPECT_TRUE (key (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FLOAT_EQ (gain (3), 2.0f);
    EXPECT_TRUE (key (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FLOAT_EQ (gain (3), 0.0f);
    EXPECT_FLOAT_EQ (document().getWorkingGains()[3], 0.0f);
    EXPECT_FLOAT_EQ (processorNoiseGain (3), 0.0f);

    EXPECT_TRUE (key (juce::KeyPress ('y', ctrl, 0)));
    EXPECT_FLOAT_EQ (gain (3), 2.0f) << "the state after the first drag";
    EXPECT_TRUE (key (juce::KeyPress ('z', ctrlShift, 0)));
    EXPECT_FLOAT_EQ (gain (3), 3.0f);
    EXPECT_FALSE (history().canRedo());

    key (juce::KeyPress ('z', ctrl, 0));
    ASSERT_TRUE (history().canRedo());
    dragNode (10, pixelsFor (1.0f));
    EXPECT_FALSE (history().canRedo()) << "a new edit empties the redo history";
    EXPECT_EQ (history().getUndoStack().size(), 2u);

    // Undo and redo leave the calibration statistics and the band parameters alone.
    EXPECT_TRUE (document().getStatistics().bandCalibrated[3]);
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (3)), 0.0f);
}

TEST_F (FrequencyGraph, UndoBringsBackTheSelectedBandOfTheSnapshot)
{
    openCurve ("Select", {});

    clickNode (3);
    ASSERT_EQ (editor->getSelectedBand(), 3);
    EXPECT_FALSE (history().canUndo()) << "selecting a band is no edit";

    // A master gain drag while band 3 is selected, then a drag of band 12.
    auto& master = editor->getMasterGainSlider();
    const auto track = master.getBounds().toFloat();
    press ({ track.getX() + 30.0f, track.getCentreY() });
    dragTo ({ track.getX() + 130.0f, track.getCentreY() });
    release ({ track.getX() + 130.0f, track.getCentreY() });
    const auto draggedMaster = master.getValue();
    ASSERT_NE (draggedMaster, 0.75);
    ASSERT_EQ (history().getUndoStack().size(), 1u);

    dragNode (12, pixelsFor (1.5f));
    ASSERT_EQ (editor->getSelectedBand(), 12);

    editor->undoEdit();
    EXPECT_EQ (gain (12), 0.0f);
    EXPECT_NEAR (master.getValue(), draggedMaster, 1.0e-6);
    EXPECT_EQ (editor->getSelectedBand(), 12);

    editor->undoEdit();
    EXPECT_NEAR (master.getValue(), 0.75, 1.0e-6);
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::masterGain), 0.75f);
    EXPECT_EQ (editor->getSelectedBand(), 3) << "the band selected when the master drag began, not band 12";
    EXPECT_FALSE (document().hasUnsavedChanges()) << "back to the saved curve";

    editor->undoEdit(); // empty: nothing happens
    EXPECT_EQ (editor->getSelectedBand(), 3);
    EXPECT_EQ (history().getRedoStack().size(), 2u);

    editor->redoEdit();
    EXPECT_NEAR (master.getValue(), draggedMaster, 1.0e-6);
    EXPECT_TRUE (document().hasUnsavedChanges());
}

//==============================================================================
TEST_F (FrequencyGraph, SmoothnessWarningIsANoticeInTheWindowAfterAnEditFromSevenDecibels)
{
    struct Case
    {
        bool warn;
        float step;
        bool expectWarning;
    };

    const auto& notice = editor->getSmoothnessNotice();

    for (const auto& c : { Case { true, 7.0f, true }, Case { true, 6.9f, false }, Case { false, 7.0f, false }, Case { false, 12.0f, false } })
    {
        SCOPED_TRACE ("warn " + std::to_string (c.warn) + " step " + std::to_string (c.step));
        setPreference ("prefCurveSmoothnessWarn", c.warn);
        editor->getDocument().setBandValue (4, 0.0);

        dragNode (4, pixelsFor (c.step));
        ASSERT_FLOAT_EQ (gain (4), c.step);

        EXPECT_EQ (notice.isVisible(), c.expectWarning);
        EXPECT_EQ (frontAlertWindow(), nullptr) << "nothing modal over the graph";

        if (c.expectWarning)
        {
            // Bands 4 and 5 (1-based) tie with 5 and 6; the lower pair is named.
            EXPECT_EQ (notice.getTitle(), "Curve Smoothness Warning");
            EXPECT_EQ (notice.getMessage(),
                       "Large adjacent corrections may reduce translation.\n"
                       "Max adjacent difference: 7.0 dB (between bands 4 and 5).");

            // Over the graph, whole, and never in the way of a click.
            const auto& graphBounds = graph().getBounds();
            EXPECT_TRUE (graphBounds.contains (notice.getBounds()));
            EXPECT_GE (notice.getHeight(), notice.getPreferredHeight (notice.getWidth()));
            bool takesClicks = true, childrenTakeClicks = true;
            notice.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
            EXPECT_FALSE (takesClicks);
        }
    }
}

TEST_F (FrequencyGraph, SmoothnessNoticeOnlyAfterAChangeAndNeverInTheWayOfADoubleClick)
{
    setPreference ("prefCurveSmoothnessWarn", true);
    const auto& notice = editor->getSmoothnessNotice();

    dragNode (4, pixelsFor (8.0f));
    ASSERT_TRUE (notice.isVisible());

    // The notice goes by itself after a few seconds.
    EXPECT_TRUE (testutils::pumpMessagesUntil ([&notice] { return ! notice.isVisible(); },
                                               (ZadaruzorOvovadidedAudioProcessorEditor::smoothnessNoticeSeconds + 5) * 1000));

    // A press that changed nothing is not an edit: no history entry and no warning.
    clickNode (9);
    EXPECT_FALSE (notice.isVisible());
    EXPECT_EQ (history().getUndoStack().size(), 1u);

    // A double-click on a node of the jagged curve resets it: the first click brings up no
    // box to swallow the second.
    clickNode (4);
    ASSERT_FALSE (notice.isVisible());
    doubleClick (node (4));
    EXPECT_FLOAT_EQ (gain (4), 0.0f);
    EXPECT_EQ (frontAlertWindow(), nullptr);

    // Right after an edit that warns, a double-click on a node under the notice still lands.
    dragNode (4, pixelsFor (8.0f));
    ASSERT_TRUE (notice.isVisible());
    doubleClick (node (4));
    EXPECT_FLOAT_EQ (gain (4), 0.0f);

    dragNode (10, pixelsFor (1.0f));
    EXPECT_FALSE (notice.isVisible()) << "a smooth curve takes the notice away";

    // Undo and redo are not gestures.
    dragNode (4, pixelsFor (8.0f));
    editor->undoEdit();
    editor->redoEdit();
    editor->undoEdit();
    EXPECT_EQ (frontAlertWindow(), nullptr);
}

//==============================================================================
TEST_F (FrequencyGraph, PaintsFillsCurveAndTheSelectedNodeInTheirColours)
{
    openCurve ("Colours", gainsWith ({ { 9, 6.0f }, { 17, -6.0f } }));
    editor->selectBand (9);

    auto& g = graph();
    const auto plot = g.getPlotArea();
    const auto zeroY = GraphGeometry::zeroLineY (plot);
    const auto boost = g.getNodePosition (9);
    const auto cut = g.getNodePosition (17);

    const auto pixel = [] (const juce::Image& image, float x, float y) { return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)); };
    const auto boostFill = Palette::panel.interpolatedWith (Palette::accentGreen, 0.1f);
    const auto cutFill = Palette::panel.interpolatedWith (juce::Colour (0xffff4d4d), 0.1f);

    auto image = g.createComponentSnapshot (g.getLocalBounds(), true, 1.0f);

    EXPECT_TRUE (isCloseTo (pixel (image, boost.x, boost.y), Palette::accentAmber)) << describe (pixel (image, boost.x, boost.y));
    const auto halo = pixel (image, boost.x, boost.y - 10.0f);
    EXPECT_TRUE (isCloseTo (halo, Palette::panel.interpolatedWith (Palette::accentCyan, 0.26f))) << describe (halo);
    EXPECT_TRUE (isCloseTo (pixel (image, cut.x, cut.y), Palette::accentCyan)) << "an unselected node";

    // Between the curve and the zero line, off the guide line under the selected node.
    const auto above = pixel (image, boost.x + 4.0f, zeroY - 15.0f);
    const auto below = pixel (image, cut.x, zeroY + 15.0f);
    EXPECT_TRUE (isCloseTo (above, boostFill)) << describe (above);
    EXPECT_TRUE (isCloseTo (below, cutFill)) << describe (below);
    EXPECT_TRUE (isCloseTo (pixel (image, boost.x + 4.0f, zeroY + 15.0f), Palette::panel)) << "no fill beyond the curve";

    // The +9 dB grid line, away from labels and the curve, brightens with high contrast.
    const auto gridY = (float) juce::roundToInt (GraphGeometry::gainToY (9.0f, 12.0f, plot));
    const auto gridX = (float) juce::roundToInt (GraphGeometry::frequencyToX (700.0, plot));
    EXPECT_TRUE (isCloseTo (pixel (image, gridX, gridY), Palette::panel.interpolatedWith (Palette::outline, 0.8f)));

    setPreference ("prefShowCurveAreaFills", false);
    setPreference ("prefHighContrast", true);
    image = g.createComponentSnapshot (g.getLocalBounds(), true, 1.0f);

    EXPECT_TRUE (isCloseTo (pixel (image, boost.x + 4.0f, zeroY - 15.0f), Palette::panel));
    EXPECT_TRUE (isCloseTo (pixel (image, cut.x, zeroY + 15.0f), Palette::panel));
    EXPECT_TRUE (isCloseTo (pixel (image, gridX, gridY), Palette::panel.interpolatedWith (Palette::outline.brighter (0.45f), 0.8f)))
        << describe (pixel (image, gridX, gridY));
}

TEST_F (FrequencyGraph, DrawsTheResponseTheEqualiserAppliesUnderTheNodes)
{
    // Band 9's committed value is +4.5 dB (off every grid line); the user then drags it to
    // -4.5 dB without committing. The equaliser still applies +4.5, and the line says so.
    openCurve ("Applied", gainsWith ({ { 9, 4.5f } }));
    auto& g = graph();
    g.refreshAppliedResponse();

    const auto plot = g.getPlotArea();
    const auto x = g.getNodePosition (9).x;
    const auto appliedY = GraphGeometry::gainToY (4.5f, 12.0f, plot);
    const auto lineColour = Palette::panel.interpolatedWith (Palette::text, 0.6f);

    // The brightest pixel within a pixel of where the line should be: antialiasing spreads a
    // 1.2 px line over two rows.
    const auto brightestNear = [&] (const juce::Image& image, float px, float py) {
        juce::Colour brightest = image.getPixelAt (juce::roundToInt (px), juce::roundToInt (py) - 1);

        for (int dy = 0; dy <= 1; ++dy)
        {
            const auto c = image.getPixelAt (juce::roundToInt (px), juce::roundToInt (py) + dy);

            if (c.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = c;
        }

        return brightest;
    };

    editor->getDocument().setBandValue (9, -4.5f);
    testutils::pumpPendingMessages();
    ASSERT_FLOAT_EQ (harness.get (ParameterIds::band (9)), 4.5f) << "an uncommitted calibration edit is not applied";

    auto image = g.createComponentSnapshot (g.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (isCloseTo (brightestNear (image, x, appliedY), lineColour, 40)) << describe (brightestNear (image, x, appliedY));

    // The solved response passes through the applied value at the centre.
    const auto& response = g.getAppliedResponse();
    int nearest = 0;

    for (int point = 1; point < AppliedResponseCurve::kNumPoints; ++point)
        if (std::abs (std::log (AppliedResponseCurve::frequencyAt (point) / bandCentreFrequency (9)))
            < std::abs (std::log (AppliedResponseCurve::frequencyAt (nearest) / bandCentreFrequency (9))))
            nearest = point;

    EXPECT_NEAR (response.responseDbAt (nearest), 4.5f, 0.2f);

    // Once the host (or a commit) applies the new value, the line follows at the next tick.
    harness.set (ParameterIds::band (9), -4.5f);
    testutils::pumpMessagesUntil ([&] { return g.getAppliedResponse().responseDbAt (nearest) < 0.0f; }, 2000);
    image = g.createComponentSnapshot (g.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (isCloseTo (brightestNear (image, x, appliedY), Palette::panel, 12)) << describe (brightestNear (image, x, appliedY));
}

TEST_F (FrequencyGraph, WithFlatOnTheResponseLineShowsWhatIsHeard)
{
    setPreference ("prefEnableFineTuneAB", true);
    click ("fineTuneToggle");
    ASSERT_TRUE (editor->isFineTuneModeOn());
    editor->getDocument().setBandValue (9, 6.0);
    ASSERT_FLOAT_EQ (harness.get (ParameterIds::band (9)), 6.0f) << "fine-tune mode plays the curve on screen";

    auto& g = graph();
    int nearest = 0;

    for (int point = 1; point < AppliedResponseCurve::kNumPoints; ++point)
        if (std::abs (std::log (AppliedResponseCurve::frequencyAt (point) / bandCentreFrequency (9)))
            < std::abs (std::log (AppliedResponseCurve::frequencyAt (nearest) / bandCentreFrequency (9))))
            nearest = point;

    struct Step
    {
        const char* clicked;
        float heardDb;
    };

    for (const auto& step : { Step { "flatButton", 0.0f }, Step { "currentButton", 6.0f }, Step { "flatButton", 0.0f } })
    {
        click (step.clicked);
        testutils::pumpMessagesUntil ([&] { return std::abs (g.getAppliedResponse().responseDbAt (nearest) - step.heardDb) < 0.2f; }, 2000);
        EXPECT_NEAR (g.getAppliedResponse().responseDbAt (nearest), step.heardDb, 0.2f) << step.clicked;
    }

    // Leaving fine-tune mode returns to the corrected sound, and the line to the curve.
    click ("fineTuneToggle");
    testutils::pumpMessagesUntil ([&] { return g.getAppliedResponse().responseDbAt (nearest) > 5.8f; }, 2000);
    EXPECT_NEAR (g.getAppliedResponse().responseDbAt (nearest), 6.0f, 0.2f);
}
