/*
 * Computes rectangles from an overlay's size and turns elapsed seconds into opacities, progress
 * and phases, keeping no state between calls. The card's bounds give its rounded origin, which in
 * turn places the logo. The splash functions share one set of time marks, so the phase number and
 * the two fades change at the same moments. The title's opacity is built on the logo's, which
 * makes both leave together.
 */
#include "editor/look/OverlayGeometry.h"

#include "editor/look/LogoAnimation.h"

#include <algorithm>

namespace
{
constexpr float cardBoxWidth = 440.0f;
constexpr float cardBoxHeight = 238.0f;
constexpr float cardMargin = 12.0f;
constexpr float logoFadeInSeconds = 0.2f;

// These marks must keep rising and stay below kSplashSeconds: splashPhase tests them in order, and
// the fades divide by the differences between them.
constexpr double flattenStart = 0.7;
constexpr double titleStart = 1.2;
constexpr double titleFullyShown = 1.65;
constexpr double fadeOutStart = 2.15;

// The title and subtitle rows with the gap between them.
constexpr float titleBlockHeight = 28.0f + 4.0f + 18.0f;
} // namespace

juce::Rectangle<float> aboutCardBounds (juce::Rectangle<int> overlayBounds)
{
    const auto bounds = overlayBounds.toFloat();

    // The margin comes off both sides, so the card itself is 416 x 214. In an 800 x 600 overlay at
    // the origin it starts at (192, 193).
    return { (bounds.getWidth() - cardBoxWidth) * 0.5f + bounds.getX() + cardMargin,
             (bounds.getHeight() - cardBoxHeight) * 0.5f + bounds.getY() + cardMargin,
             cardBoxWidth - 2.0f * cardMargin,
             cardBoxHeight - 2.0f * cardMargin };
}

juce::Point<int> aboutCardOrigin (juce::Rectangle<int> overlayBounds)
{
    const auto card = aboutCardBounds (overlayBounds);
    return { juce::roundToInt (card.getX()), juce::roundToInt (card.getY()) };
}

juce::Rectangle<int> aboutLogoBounds (juce::Rectangle<int> overlayBounds)
{
    const auto origin = aboutCardOrigin (overlayBounds);
    // With a 416 x 214 card, 416 - 16 - 150 gives 250 and (214 - 86) / 2 gives 64; a change to the
    // card's size must be carried over here by hand.
    return { origin.x + 250, origin.y + 64, 150, 86 };
}

float aboutLogoOpacity (double seconds)
{
    if (seconds >= kAboutLogoSeconds)
        return 1.0f;

    return clamp01 ((float) seconds / logoFadeInSeconds);
}

float aboutLogoProgress (double seconds)
{
    return clamp01 ((float) (seconds / kAboutLogoSeconds));
}

//==============================================================================
int splashPhase (double seconds)
{
    // Each mark belongs to the stage it opens, so exactly 0.7 s is already stage 1.
    if (seconds < flattenStart)
        return 0;

    if (seconds < titleStart)
        return 1;

    if (seconds < titleFullyShown)
        return 2;

    if (seconds < fadeOutStart)
        return 3;

    if (seconds < kSplashSeconds)
        return 4;

    return 5;
}

float splashLogoOpacity (double seconds)
{
    if (seconds < fadeOutStart)
        return 1.0f;

    return 1.0f - smoothStep (clamp01 ((float) ((seconds - fadeOutStart) / (kSplashSeconds - fadeOutStart))));
}

float splashTitleOpacity (double seconds)
{
    float fadeIn = 1.0f;

    if (seconds < titleStart)
        fadeIn = 0.0f;
    else if (seconds < titleFullyShown)
        fadeIn = smoothStep (clamp01 ((float) ((seconds - titleStart) / (titleFullyShown - titleStart))));

    return fadeIn * splashLogoOpacity (seconds);
}

SplashLayout splashLayout (juce::Rectangle<int> bounds)
{
    const auto area = bounds.toFloat();

    SplashLayout layout;
    layout.logoWidth = juce::jlimit (220.0f, 520.0f, 0.58f * area.getWidth());
    layout.blockHeight = juce::jlimit (80.0f, 180.0f, 0.2f * area.getHeight());
    layout.logoHeight = std::min (110.0f, layout.blockHeight);

    // For 1000 x 600 bounds the logo width is 520, top is 227 and left is 240. The logo area is
    // then (252, 233, 496, 98), its centre line lies at 282, and the title runs from 310 to 360.
    const auto top = area.getY() + area.getHeight() / 2.0f - 73.0f;
    const auto left = area.getX() + area.getWidth() / 2.0f - layout.logoWidth / 2.0f;

    layout.logoArea = { left + 12.0f,
                        top + 6.0f,
                        std::max (0.0f, layout.logoWidth - 24.0f),
                        std::max (0.0f, layout.logoHeight - 12.0f) };

    // Close under the line the bars end in, so the name reads as part of the same picture
    // rather than as a caption below the logo's (by then empty) area.
    layout.titleArea = { left, layout.logoArea.getCentreY() + 28.0f, layout.logoWidth, titleBlockHeight };
    return layout;
}
