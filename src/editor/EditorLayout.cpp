/*
 * Divides the window by cutting strips off a shrinking remainder, so the order of the cuts decides
 * which part gives way when space runs out. Header, graph and controls row come off the top in
 * turn, then the bottom block off the bottom, and what is left between them is the empty gap. A
 * cut never takes more than remains, and the result depends on the bounds and the mode alone.
 */
#include "editor/EditorLayout.h"

#include <algorithm>

EditorLayout EditorLayout::compute (juce::Rectangle<int> localBounds, bool fineTuneMode)
{
    EditorLayout layout;
    auto area = localBounds.reduced (margin);

    //==============================================================================
    layout.header = area.removeFromTop (headerHeight);
    {
        auto header = layout.header;
        // Taken before the first cut, so both side columns are equally wide and the middle gets
        // the remainder: 976 pixels give 325 at each side and 326 in the middle, split into 163
        // and 163.
        const auto third = header.getWidth() / 3;
        layout.headerLeftColumn = header.removeFromLeft (third);
        layout.headerRightColumn = header.removeFromRight (third);
        layout.metricsArea = header.removeFromLeft (header.getWidth() / 2);
        layout.progressArea = header;
    }

    layout.headerMetrics = layout.metricsArea.reduced (4);
    layout.calibrationProgress = layout.progressArea.reduced (4);

    {
        auto left = layout.headerLeftColumn.reduced (4);
        layout.accentStrip = left.removeFromTop (std::min (left.getHeight() / 3, 14));
        left.removeFromTop (1);
        // The subtitle is cut before the title, so the title takes the shortfall: of 48 pixels,
        // 14, 1 and 16 go first and leave it 17 of the 22 asked for.
        layout.subtitleLabel = left.removeFromBottom (16);
        layout.titleLabel = left.removeFromTop (22);
        layout.aboutHotspot = layout.titleLabel;
    }

    {
        auto right = layout.headerRightColumn.reduced (4);
        layout.menuButton = right.removeFromRight (36).reduced (0, 2);
        right.removeFromRight (6);
        layout.curvePicker = right.reduced (0, 2);
    }

    area.removeFromTop (10);

    //==============================================================================
    // The graph takes about two thirds of the window but leaves the controls row and the
    // bottom block their full heights whenever the window is tall enough for both.
    {
        const auto proportional = juce::roundToInt (0.68 * localBounds.getHeight());
        // In a window 600 high, 68% is 408, but only 510 remain here and 172 are held back, so the
        // graph gets 338. At 1000 high the 680 stay below the limit of 738, and the surplus ends
        // up in the gap.
        auto graphHeight = proportional < minimumGraphHeight
                               ? minimumGraphHeight
                               : std::min (proportional, std::max (minimumGraphHeight, area.getHeight() - heightBelowGraph));
        graphHeight = std::min (graphHeight, area.getHeight());
        layout.graph = area.removeFromTop (graphHeight);
    }

    area.removeFromTop (10);

    //==============================================================================
    layout.controlsRow = area.removeFromTop (controlsRowHeight);
    {
        auto row = layout.controlsRow;

        // The right-hand group takes 546 pixels first. Outside fine-tune mode the left group needs
        // 512 more, and in a narrower row the width box, cut last, shrinks first.
        layout.commitButton = row.removeFromRight (120);
        row.removeFromRight (8);
        auto abGroup = row.removeFromRight (188);
        layout.flatButton = abGroup.removeFromLeft (92);
        abGroup.removeFromLeft (4);
        layout.currentButton = abGroup.removeFromLeft (92);
        row.removeFromRight (10);
        layout.fineTuneToggle = row.removeFromRight (220);

        if (! fineTuneMode)
        {
            layout.playReferenceButton = row.removeFromLeft (140);
            row.removeFromLeft (6);
            layout.stopButton = row.removeFromLeft (84);
            row.removeFromLeft (6);
            layout.noiseBox = row.removeFromLeft (110);
            row.removeFromLeft (6);
            layout.bandWidthBox = row.removeFromLeft (160);
        }
    }

    area.removeFromTop (10);

    //==============================================================================
    layout.bottomBlock = area.removeFromBottom (bottomBlockHeight);
    layout.emptyGap = area;
    {
        auto block = layout.bottomBlock;
        auto masterRow = block.removeFromTop (54);
        layout.masterGainLabel = masterRow.removeFromLeft (110);
        layout.masterGainSlider = masterRow;
        block.removeFromTop (6);
        layout.selectedBandInfo = block.removeFromTop (52);
    }

    return layout;
}
