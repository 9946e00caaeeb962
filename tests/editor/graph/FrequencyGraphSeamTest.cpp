/*
 * Checks the graph by calling its mouse handlers directly with hand-built events, then reading the
 * document, the session and the fake's recorded calls. `press`, `dragTo` and `release` share a
 * clock and the press position, so a gesture has to start with `press`. Held keys travel through
 * JUCE's global modifier state, which both `release` and the fixture's destructor clear.
 */
#include "editor/graph/FakeBandEditing.h"
#include "editor/graph/FrequencyGraphComponent.h"
#include "engine/NoiseMode.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

// The graph over a fake of what it needs of the window (BandEditing), with no window, over a
// real curve document and calibration session: its geometry, its presses and drags, what a
// press plays and what a release records. FrequencyGraphTest drives the same graph inside the
// real window, for the wiring.

namespace
{
class FrequencyGraphSeam : public ::testing::Test
{
protected:
    // Leaves a plot 684 by 266 pixels after the margins. At the +-12 dB range, 1 dB is then 266 /
    // 24, or about 11.1 pixels, and neighbouring nodes are about 29.7 pixels apart.
    FrequencyGraphSeam() { graph.setBounds (0, 0, 760, 320); }

    // The modifiers are static in JUCE, so keys left held by a test that ends between press and
    // release would leak into the next one.
    ~FrequencyGraphSeam() override { juce::ModifierKeys::currentModifiers = {}; }

    // Positions are in the graph's own coordinates, as it is both the target and the originator.
    // An event back at the press position is reported as not dragged, even after a move away.
    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys buttons, int clicks = 1)
    {
        const auto now = juce::Time (clockMs);
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 buttons,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &graph,
                 &graph,
                 now,
                 pressedAt,
                 now,
                 clicks,
                 position != pressedAt };
    }

    void press (juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        clockMs += 10;
        // Set before the event is built, because `event` reads it as the mouse-down position.
        pressedAt = position;
        // Kept for the whole gesture: `dragTo` takes the held keys from here and adds the left
        // button.
        juce::ModifierKeys::currentModifiers = keys;
        graph.mouseDown (event (position, keys.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }

    void dragTo (juce::Point<float> position)
    {
        clockMs += 10;
        graph.mouseDrag (event (position, juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }

    void release (juce::Point<float> position)
    {
        clockMs += 10;
        graph.mouseUp (event (position, {}));
        // Cleared only after `mouseUp`, so the handler can still see the keys held during the
        // gesture.
        juce::ModifierKeys::currentModifiers = {};
    }

    void dragNode (int band, float pixelsUp)
    {
        // Read once before the press, because the node itself moves as its value changes. Upwards
        // is a negative y offset.
        const auto start = graph.getNodePosition (band);
        press (start);
        dragTo (start.translated (0.0f, -pixelsUp));
        release (start.translated (0.0f, -pixelsUp));
    }

    /** Pixels a drag must travel for `gainDb` at the Normal sensitivity and range `rangeDb`. */
    float pixelsFor (float gainDb, float rangeDb = 12.0f) { return gainDb * graph.getPlotArea().getHeight() / (2.0f * rangeDb); }

    // The order of these members matters: the graph is built from the harness and the fake, so it
    // comes after both and is destroyed before them.
    testutils::ProcessorHarness harness;
    testutils::FakeBandEditing bands;
    FrequencyGraphComponent graph { bands.document, bands, bands.session, *harness };
    juce::int64 clockMs = 1000000;
    juce::Point<float> pressedAt;
};
} // namespace

TEST_F (FrequencyGraphSeam, NodesSitOnTheDocumentsValuesAcrossThePlot)
{
    const auto plot = graph.getPlotArea();
    EXPECT_EQ (plot.getX(), 50.0f);
    EXPECT_EQ (plot.getRight(), (float) graph.getWidth() - 26.0f);
    EXPECT_EQ (plot.getY(), 18.0f);
    EXPECT_EQ (plot.getBottom(), (float) graph.getHeight() - 36.0f);

    // The top of the plot is +12 dB with the default preferences, while band 0, left at 0 dB, sits
    // on the centre line.
    bands.document.setBandValue (23, 12.0f);
    EXPECT_FLOAT_EQ (graph.getNodePosition (0).x, plot.getX());
    EXPECT_FLOAT_EQ (graph.getNodePosition (0).y, plot.getCentreY());
    EXPECT_NEAR (graph.getNodePosition (23).x, plot.getRight(), 1.0e-3f);
    EXPECT_FLOAT_EQ (graph.getNodePosition (23).y, plot.getY());

    // The vertical range follows the correction limit: at +-3 dB a +3 dB node is at the top.
    bands.preferences.prefMaxRecommendedCorrection = 0;
    bands.document.setBandValue (4, 3.0f);
    EXPECT_FLOAT_EQ (graph.getNodePosition (4).y, plot.getY());
}

TEST_F (FrequencyGraphSeam, APressAwayFromEveryNodeEditsNothing)
{
    // With the reference playing and band 2 selected, a press that wrongly took a node would show
    // in both the noise mode and the selection.
    bands.session.playReference();
    bands.selectBand (2);
    // With all bands at 0 dB the nodes lie at y = 151, and this point is at y = 23, far from each
    // of them.
    const juce::Point<float> empty (graph.getPlotArea().getCentreX(), graph.getPlotArea().getY() + 5.0f);

    press (empty);
    EXPECT_EQ (graph.getDraggedBand(), -1);
    EXPECT_EQ (bands.selected, 2);
    EXPECT_EQ (bands.noiseMode, NoiseMode::reference);
    EXPECT_EQ (bands.gesturesBegun, 0);

    // Had a node been taken, 40 pixels would have changed its value by about 3.6 dB.
    dragTo (empty.translated (0.0f, 40.0f));
    release (empty.translated (0.0f, 40.0f));

    for (int band = 0; band < kNumBands; ++band)
        EXPECT_EQ (bands.document.getBandValue (band), 0.0f) << band;

    EXPECT_EQ (bands.gesturesEnded, 0);
}

TEST_F (FrequencyGraphSeam, ADragIsOneGestureScaledBySensitivityAndHeldAtTheCorrectionLimit)
{
    // At +-6 dB the plot shows 12 dB; Low sensitivity is 0.65 times that per plot height.
    bands.preferences.prefMaxRecommendedCorrection = 1;
    bands.preferences.prefCalibrationSensitivity = 0;
    const auto plotHeight = graph.getPlotArea().getHeight();

    const auto start = graph.getNodePosition (6);
    press (start);
    EXPECT_EQ (bands.selected, 6);

    // Five moves of a tenth of the height add up to half the plot: 0.5 * 12 * 0.65 = 3.9 dB, the
    // same as a single move would give.
    for (int step = 1; step <= 5; ++step)
        dragTo (start.translated (0.0f, -0.1f * (float) step * plotHeight));

    release (start.translated (0.0f, -0.5f * plotHeight));
    EXPECT_NEAR (bands.document.getBandValue (6), 3.9f, 1.0e-4f);
    EXPECT_EQ (bands.gesturesBegun, 1) << "however many moves, one undo step";
    EXPECT_EQ (bands.gesturesEnded, 1);
    EXPECT_GT (bands.displayChanges, 0) << "a gesture's end repaints what shows the curve";

    // Two plot heights ask for another 15.6 dB on top of 3.9, so the result is the 6 dB limit and
    // not the distance dragged.
    dragNode (6, 2.0f * plotHeight);
    EXPECT_NEAR (bands.document.getBandValue (6), 6.0f, 1.0e-4f);
    EXPECT_EQ (bands.gesturesBegun, 2);
}

TEST_F (FrequencyGraphSeam, HoldingANodeOverTheReferencePlaysItsBandLevelledWithTheDrag)
{
    bands.document.setBandValue (5, 2.0f);
    bands.session.playReference();

    // Taken after the value is set, since at 2 dB the node is about 22 pixels above the zero line.
    const auto start = graph.getNodePosition (5);
    press (start);
    EXPECT_EQ (bands.selected, 5);
    EXPECT_EQ (bands.noiseMode, NoiseMode::band);
    EXPECT_EQ (bands.noiseBand, 5);
    EXPECT_FLOAT_EQ (bands.noiseGains[5], 2.0f);
    EXPECT_GT (bands.noiseModeChanges, 0) << "the transport hears of the switch";

    dragTo (start.translated (0.0f, -pixelsFor (1.0f)));
    EXPECT_FLOAT_EQ (bands.noiseGains[5], 3.0f) << "the band noise follows the drag at once";
    // It is 0 and not 2 because the `setBandValue` above wrote no parameter either.
    EXPECT_FLOAT_EQ (bands.parameters[5], 0.0f) << "outside fine-tune mode the equaliser keeps the committed value";

    release (start.translated (0.0f, -pixelsFor (1.0f)));
    EXPECT_EQ (bands.noiseMode, NoiseMode::reference);
    EXPECT_TRUE (bands.isReferencePlaying());

    // Without the reference a press plays nothing.
    bands.session.stop();
    press (graph.getNodePosition (8));
    EXPECT_EQ (bands.noiseMode, NoiseMode::off);
    release (graph.getNodePosition (8));
}

TEST_F (FrequencyGraphSeam, AReleaseMarksTheBandCalibratedOnlyWhenTheGestureMovedIt)
{
    const auto start = graph.getNodePosition (3);
    press (start);
    release (start);
    EXPECT_FALSE (bands.document.getStatistics().bandCalibrated[3]) << "a press without movement";

    // `start` still fits, as the press before left the value at 0 dB.
    press (start);
    dragTo (start.translated (0.0f, -40.0f));
    dragTo (start);
    release (start);
    // Compared exactly: the way back must leave no rounding remainder that could pass for an edit.
    EXPECT_EQ (bands.document.getBandValue (3), 0.0f);
    EXPECT_FALSE (bands.document.getStatistics().bandCalibrated[3]) << "away and back is no change";

    // About 1.1 pixels, to show that even a small change earns the mark.
    dragNode (3, pixelsFor (0.1f));
    EXPECT_FLOAT_EQ (bands.document.getBandValue (3), 0.1f);
    EXPECT_TRUE (bands.document.getStatistics().bandCalibrated[3]);
    // The earlier gestures changed no marks, and this one changes them once however many
    // notifications it causes.
    EXPECT_EQ (bands.calibrationChanges, 1);
}

TEST_F (FrequencyGraphSeam, AltPressInFineTuneAuditionsTheBandUntilRelease)
{
    // Set before the press, because the mode decides whether Alt starts an audition.
    bands.fineTune = true;
    const auto start = graph.getNodePosition (9);

    press (start, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_EQ (bands.auditions, std::vector<int> ({ 9 }));
    EXPECT_EQ (graph.getAuditionedBand(), 9);
    EXPECT_TRUE (bands.auditionActive);

    release (start);
    EXPECT_EQ (graph.getAuditionedBand(), -1);
    EXPECT_FALSE (bands.auditionActive);

    // Outside fine-tune mode the same press is an ordinary one.
    bands.fineTune = false;
    press (start, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    release (start);
    // The list still holds only the 9 from the first press, so the second asked for no audition.
    EXPECT_EQ (bands.auditions.size(), 1u);
}

TEST_F (FrequencyGraphSeam, DoubleClickResetsTheNodeToZeroAsOneCalibratedEdit)
{
    // A value other than 0, so the reset is a real change to the curve.
    bands.document.setBandValue (4, 3.0f);
    const auto at = graph.getNodePosition (4);

    // Handed over without a press before it, so the gesture counted below is the one the reset
    // opens and closes itself.
    graph.mouseDoubleClick (event (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));

    EXPECT_EQ (bands.document.getBandValue (4), 0.0f);
    EXPECT_TRUE (bands.document.getStatistics().bandCalibrated[4]);
    EXPECT_EQ (bands.selected, 4);
    EXPECT_EQ (bands.gesturesBegun, 1);
    EXPECT_EQ (bands.gesturesEnded, 1);
}
