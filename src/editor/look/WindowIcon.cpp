/*
 * Paints a row of bars into a new image, each as a faint wider glow with a stronger bar over it.
 * Positions scale with the requested size, and one 64-pixel result is shared through a static.
 */
#include "editor/look/WindowIcon.h"

#include "editor/look/Palette.h"

#include <algorithm>
#include <cmath>

juce::Image drawWindowIcon (int size)
{
    const auto s = (float) std::max (0, size);
    // An image needs at least one pixel each way, so a size of zero or less yields a single
    // transparent pixel.
    juce::Image image (juce::Image::ARGB, std::max (1, size), std::max (1, size), true);

    if (size <= 0)
        return image;

    juce::Graphics g (image);

    constexpr int numBars = 11;
    const auto margin = 0.16f * s;
    const auto span = s - 2.0f * margin;
    const auto pitch = span / (float) numBars;
    const auto barWidth = 0.75f * pitch;
    const auto baseLine = margin + span;

    for (int i = 0; i < numBars; ++i)
    {
        const auto h = (float) i / (float) (numBars - 1);
        const auto shape = 2.0f * h - 1.0f;
        // The middle bar fills the whole span, while the outer two reach 0.2 + 0.8 * exp(-2.4),
        // about 27 % of it.
        const auto height = (0.2f + 0.8f * std::exp (-2.4f * shape * shape)) * span;
        const auto x = margin + (float) i * pitch + pitch / 2.0f - barWidth / 2.0f;
        // Bars stand on a common base line and grow upwards, hence the subtraction.
        const juce::Rectangle<float> bar (x, baseLine - height, barWidth, height);
        const auto colour = Palette::accentCyan.interpolatedWith (Palette::accentAmber, h);

        const juce::Rectangle<float> glow (bar.getX() - 1.5f,
                                           bar.getY() - 1.5f,
                                           std::max (0.0f, bar.getWidth() + 3.0f),
                                           std::max (0.0f, bar.getHeight() + 3.0f));
        g.setColour (colour.withAlpha (0.22f));
        g.fillRoundedRectangle (glow, 2.5f);

        g.setColour (colour.withAlpha (0.92f));
        g.fillRoundedRectangle (bar, 2.0f);
    }

    return image;
}

const juce::Image& exportWindowIcon()
{
    static const juce::Image icon = drawWindowIcon (64);
    return icon;
}
