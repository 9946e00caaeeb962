#include "editor/graph/GraphBackdrop.h"

#include "editor/graph/GraphGeometry.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

namespace
{
/** High contrast lifts the grid and the frame off the panel for dim screens and tired eyes. */
juce::Colour gridColour (bool highContrast)
{
    return highContrast ? Palette::outline.brighter (0.45f) : Palette::outline;
}

juce::Colour labelColour (bool highContrast)
{
    return highContrast ? Palette::text : Palette::textDim;
}
} // namespace

void GraphBackdrop::paint (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> plot, float range, bool highContrast, bool regionLabels)
{
    const auto grid = gridColour (highContrast);

    // Filled with the same rounding as the frame: a square fill would show its corners
    // outside the rounded frame against the darker window background.
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 8.0f);

    g.setColour (grid);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // Grid lines sit on whole pixels so they stay one crisp pixel wide at any window size.

    for (const auto gainDb : GraphGeometry::gainGridValues (range))
    {
        g.setColour (grid.withAlpha (0.8f));
        g.drawHorizontalLine (juce::roundToInt (GraphGeometry::gainToY ((float) gainDb, range, plot)), plot.getX(), plot.getRight());
    }

    for (const auto frequency : GraphGeometry::frequencyGridValues())
    {
        g.setColour (grid.withAlpha (0.9f));
        g.drawVerticalLine (juce::roundToInt (GraphGeometry::frequencyToX (frequency, plot)), plot.getY(), plot.getBottom());
    }

    if (regionLabels)
    {
        g.setFont (makeFont (14.0f, true));
        g.setColour (Palette::text.withAlpha (0.18f));

        for (const auto& region : bandRegions())
            g.drawText (region.label, GraphGeometry::regionLabelBox (region, plot), juce::Justification::centred, false);
    }
}

void GraphBackdrop::paintAxisLabels (juce::Graphics& g, juce::Rectangle<float> plot, float range, bool highContrast)
{
    const auto labels = labelColour (highContrast);
    g.setFont (makeFont (10.0f));
    g.setColour (labels.withAlpha (0.8f));

    for (const auto gainDb : GraphGeometry::gainGridValues (range))
    {
        const auto y = juce::roundToInt (GraphGeometry::gainToY ((float) gainDb, range, plot));
        g.drawText (juce::String (gainDb) + " dB", GraphGeometry::gainLabelBox ((float) y, plot), juce::Justification::centredRight, false);
    }

    g.setColour (labels);

    for (const auto frequency : GraphGeometry::frequencyGridValues())
    {
        const auto x = juce::roundToInt (GraphGeometry::frequencyToX (frequency, plot));
        g.drawText (GraphGeometry::frequencyGridLabel (frequency), GraphGeometry::frequencyLabelBox ((float) x, plot), juce::Justification::centred, false);
    }
}
