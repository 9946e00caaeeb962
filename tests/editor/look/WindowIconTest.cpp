#include "editor/look/WindowIcon.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

namespace
{
bool closeTo (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}
} // namespace

TEST (WindowIcon, ElevenBarsInABellFromCyanToAmberOnATransparentGround)
{
    const auto icon = drawWindowIcon (64);

    ASSERT_EQ (icon.getWidth(), 64);
    ASSERT_EQ (icon.getHeight(), 64);
    EXPECT_EQ (icon.getFormat(), juce::Image::ARGB);

    // Outside the margin of 10.24 pixels nothing is drawn.
    for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (63, 63), juce::Point<int> (5, 50), juce::Point<int> (32, 58) })
        EXPECT_EQ (icon.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

    // The middle bar reaches the top margin (its top at 10.24); the outer bars are short
    // (about 11.9 of 43.52 pixels, tops near y = 41.9).
    EXPECT_GT (icon.getPixelAt (31, 12).getAlpha(), 200);
    EXPECT_EQ (icon.getPixelAt (12, 36).getAlpha(), 0);
    EXPECT_EQ (icon.getPixelAt (51, 36).getAlpha(), 0);

    // Each bar is its colour at 0.92 over a faint glow: cyan at the left, amber at the right.
    const auto left = icon.getPixelAt (12, 50);
    const auto right = icon.getPixelAt (51, 50);
    EXPECT_NEAR (left.getFloatAlpha(), 0.92f + 0.22f * 0.08f, 0.02f);
    EXPECT_TRUE (closeTo (left, Palette::accentCyan, 6)) << left.toString();
    EXPECT_TRUE (closeTo (right, Palette::accentAmber, 6)) << right.toString();
}

TEST (WindowIcon, ExportIconIsDrawnOnceAtSixtyFourPixels)
{
    const auto& first = exportWindowIcon();
    const auto& second = exportWindowIcon();

    EXPECT_EQ (&first, &second);
    EXPECT_EQ (first.getWidth(), 64);
    EXPECT_EQ (drawWindowIcon (32).getWidth(), 32);
}
