/*
 * Checks the arithmetic that ties gains and frequencies to points on the graph. The plot rectangle
 * from plotArea feeds nodePosition, frequencyToX and hitTest, so a change to its margins also
 * shifts the inputs of the node and hit cases. Dragging is checked apart from any rectangle,
 * through the plot height alone, and the grid cases need only a gain range or nothing.
 */
#include "editor/graph/GraphGeometry.h"

#include <gtest/gtest.h>

using namespace GraphGeometry;

TEST (GraphGeometry, PlotAreaOfLargeAndTinyComponents)
{
    const auto large = plotArea ({ 10.0f, 20.0f, 700.0f, 300.0f });
    EXPECT_EQ (large.getX(), 10.0f + 50.0f);
    EXPECT_EQ (large.getRight(), 10.0f + 700.0f - 26.0f);
    EXPECT_EQ (large.getY(), 20.0f + 18.0f);
    EXPECT_EQ (large.getBottom(), 20.0f + 300.0f - 36.0f);

    // The full margins take 76 pixels across and 54 down, which would leave this 40 x 30 component
    // a width of -36 and a height of -24. The margins therefore have to shrink: the left one is 24
    // here instead of 50.
    const auto tiny = plotArea ({ 0.0f, 0.0f, 40.0f, 30.0f });
    EXPECT_GE (tiny.getWidth(), 0.0f);
    EXPECT_GE (tiny.getHeight(), 0.0f);
    EXPECT_EQ (tiny.getX(), 16.0f + 8.0f);
}

TEST (GraphGeometry, NodesSpanTheLogAxisAndTheGainRange)
{
    // The plot runs from x 50 to 974 and from y 18 to 364. Zero gain sits at the centre, y 191,
    // and plus or minus the displayed range at the top and bottom edges.
    const auto plot = plotArea ({ 0.0f, 0.0f, 1000.0f, 400.0f });

    EXPECT_FLOAT_EQ (nodePosition (0, 0.0f, 12.0f, plot).x, plot.getX());
    EXPECT_NEAR (nodePosition (23, 0.0f, 12.0f, plot).x, plot.getRight(), 1.0e-3f);
    EXPECT_FLOAT_EQ (nodePosition (5, 0.0f, 12.0f, plot).y, plot.getCentreY());
    EXPECT_FLOAT_EQ (nodePosition (5, 12.0f, 12.0f, plot).y, plot.getY());
    EXPECT_FLOAT_EQ (nodePosition (5, -3.0f, 3.0f, plot).y, plot.getBottom());
    // The axis covers three decades from 20 Hz, so 1000 Hz lies log10 (1000 / 20) / 3 = 0.566 of
    // the way along: 50 + 924 x 0.566, about 573.
    EXPECT_NEAR (frequencyToX (1000.0, plot), plot.getX() + plot.getWidth() * (float) (std::log10 (50.0) / 3.0), 1.0e-3f);
    EXPECT_EQ (frequencyToX (5.0, plot), plot.getX()); // clamped to 20 Hz
}

TEST (GraphGeometry, HitTestPicksTheLowestBandWithinTheRadius)
{
    BandGains gains {};

    // Wide: node 7 alone.
    const auto wide = plotArea ({ 0.0f, 0.0f, 1000.0f, 400.0f });
    const auto node7 = nodePosition (7, 0.0f, 12.0f, wide);
    // The offset (3, 4) is 5 pixels from the node and hits, while 8.2 pixels straight down misses.
    EXPECT_EQ (hitTest (node7 + juce::Point<float> (3.0f, 4.0f), gains, 12.0f, wide), 7);
    EXPECT_EQ (hitTest (node7 + juce::Point<float> (0.0f, 8.2f), gains, 12.0f, wide), -1);
    EXPECT_EQ (hitTest ({ 500.0f, 50.0f }, gains, 12.0f, wide), -1); // away from every node

    // Narrow: nodes 6 pixels apart, so a press on a node also hits its lower neighbour (and only
    // that one), and the lower band wins.
    const auto narrow = plotArea ({ 0.0f, 0.0f, 214.0f, 200.0f });
    // The width is 214 - 76 = 138 pixels, shared by 23 gaps between 24 nodes.
    ASSERT_FLOAT_EQ (narrow.getWidth() / 23.0f, 6.0f);
    const auto a = nodePosition (10, 0.0f, 12.0f, narrow);
    const auto b = nodePosition (11, 0.0f, 12.0f, narrow);
    ASSERT_LT (a.getDistanceFrom (b), kHitRadius);
    EXPECT_EQ (hitTest (b, gains, 12.0f, narrow), 10);
}

TEST (GraphGeometry, DragScalesWithRangeAndSensitivity)
{
    struct Case
    {
        float range;
        CalibrationSensitivity sensitivity;
        float pixelsUp; // as a fraction of the plot height
        float expectedGain;
    };

    const Case cases[] = {
        { 12.0f, CalibrationSensitivity::low, 0.5f, 7.8f },     // Low over half the plot: 12 x 0.65
        { 12.0f, CalibrationSensitivity::normal, 1.0f, 24.0f }, // Normal over the full plot: the full displayed range
        { 12.0f, CalibrationSensitivity::high, 0.25f, 9.9f },   // High: 6 x 1.65
        { 3.0f, CalibrationSensitivity::normal, 0.5f, 3.0f },
        { 6.0f, CalibrationSensitivity::normal, -0.5f, -6.0f },
    };

    const float plotHeight = 300.0f;

    // The gain is the start gain plus the upward travel as a fraction of the plot height, times
    // twice the range, times the sensitivity scale. The result may exceed the range, as the 24 at
    // range 12 shows, so limiting it is left to the caller.
    for (const auto& c : cases)
        EXPECT_NEAR (dragGain (0.0f, 200.0f, 200.0f - c.pixelsUp * plotHeight, c.range, plotHeight, sensitivityScale (c.sensitivity)),
                     c.expectedGain,
                     1.0e-4f)
            << "range " << c.range << " sensitivity " << static_cast<int> (c.sensitivity);

    // The pointer has not moved either, so an unguarded division would be 0 / 0, and the resulting
    // NaN equals nothing.
    EXPECT_EQ (dragGain (1.5f, 10.0f, 10.0f, 12.0f, 0.0f, 1.0f), 1.5f); // zero-height plot: no division by zero
}

TEST (GraphGeometry, GridValuesAndLabels)
{
    // Ranges 3 and 4 get a line at each whole dB, range 6 one at every third. The 9 values at
    // range 12 fit that wider step: -12 to 12 by 3.
    EXPECT_EQ (gainGridValues (3.0f), juce::Array<int> ({ -3, -2, -1, 0, 1, 2, 3 }));
    EXPECT_EQ (gainGridValues (4.0f), juce::Array<int> ({ -4, -3, -2, -1, 0, 1, 2, 3, 4 }));
    EXPECT_EQ (gainGridValues (6.0f), juce::Array<int> ({ -6, -3, 0, 3, 6 }));
    EXPECT_EQ (gainGridValues (12.0f).size(), 9);

    juce::StringArray labels;
    for (auto f : frequencyGridValues())
        labels.add (frequencyGridLabel (f));

    EXPECT_EQ (labels.joinIntoString (" "), "20 50 100 200 500 1.0k 2.0k 5.0k 10k 20k");
}
