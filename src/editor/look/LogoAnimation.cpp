/*
 * Computes each frame of the bar logo from a time value alone, then draws it, so a frame can be
 * repeated or skipped without upsetting the next. The About and splash versions turn their time
 * into two amounts, how far the bars have gone from peak to bump and how far from there to a flat
 * row, and share one layout routine for the rest. They differ in the end: the About bars fade out
 * and leave the line, while the splash bars stay under it.
 */
#include "editor/look/LogoAnimation.h"

#include "editor/look/AccentLine.h"
#include "editor/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
/** How a bar row is shaped: the peaked profile it starts from and where it settles. */
struct BarShape
{
    int numBars;
    float envelopeSharpness; // e = exp (-sharpness u^2)
    float peakShare;         // peak height = (peakShare e + (1 - peakShare)) h
    float restShare;         // the gentle bump's height, as a share of h
    float flatShare;         // the flat row's height, as a share of h (2 pixels at least)
    float glowGrowth;        // the glow extends this far beyond the bar on every side
};

constexpr BarShape aboutShape { 13, 2.2f, 0.82f, 0.3f, 0.1f, 1.6f };
constexpr BarShape splashShape { 23, 2.4f, 0.85f, 0.28f, 0.06f, 2.0f };

// `grow` and `flatten` both run from 0 to 1. The shape needs at least two bars, because positions
// and colours are divided by the bar count less one.
std::vector<LogoBar> layOutBars (const BarShape& shape, juce::Rectangle<float> area, float grow, float flatten, float barWidthShare)
{
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto restHeight = shape.restShare * h;
    const auto flatHeight = std::max (2.0f, shape.flatShare * h);
    const auto slot = w / (float) shape.numBars;
    const auto barWidth = barWidthShare * slot;
    const auto centreY = area.getY() + h / 2.0f;
    const auto last = (float) (shape.numBars - 1);

    std::vector<LogoBar> bars;
    bars.reserve ((size_t) shape.numBars);

    for (int i = 0; i < shape.numBars; ++i)
    {
        // Position across the row, from -1 at the first bar to 1 at the last, with 0 in the
        // middle.
        const auto u = 2.0f * (float) i / last - 1.0f;
        const auto envelope = std::exp (-shape.envelopeSharpness * u * u);
        // In the About shape the middle bar peaks at the full height, and the outermost ones at
        // about 0.27 of it.
        const auto peakHeight = (shape.peakShare * envelope + (1.0f - shape.peakShare)) * h;

        // The outer bars reach their resting height first, so the bump forms from the edges in.
        const auto mix = clamp01 ((0.75f * std::abs (u) + 0.55f) * grow);
        // The factor above is 1.3 at the edges and 0.55 in the middle. An edge bar has therefore
        // settled once `grow` reaches about 0.77, while the middle one goes only 55% of the way:
        // in the About logo it stops at 1 - 0.7 * 0.55 = 0.615 of the height, which is what makes
        // the bump.
        const auto settled = peakHeight + (restHeight - peakHeight) * mix;
        // Applied last, so at `flatten` 1 every bar has the same height, whatever `grow` is.
        const auto height = settled + (flatHeight - settled) * flatten;

        const auto left = area.getX() + (float) i * slot + slot / 2.0f - barWidth / 2.0f;
        const juce::Rectangle<float> bar (left, centreY - height / 2.0f, barWidth, height);
        const juce::Rectangle<float> glow (bar.getX() - shape.glowGrowth,
                                           bar.getY() - shape.glowGrowth,
                                           std::max (0.0f, bar.getWidth() + 2.0f * shape.glowGrowth),
                                           std::max (0.0f, bar.getHeight() + 2.0f * shape.glowGrowth));

        bars.push_back ({ bar, glow, Palette::accentCyan.interpolatedWith (Palette::accentAmber, (float) i / last) });
    }

    return bars;
}

juce::Rectangle<float> accentLineAreaFor (juce::Rectangle<float> area, float heightShare)
{
    // The line's core takes 0.22 of this height: an About logo 100 pixels high gives a 28-pixel
    // area and a core of about 6.2 pixels.
    const auto thickness = std::max (6.0f, heightShare * area.getHeight());
    return { area.getX(), area.getCentreY() - thickness / 2.0f, area.getWidth(), thickness };
}
} // namespace

float clamp01 (float value) noexcept
{
    return juce::jlimit (0.0f, 1.0f, value);
}

float smoothStep (float u) noexcept
{
    // Eases in and out between 0 and 1. Outside that range the cubic runs away from it, so the
    // callers here clamp first.
    return u * u * (3.0f - 2.0f * u);
}

LogoFrame aboutLogoFrame (juce::Rectangle<float> area, float progress, float alpha)
{
    // The stages overlap: growing ends at 0.55, settling runs from 0.35 to 1 and vanishing from
    // 0.72 to 1. At 0.5 the bars are almost fully grown, about 14% flattened and not yet fading.
    const auto grow = 1.0f - std::pow (1.0f - clamp01 (progress / 0.55f), 3.0f);
    const auto settle = smoothStep (clamp01 ((progress - 0.35f) / 0.65f));
    const auto vanish = smoothStep (clamp01 ((progress - 0.72f) / 0.28f));

    LogoFrame frame;
    // The width share reaches 1 as the row settles, so neighbouring bars meet without gaps.
    frame.bars = layOutBars (aboutShape, area, grow, settle, 0.72f + 0.28f * settle);
    frame.barAlpha = (1.0f - vanish) * alpha * 0.85f;
    frame.glowAlpha = (1.0f - vanish) * alpha * 0.18f;
    frame.hasAccentLine = true;
    frame.accentLineArea = accentLineAreaFor (area, 0.28f);
    frame.accentLineAlpha = alpha;
    return frame;
}

LogoFrame splashLogoFrame (juce::Rectangle<float> area, int phase, float seconds, float alpha)
{
    // These values hold for any phase but 0 and 1: the finished flat row.
    float grow = 1.0f;
    float flatten = 1.0f;

    if (phase == 0)
    {
        grow = 1.0f - std::pow (1.0f - clamp01 (seconds / 0.7f), 3.0f);
        flatten = 0.0f;
    }
    else if (phase == 1)
    {
        // `seconds` is not restarted for this phase. Flattening runs from 0.7 to 1.2 seconds and
        // is half done at 0.95.
        flatten = smoothStep (clamp01 ((seconds - 0.7f) * 2.0f));
    }

    LogoFrame frame;
    frame.bars = layOutBars (splashShape, area, grow, flatten, 0.7f + 0.3f * flatten);
    frame.barAlpha = 0.9f * alpha;
    frame.glowAlpha = 0.22f * alpha;

    // The line appears as the bars start to flatten, as if they were melting into it.
    frame.hasAccentLine = phase != 0;
    frame.accentLineArea = accentLineAreaFor (area, 0.22f);
    frame.accentLineAlpha = alpha;
    return frame;
}

void drawLogoFrame (juce::Graphics& g, const LogoFrame& frame)
{
    for (const auto& bar : frame.bars)
    {
        // Each glow goes down before its own bar, so that it shows only around the bar's edges and
        // faintly through it.
        g.setColour (bar.colour.withAlpha (frame.glowAlpha));
        g.fillRoundedRectangle (bar.glow, frame.glowCorner);

        g.setColour (bar.colour.withAlpha (frame.barAlpha));
        g.fillRoundedRectangle (bar.bar, frame.barCorner);
    }

    if (frame.hasAccentLine)
        drawAccentLine (g, frame.accentLineArea, frame.accentLineAlpha);
}

void drawAboutLogo (juce::Graphics& g, juce::Rectangle<float> area, float progress, float alpha)
{
    drawLogoFrame (g, aboutLogoFrame (area, progress, alpha));
}

void drawSplashLogo (juce::Graphics& g, juce::Rectangle<float> area, int phase, float seconds, float alpha)
{
    drawLogoFrame (g, splashLogoFrame (area, phase, seconds, alpha));
}
