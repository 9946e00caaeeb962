/*
 * Strokes one horizontal gradient twice through the middle of an area, first broad and faint, then
 * narrow and strong, and restores the caller's graphics state on return.
 */
#include "editor/look/AccentLine.h"

#include "editor/look/Palette.h"

#include <algorithm>

void drawAccentLine (juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    const juce::Graphics::ScopedSaveState state (g);

    const auto thickness = std::max (2.0f, area.getHeight() * 0.22f);
    const auto y = area.getCentreY();
    const auto x1 = area.getX();
    const auto x2 = area.getRight();

    const juce::ColourGradient gradient (Palette::accentCyan.withAlpha (0.95f * alpha), x1, y, Palette::accentAmber.withAlpha (0.95f * alpha), x2, y, false);

    g.setGradientFill (gradient);
    g.setOpacity (0.22f * alpha);
    g.drawLine (x1, y, x2, y, 3.2f * thickness);

    // Setting the gradient again drops the reduced opacity that the glow was drawn with.
    g.setGradientFill (gradient);
    g.drawLine (x1, y, x2, y, thickness);
}
