#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The animated bar logo of the About card and the start-up splash: a row of rounded bars
    shading from cyan to amber that rise from a peak into a gentle bump, flatten into a thin
    row and leave the glowing accent line. A frame is computed first as plain rectangles and
    colours, so its geometry can be checked without drawing it. */

float clamp01 (float value) noexcept;

/** u * u * (3 - 2u). */
float smoothStep (float u) noexcept;

struct LogoBar
{
    juce::Rectangle<float> bar;
    juce::Rectangle<float> glow;
    juce::Colour colour; // opaque; the frame's alphas apply on top
};

struct LogoFrame
{
    std::vector<LogoBar> bars;
    float barAlpha = 0.0f;
    float glowAlpha = 0.0f;
    float glowCorner = 3.0f;
    float barCorner = 2.5f;

    bool hasAccentLine = false;
    juce::Rectangle<float> accentLineArea;
    float accentLineAlpha = 0.0f;
};

/** The About logo's 13 bars at `progress` 0..1 of its animation and opacity `alpha`. */
LogoFrame aboutLogoFrame (juce::Rectangle<float> area, float progress, float alpha);

/** The splash logo's 23 bars in `phase` (see `splashPhase`) at `seconds`, opacity `alpha`. */
LogoFrame splashLogoFrame (juce::Rectangle<float> area, int phase, float seconds, float alpha);

void drawLogoFrame (juce::Graphics& g, const LogoFrame& frame);

void drawAboutLogo (juce::Graphics& g, juce::Rectangle<float> area, float progress, float alpha);
void drawSplashLogo (juce::Graphics& g, juce::Rectangle<float> area, int phase, float seconds, float alpha);
