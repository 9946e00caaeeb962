/*
 * Pins down the geometry that EditorLayout::compute returns for a window rectangle, a fine-tune
 * flag and an optional muted flag. No window is opened: the tests compare plain rectangles. Exact
 * numbers are held by a table of four sizes and one full listing at 980 x 560, while a sweep over
 * many sizes checks rules such as no overlap and minimum widths. Two more tests compare pairs of
 * layouts to show what the muted banner and fine-tune mode leave in place.
 */
#include "editor/window/EditorLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One window size and the pixels expected for it; rows are filled by position, so the order of the
// fields must match the table.
struct LayoutCase
{
    int width;
    int height;
    // The four widths add up to the window less 12 pixels at either side. At 980 that is 956: a
    // third rounds down to 318 for the outer columns, and the remaining 320 is split into 160 and
    // 160.
    int leftColumn, metrics, progress, rightColumn;
    // At 1100 high, 68 % gives 748. At 560 the space below decides: 548 - 78 - 172 = 298. At 520
    // the same sum gives 258, so the minimum of 260 applies.
    int graphHeight;
    // Takes what is left below the master row, up to 52. At 520 high the graph's minimum costs it
    // 2 pixels, giving 48 instead of 50.
    int infoHeight;
    // Height left once the info box has its 52 pixels: at 1100 high, 140 remain below the master
    // row, so 88 stay empty.
    int emptyGap;
    int playWidth, stopWidth, noiseWidth, bandWidthBoxWidth;
    int toggleWidth, commitWidth, abWidth;
    bool boxesInMasterRow;
};

// The header splits its width in thirds, the middle third shared by metrics and progress.
// The graph takes 68 % of the height but leaves 172 pixels below itself (then 260 minimum).
// The controls row has its full widths from 1168 pixels; narrower, the boxes go to their
// compact widths, then Stop, the fine-tune switch, Commit with Flat and Current, and Play; at
// the minimum width the two boxes move to the master row rather than any control shrinking to
// nothing. The Guided button beside Play has one width. With room to spare the width box grows
// to 200 so that its longest item reads in full.
const LayoutCase layoutCases[] = {
    { 760, 520, 245, 123, 123, 245, 260, 48, 0, 118, 64, 84, 104, 184, 104, 76, true },
    { 980, 560, 318, 160, 160, 318, 298, 50, 0, 118, 64, 84, 104, 184, 104, 76, false },
    { 1168, 560, 381, 191, 191, 381, 298, 50, 0, 140, 84, 110, 160, 220, 120, 92, false },
    { 1800, 1100, 592, 296, 296, 592, 748, 52, 88, 140, 84, 110, 200, 220, 120, 92, false },
};

// Pairs the rectangles with names so that a failed check can say which control it concerns. A
// control added to the layout must be added here too, or the sweep will not look at it.
std::vector<std::pair<const char*, juce::Rectangle<int>>> controlsOf (const EditorLayout& layout, bool fineTune)
{
    // The headroom toggle and its gain label count as one control: at the default size they are 26
    // and 22 high, and neither alone would reach the 40 pixels the sweep asks for.
    std::vector<std::pair<const char*, juce::Rectangle<int>>> controls {
        { "commit", layout.commitButton },
        { "flat", layout.flatButton },
        { "current", layout.currentButton },
        { "fine-tune", layout.fineTuneToggle },
        { "master label", layout.masterGainLabel },
        { "master slider", layout.masterGainSlider },
        { "ear box", layout.earBox },
        { "band info", layout.selectedBandInfo },
        { "safe headroom", layout.headroomToggle.getUnion (layout.headroomGainLabel) },
        { "graph", layout.graph },
    };

    // Fine-tune mode gives these five empty rectangles, which would fail the sweep's height check,
    // so they are listed in calibration mode only.
    if (! fineTune)
    {
        controls.push_back ({ "play", layout.playReferenceButton });
        controls.push_back ({ "guided", layout.guidedButton });
        controls.push_back ({ "stop", layout.stopButton });
        controls.push_back ({ "noise box", layout.noiseBox });
        controls.push_back ({ "width box", layout.bandWidthBox });
    }

    return controls;
}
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
        EXPECT_EQ (layout.fineTuneToggle.getWidth(), c.toggleWidth);
        EXPECT_EQ (layout.calibrationBoxesInMasterRow, c.boxesInMasterRow);

        // The slider stands in for the master row, which has no rectangle of its own here; only
        // its vertical centre is used.
        const auto boxRow = c.boxesInMasterRow ? layout.masterGainSlider : layout.controlsRow;
        EXPECT_EQ (layout.noiseBox.getCentreY(), boxRow.getCentreY());
        // In the master row the width box is placed from the right, 12 pixels before the ear box.
        // In the controls row it follows the noise box from the left with a gap of 6.
        EXPECT_EQ (layout.bandWidthBox.getRight(), c.boxesInMasterRow ? c.width - 12 - EditorLayout::earBoxWidth - 12 : layout.noiseBox.getRight() + 6 + c.bandWidthBoxWidth);
        EXPECT_EQ (layout.earBox.getRight(), c.width - 12);
        EXPECT_EQ (layout.earBox.getCentreY(), layout.masterGainSlider.getCentreY());

        EXPECT_EQ (layout.guidedButton.getWidth(), EditorLayout::guidedWidth);
        EXPECT_EQ (layout.guidedButton.getX() - layout.playReferenceButton.getRight(), 6);
        EXPECT_EQ (layout.stopButton.getX() - layout.guidedButton.getRight(), 6);
        EXPECT_EQ (layout.commitButton.getWidth(), c.commitWidth);
        EXPECT_EQ (layout.flatButton.getWidth(), c.abWidth);
        EXPECT_EQ (layout.currentButton.getWidth(), c.abWidth);
        EXPECT_EQ (layout.currentButton.getX() - layout.flatButton.getRight(), 4);
        EXPECT_EQ (layout.commitButton.getX() - layout.currentButton.getRight(), 8);
        EXPECT_EQ (layout.flatButton.getX() - layout.fineTuneToggle.getRight(), 10);
        // The right-hand group ends at the margin whatever the width. At 980 it spans 184 + 10 +
        // 76 + 4 + 76 + 8 + 104 = 462 pixels, so the fine-tune switch starts at 506.
        EXPECT_EQ (layout.commitButton.getRight(), c.width - 12);
    }
}

TEST (EditorLayout, NoControlIsEverCutToNothingOrOverlapsAnother)
{
    for (const auto fineTune : { false, true })
    {
        // Steps of 6 give 174 widths from 760 to 1798 and land on 1168, where the controls row
        // reaches its full widths.
        for (int width = 760; width <= 1800; width += 6)
        {
            for (const auto height : { 520, 561, 1100 })
            {
                SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + (fineTune ? " fine-tune" : ""));
                const auto layout = EditorLayout::compute ({ 0, 0, width, height }, fineTune);
                const auto window = juce::Rectangle<int> (0, 0, width, height).reduced (EditorLayout::margin);
                const auto controls = controlsOf (layout, fineTune);

                for (size_t i = 0; i < controls.size(); ++i)
                {
                    const auto& [name, bounds] = controls[i];
                    EXPECT_TRUE (window.contains (bounds)) << name;
                    EXPECT_GE (bounds.getHeight(), 40) << name;

                    // Starting at i + 1 tests a pair once and never a control against itself.
                    // Rectangles that merely touch do not intersect, which the master label and
                    // slider rely on: at the default size one ends at x = 122 and the other starts
                    // there.
                    for (size_t j = i + 1; j < controls.size(); ++j)
                        EXPECT_FALSE (bounds.intersects (controls[j].second)) << name << " and " << controls[j].first;
                }

                if (! fineTune)
                {
                    // Once the boxes have moved to the master row, Stop is the last control on the
                    // left; the width box's right edge would then belong to another row and say
                    // nothing about this gap.
                    const auto leftGroupEnd = layout.calibrationBoxesInMasterRow ? layout.stopButton.getRight() : layout.bandWidthBox.getRight();
                    EXPECT_GE (layout.fineTuneToggle.getX() - leftGroupEnd, EditorLayout::minimumGroupGap);
                }

                // In fine-tune mode the calibration controls are empty, so their lower bound drops
                // to 0; the controls below them keep their compact widths in both modes.
                EXPECT_GE (layout.playReferenceButton.getWidth(), fineTune ? 0 : EditorLayout::compactPlayWidth);
                EXPECT_GE (layout.stopButton.getWidth(), fineTune ? 0 : EditorLayout::compactStopWidth);
                EXPECT_GE (layout.noiseBox.getWidth(), fineTune ? 0 : EditorLayout::compactNoiseBoxWidth);
                EXPECT_GE (layout.bandWidthBox.getWidth(), fineTune ? 0 : EditorLayout::compactBandWidthBoxWidth);
                EXPECT_GE (layout.fineTuneToggle.getWidth(), EditorLayout::compactToggleWidth);
                EXPECT_GE (layout.flatButton.getWidth(), EditorLayout::compactABWidth);
                EXPECT_GE (layout.commitButton.getWidth(), EditorLayout::compactCommitWidth);
                // The slider gives up room when the boxes join its row: at 760 wide they take 84 +
                // 104 pixels plus gaps.
                EXPECT_GE (layout.masterGainSlider.getWidth(), 300);
            }
        }
    }
}

TEST (EditorLayout, TheMutedBannerComesOutOfTheGraphAndMovesNothingElse)
{
    for (const auto size : { juce::Rectangle<int> (0, 0, 760, 520), juce::Rectangle<int> (0, 0, 980, 560), juce::Rectangle<int> (0, 0, 1800, 1100) })
    {
        const auto plain = EditorLayout::compute (size, false);
        const auto muted = EditorLayout::compute (size, false, true);

        EXPECT_TRUE (plain.mutedBanner.isEmpty());
        // The banner covers the top of the unmuted graph, and the graph then starts 6 pixels below
        // it with its bottom edge unmoved, so the rows underneath need no shift.
        EXPECT_EQ (muted.mutedBanner, plain.graph.withHeight (EditorLayout::mutedBannerHeight));
        EXPECT_EQ (muted.graph, plain.graph.withTrimmedTop (EditorLayout::mutedBannerHeight + 6));
        EXPECT_EQ (muted.controlsRow, plain.controlsRow);
        EXPECT_EQ (muted.bandWidthBox, plain.bandWidthBox);
        EXPECT_EQ (muted.selectedBandInfo, plain.selectedBandInfo);
    }
}

TEST (EditorLayout, PlacesTheHeaderAndBottomBlockAtTheDefaultSize)
{
    const auto layout = EditorLayout::compute ({ 0, 0, 980, 560 }, false);

    EXPECT_EQ (layout.header, juce::Rectangle<int> (12, 12, 956, 56));
    // Header contents sit 4 pixels inside their column: the left column starts at 12 and is 318
    // wide, which leaves 310 from x = 16. The same inset puts the metrics at 330 + 4 = 334 with a
    // width of 160 - 8 = 152.
    EXPECT_EQ (layout.accentStrip, juce::Rectangle<int> (16, 16, 310, 14));
    EXPECT_EQ (layout.titleLabel, juce::Rectangle<int> (16, 31, 310, 17));
    EXPECT_EQ (layout.subtitleLabel, juce::Rectangle<int> (16, 48, 310, 16));
    EXPECT_EQ (layout.aboutHotspot, layout.titleLabel);
    EXPECT_EQ (layout.headerMetrics, juce::Rectangle<int> (334, 16, 152, 48));
    EXPECT_EQ (layout.calibrationProgress, juce::Rectangle<int> (494, 16, 152, 48));
    EXPECT_EQ (layout.menuButton, juce::Rectangle<int> (928, 18, 36, 44));
    EXPECT_EQ (layout.curvePicker, juce::Rectangle<int> (654, 18, 268, 44));
    // From here down the rows stack without a remainder: the 172 pixels below the graph are 10 +
    // 42 for the controls, 10 + 54 for the master row and 6 + 50 for the info box, ending at 548.
    EXPECT_EQ (layout.graph, juce::Rectangle<int> (12, 78, 956, 298));
    EXPECT_EQ (layout.controlsRow, juce::Rectangle<int> (12, 386, 956, 42));
    EXPECT_EQ (layout.masterGainLabel, juce::Rectangle<int> (12, 438, 110, 54));
    EXPECT_EQ (layout.masterGainSlider, juce::Rectangle<int> (122, 438, 726, 54));
    // The ear box is 42 high in a row of 54, so centring it moves it down 6, from 438 to 444.
    EXPECT_EQ (layout.earBox, juce::Rectangle<int> (860, 444, 108, 42));
    EXPECT_EQ (layout.selectedBandInfo, juce::Rectangle<int> (12, 498, 816, 50));
    EXPECT_EQ (layout.headroomToggle, juce::Rectangle<int> (840, 498, 128, 26));
    EXPECT_EQ (layout.headroomGainLabel, juce::Rectangle<int> (840, 524, 128, 22));
}

TEST (EditorLayout, FineTuneModeGivesTheCalibrationControlsNoSpace)
{
    const auto calibrating = EditorLayout::compute ({ 0, 0, 1800, 1100 }, false);
    const auto fineTuning = EditorLayout::compute ({ 0, 0, 1800, 1100 }, true);

    EXPECT_TRUE (fineTuning.playReferenceButton.isEmpty());
    EXPECT_TRUE (fineTuning.guidedButton.isEmpty());
    EXPECT_TRUE (fineTuning.stopButton.isEmpty());
    EXPECT_TRUE (fineTuning.noiseBox.isEmpty());
    EXPECT_TRUE (fineTuning.bandWidthBox.isEmpty());

    // The switch must stay under the pointer when it is clicked, and the A/B buttons and graph
    // must not jump, so emptying the left group may not move them.
    EXPECT_EQ (fineTuning.fineTuneToggle, calibrating.fineTuneToggle);
    EXPECT_EQ (fineTuning.flatButton, calibrating.flatButton);
    EXPECT_EQ (fineTuning.graph, calibrating.graph);
}
