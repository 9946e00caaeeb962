#include "editor/window/EditorLayout.h"

#include <algorithm>

EditorLayout::RowWidths EditorLayout::fitControlsRow (int rowWidth, bool fineTuneMode)
{
    const auto needed = [fineTuneMode] (const RowWidths& w) {
        const auto right = w.commit + 8 + 2 * w.ab + 4 + 10 + w.toggle;

        if (fineTuneMode)
            return right;

        // The left group keeps a gap before the fine-tune switch, as the right group has.
        const auto left = w.play + 6 + w.guided + 6 + w.stop + (w.boxesInRow ? 6 + w.noise + 6 + w.bandWidth : 0);
        return left + minimumGroupGap + right;
    };

    // Each step takes a control from its full width to one that still shows its whole caption
    // (the boxes then show their short captions), in the order that costs the least.
    using Step = void (*) (RowWidths&);
    const Step steps[] = {
        [] (RowWidths& w) { w.bandWidth = compactBandWidthBoxWidth; },
        [] (RowWidths& w) { w.noise = compactNoiseBoxWidth; },
        [] (RowWidths& w) { w.stop = compactStopWidth; },
        [] (RowWidths& w) { w.toggle = compactToggleWidth; },
        [] (RowWidths& w) { w.commit = compactCommitWidth; w.ab = compactABWidth; },
        [] (RowWidths& w) { w.play = compactPlayWidth; },
    };

    const auto shrinkToFit = [&] (RowWidths w) {
        for (const auto step : steps)
        {
            if (needed (w) <= rowWidth)
                break;

            step (w);
        }

        return w;
    };

    auto inRow = shrinkToFit (RowWidths {});

    if (fineTuneMode || needed (inRow) <= rowWidth)
    {
        // With room to spare the width box grows until its longest item reads in full.
        if (inRow.bandWidth == RowWidths {}.bandWidth)
            inRow.bandWidth += std::clamp (rowWidth - needed (inRow), 0, roomyBandWidthBoxWidth - inRow.bandWidth);

        return inRow;
    }

    RowWidths withoutBoxes;
    withoutBoxes.boxesInRow = false;
    auto fitted = shrinkToFit (withoutBoxes);

    // The boxes move to the master row at the width they have there.
    fitted.bandWidth = compactBandWidthBoxWidth;
    fitted.noise = compactNoiseBoxWidth;
    return fitted;
}

float EditorLayout::contentScale (juce::Rectangle<int> localBounds)
{
    const auto byWidth = (float) localBounds.getWidth() / (float) designWidth;
    const auto byHeight = (float) localBounds.getHeight() / (float) designHeight;
    return std::clamp (std::min (byWidth, byHeight), 1.0f, maximumScale);
}

juce::Rectangle<int> EditorLayout::contentArea (juce::Rectangle<int> localBounds, float scale)
{
    if (! (scale > 0.0f))
        return localBounds;

    return { localBounds.getX(),
             localBounds.getY(),
             juce::roundToInt ((float) localBounds.getWidth() / scale),
             juce::roundToInt ((float) localBounds.getHeight() / scale) };
}

EditorLayout EditorLayout::compute (juce::Rectangle<int> localBounds, bool fineTuneMode, bool showMutedBanner)
{
    EditorLayout layout;
    auto area = localBounds.reduced (margin);

    //==============================================================================
    layout.header = area.removeFromTop (headerHeight);
    {
        auto header = layout.header;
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
        auto graphHeight = proportional < minimumGraphHeight
                               ? minimumGraphHeight
                               : std::min (proportional, std::max (minimumGraphHeight, area.getHeight() - heightBelowGraph));
        graphHeight = std::min (graphHeight, area.getHeight());
        layout.graph = area.removeFromTop (graphHeight);
    }

    // The banner of a muted instance comes out of the graph, so that every control keeps its
    // place and size whether or not it shows.
    if (showMutedBanner)
    {
        layout.mutedBanner = layout.graph.removeFromTop (mutedBannerHeight);
        layout.graph.removeFromTop (6);
    }

    area.removeFromTop (10);

    //==============================================================================
    layout.controlsRow = area.removeFromTop (controlsRowHeight);

    const auto widths = fitControlsRow (layout.controlsRow.getWidth(), fineTuneMode);
    layout.calibrationBoxesInMasterRow = ! fineTuneMode && ! widths.boxesInRow;
    {
        auto row = layout.controlsRow;

        layout.commitButton = row.removeFromRight (widths.commit);
        row.removeFromRight (8);
        auto abGroup = row.removeFromRight (2 * widths.ab + 4);
        layout.flatButton = abGroup.removeFromLeft (widths.ab);
        abGroup.removeFromLeft (4);
        layout.currentButton = abGroup.removeFromLeft (widths.ab);
        row.removeFromRight (10);
        layout.fineTuneToggle = row.removeFromRight (widths.toggle);

        if (! fineTuneMode)
        {
            layout.playReferenceButton = row.removeFromLeft (widths.play);
            row.removeFromLeft (6);
            layout.guidedButton = row.removeFromLeft (widths.guided);
            row.removeFromLeft (6);
            layout.stopButton = row.removeFromLeft (widths.stop);

            if (widths.boxesInRow)
            {
                row.removeFromLeft (6);
                layout.noiseBox = row.removeFromLeft (widths.noise);
                row.removeFromLeft (6);
                layout.bandWidthBox = row.removeFromLeft (widths.bandWidth);
            }
        }
        else if (row.getWidth() - minimumGroupGap >= minimumFineTuneHintWidth)
        {
            layout.fineTuneHint = row.withTrimmedRight (minimumGroupGap);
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

        {
            const auto boxHeight = std::min (controlsRowHeight, masterRow.getHeight());
            layout.earBox = masterRow.removeFromRight (earBoxWidth).withSizeKeepingCentre (earBoxWidth, boxHeight);
            masterRow.removeFromRight (12);
        }

        // A window too narrow for all of the controls row gives the two noise boxes a place at
        // the right end of the master row rather than squeezing any control to nothing.
        if (layout.calibrationBoxesInMasterRow)
        {
            const auto boxHeight = std::min (controlsRowHeight, masterRow.getHeight());
            layout.bandWidthBox = masterRow.removeFromRight (widths.bandWidth).withSizeKeepingCentre (widths.bandWidth, boxHeight);
            masterRow.removeFromRight (6);
            layout.noiseBox = masterRow.removeFromRight (widths.noise).withSizeKeepingCentre (widths.noise, boxHeight);
            masterRow.removeFromRight (12);
        }

        layout.masterGainSlider = masterRow;
        block.removeFromTop (6);
        auto infoRow = block.removeFromTop (52);
        auto headroomColumn = infoRow.removeFromRight (headroomWidth);
        infoRow.removeFromRight (12);
        layout.headroomToggle = headroomColumn.removeFromTop (26);
        layout.headroomGainLabel = headroomColumn.removeFromTop (22);
        layout.selectedBandInfo = infoRow;
    }

    return layout;
}
