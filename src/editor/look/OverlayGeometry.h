#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the About card and the start-up splash put things, and how their animations run
    over time, as plain arithmetic so both can be checked without a window. Times are in
    seconds since the animation started. */

//==============================================================================
/** The About card: a 440 x 238 box centred in the overlay, less 12 on every side. */
juce::Rectangle<float> aboutCardBounds (juce::Rectangle<int> overlayBounds);

/** The card's top-left corner rounded to whole pixels; its texts and logo are placed from
    here, so they sit crisply even when the card itself falls on half pixels. */
juce::Point<int> aboutCardOrigin (juce::Rectangle<int> overlayBounds);

/** The logo on the card: the right-hand 150 pixels of the card's 16-pixel-inset interior,
    86 high, centred vertically. */
juce::Rectangle<int> aboutLogoBounds (juce::Rectangle<int> overlayBounds);

/** The logo's animation runs this long; then it holds its last frame. */
constexpr double kAboutLogoSeconds = 1.5;

/** Fades the logo in over its first 0.2 s. */
float aboutLogoOpacity (double seconds);

/** How far through its animation the logo is, 0 to 1. */
float aboutLogoProgress (double seconds);

//==============================================================================
/** The splash covers the window this long, then removes itself. */
constexpr double kSplashSeconds = 2.45;

/** The stage of the splash at a time: 0 the bars settle (to 0.7 s), 1 they flatten into a
    line (to 1.2 s), 2 the title fades in (to 1.65 s), 3 the picture holds (to 2.15 s),
    4 everything fades out (to 2.45 s), 5 over. */
int splashPhase (double seconds);

/** 1 until 2.15 s, then a smooth fade to 0 at 2.45 s. */
float splashLogoOpacity (double seconds);

/** The title under the logo: faded in smoothly from 1.2 s to 1.65 s, and out with the logo. */
float splashTitleOpacity (double seconds);

struct SplashLayout
{
    float logoWidth = 0.0f;   // 58 % of the width, kept within 220 .. 520
    float blockHeight = 0.0f; // 20 % of the height, kept within 80 .. 180
    float logoHeight = 0.0f;  // the block height, at most 110
    juce::Rectangle<float> logoArea;
    juce::Rectangle<float> titleArea;
};

/** The splash logo centred a little above the middle of `bounds`, and its title below it. */
SplashLayout splashLayout (juce::Rectangle<int> bounds);
