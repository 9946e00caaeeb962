#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the graph draws behind and around the curve: the panel with its frame, the gain and
    frequency grid, the region names and the axis labels. */
namespace GraphBackdrop
{
/** The panel, its rounded frame, the grid and, when `regionLabels`, the region names. */
void paint (juce::Graphics&, juce::Rectangle<float> bounds, juce::Rectangle<float> plot, float rangeDb, bool highContrast, bool regionLabels);

/** The gain labels in the left gutter and the frequency labels under the plot; painted last,
    so that nothing drawn on the plot hides them. */
void paintAxisLabels (juce::Graphics&, juce::Rectangle<float> plot, float rangeDb, bool highContrast);
} // namespace GraphBackdrop
