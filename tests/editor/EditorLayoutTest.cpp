/*
 * Checks the window layout as pure arithmetic: a window rectangle and a fine-tune flag go into
 * EditorLayout::compute, and the rectangles that come back are compared with fixed pixel values.
 * No window is opened, so these tests need no message loop. One table covers widths and heights at
 * three window sizes, a second test pins exact positions at 980 x 560, and a third compares the
 * two modes at the same size.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
struct LayoutCase
{
    int width;
    int height;
    // Widths in pixels inside the 12-pixel window margins. At 760 the header is 736 wide: the
    // outer columns get 736 / 3 = 245, and the 246 left over is halved into 123 for metrics and
    // 123 for progress.
    int leftColumn, metrics, progress, rightColumn;
    int graphHeight;
    int infoHeight;
    int emptyGap;
    // Zero means the control got no room. At 760 the row has 736 - 546 = 190 pixels for these
    // four: 140 for play, a 6-pixel gap, then 44 for stop and nothing for the other two.
    int playWidth, stopWidth, noiseWidth, bandWidthBoxWidth;
};

// The header splits its width in thirds, the middle third shared by metrics and progress.
// The graph takes 68 % of the height but leaves 172 pixels below itself (then 260 minimum);
// the controls row gives its right side (546 pixels) first and the calibration controls
// share what is left.
const LayoutCase layoutCases[] = {
    { 760, 520, 245, 123, 123, 245, 260, 48, 0, 140, 44, 0, 0 },
    { 980, 560, 318, 160, 160, 318, 298, 50, 0, 140, 84, 110, 58 },
    { 1800, 1100, 592, 296, 296, 592, 748, 52, 88, 140, 84, 110, 160 },
};
} // namespace

TEST (EditorLayout, MatchesTheTableAtTheMinimumDefaultAndMaximumSizes)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto layout = EditorLayout::compute ({ 0, 0, c.width, c.height }, false);

        EXPECT_EQ (layout.headerLeftColumn.getWidth(), c.leftColumn);
        EXPECT_EQ (layout.metricsArea.getWidth(), c.metrics);
        EXPECT_EQ (layout.progressArea.getWidth(), c.progress);
        EXPECT_EQ (layout.headerRightColumn.getWidth(), c.rightColumn);
        EXPECT_EQ (layout.graph.getHeight(), c.graphHeight);
        EXPECT_EQ (layout.selectedBandInfo.getHeight(), c.infoHeight);
        EXPECT_EQ (layout.emptyGap.getHeight(), c.emptyGap);
        EXPECT_EQ (layout.playReferenceButton.getWidth(), c.playWidth);
        EXPECT_EQ (layout.stopButton.getWidth(), c.stopWidth);
        EXPECT_EQ (layout.noiseBox.getWidth(), c.noiseWidth);
        EXPECT_EQ (layout.bandWidthBox.getWidth(), c.bandWidthBoxWidth);

        // The right side of the controls row always gets its full widths.
        EXPECT_EQ (layout.commitButton.getWidth(), 120);
        EXPECT_EQ (layout.flatButton.getWidth(), 92);
        EXPECT_EQ (layout.currentButton.getWidth(), 92);
        EXPECT_EQ (layout.fineTuneToggle.getWidth(), 220);
        EXPECT_EQ (layout.currentButton.getX() - layout.flatButton.getRight(), 4);
        EXPECT_EQ (layout.commitButton.getX() - layout.currentButton.getRight(), 8);
        EXPECT_EQ (layout.flatButton.getX() - layout.fineTuneToggle.getRight(), 10);
        EXPECT_EQ (layout.commitButton.getRight(), c.width - 12);
    }
}

TEST (EditorLayout, PlacesTheHeaderAndBottomBlockAtTheDefaultSize)
{
    const auto layout = EditorLayout::compute ({ 0, 0, 980, 560 }, false);

    // At this size the header columns start at x = 12, 330, 490 and 650, and their contents sit 4
    // pixels inside them. Moving one column edge therefore shifts several of the rectangles below.
    EXPECT_EQ (layout.header, juce::Rectangle<int> (12, 12, 956, 56));
    EXPECT_EQ (layout.accentStrip, juce::Rectangle<int> (16, 16, 310, 14));
    EXPECT_EQ (layout.titleLabel, juce::Rectangle<int> (16, 31, 310, 17));
    EXPECT_EQ (layout.subtitleLabel, juce::Rectangle<int> (16, 48, 310, 16));
    EXPECT_EQ (layout.aboutHotspot, layout.titleLabel);
    EXPECT_EQ (layout.headerMetrics, juce::Rectangle<int> (334, 16, 152, 48));
    EXPECT_EQ (layout.calibrationProgress, juce::Rectangle<int> (494, 16, 152, 48));
    EXPECT_EQ (layout.menuButton, juce::Rectangle<int> (928, 18, 36, 44));
    EXPECT_EQ (layout.curvePicker, juce::Rectangle<int> (654, 18, 268, 44));
    EXPECT_EQ (layout.graph, juce::Rectangle<int> (12, 78, 956, 298));
    EXPECT_EQ (layout.controlsRow, juce::Rectangle<int> (12, 386, 956, 42));
    EXPECT_EQ (layout.masterGainLabel, juce::Rectangle<int> (12, 438, 110, 54));
    EXPECT_EQ (layout.masterGainSlider, juce::Rectangle<int> (122, 438, 846, 54));
    EXPECT_EQ (layout.selectedBandInfo, juce::Rectangle<int> (12, 498, 956, 50));
}

TEST (EditorLayout, FineTuneModeGivesTheCalibrationControlsNoSpace)
{
    const auto calibrating = EditorLayout::compute ({ 0, 0, 1800, 1100 }, false);
    const auto fineTuning = EditorLayout::compute ({ 0, 0, 1800, 1100 }, true);

    EXPECT_TRUE (fineTuning.playReferenceButton.isEmpty());
    EXPECT_TRUE (fineTuning.stopButton.isEmpty());
    EXPECT_TRUE (fineTuning.noiseBox.isEmpty());
    EXPECT_TRUE (fineTuning.bandWidthBox.isEmpty());

    // Hiding the calibration controls must not move what stays, or the toggle would jump from
    // under the pointer when clicked.
    EXPECT_EQ (fineTuning.fineTuneToggle, calibrating.fineTuneToggle);
    EXPECT_EQ (fineTuning.flatButton, calibrating.flatButton);
    EXPECT_EQ (fineTuning.graph, calibrating.graph);
}
