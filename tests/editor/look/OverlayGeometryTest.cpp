/*
 * Pins the numbers behind the About card and the start-up splash: where card, logo and title lie,
 * how opacity and progress run over time, and which bars and line make up a logo frame. The
 * functions are called directly with rectangles, times, phases or progress values, so no window or
 * running clock is needed. The splash frame function takes a phase and a time together, and the
 * phase boundaries tested first explain the times used in the later frame checks.
 */
#include "editor/look/OverlayGeometry.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/LogoAnimation.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST (AboutCard, ShowsTheVersionInFullAsHostsNameIt)
{
    // The card once dropped trailing zeros ("1.0"), so it seemed to name another version
    // than the host's plug-in list (1.0.0).
    const std::pair<const char*, const char*> cases[] = {
        { "1.0.0", "1.0.0" },
        { "2.3.0", "2.3.0" },
        { "1.2.3", "1.2.3" },
        { " 1.10 ", "1.10" },
    };

    // The last case has its surrounding spaces trimmed but keeps its trailing zero.
    for (const auto& [version, shown] : cases)
        EXPECT_EQ (displayVersion (version), juce::String (shown)) << version;
}

TEST (AboutCard, IsCentredInTheOverlayWithItsLogoOnTheRight)
{
    struct Case
    {
        juce::Rectangle<int> overlay;
        juce::Rectangle<float> card;
        juce::Rectangle<int> logo;
    };

    // For 760 x 520 the card starts at (760 - 416) / 2 = 172 and (520 - 214) / 2 = 153, and the
    // logo lies 250 right and 64 down from there, at 422, 217. The third row moves the overlay to
    // 10, 20, and both rectangles must move with it.
    const Case cases[] = {
        { { 0, 0, 760, 520 }, { 172.0f, 153.0f, 416.0f, 214.0f }, { 422, 217, 150, 86 } },
        { { 0, 0, 980, 560 }, { 282.0f, 173.0f, 416.0f, 214.0f }, { 532, 237, 150, 86 } },
        { { 10, 20, 760, 520 }, { 182.0f, 173.0f, 416.0f, 214.0f }, { 432, 237, 150, 86 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (aboutCardBounds (c.overlay), c.card) << c.overlay.toString();
        EXPECT_EQ (aboutLogoBounds (c.overlay), c.logo) << c.overlay.toString();
    }

    // On an odd width the card falls on a half pixel; its texts and logo start on a whole one.
    const juce::Rectangle<int> odd (0, 0, 761, 521);
    EXPECT_FLOAT_EQ (aboutCardBounds (odd).getX(), 172.5f);
    // Texts and logo share one whole-pixel origin, so the 250, 64 offset between them holds even
    // when the card itself starts at 172.5.
    EXPECT_EQ (aboutCardOrigin (odd), aboutLogoBounds (odd).getPosition() - juce::Point<int> (250, 64));
}

TEST (AboutLogo, FadesInOverAFifthOfASecondAndRunsForOneAndAHalf)
{
    EXPECT_FLOAT_EQ (aboutLogoOpacity (0.0), 0.0f);
    // The fade takes 0.2 s, so 0.1 s is halfway. Later times stay at full opacity.
    EXPECT_FLOAT_EQ (aboutLogoOpacity (0.1), 0.5f);
    EXPECT_FLOAT_EQ (aboutLogoOpacity (0.3), 1.0f);
    EXPECT_FLOAT_EQ (aboutLogoOpacity (5.0), 1.0f);

    // Progress is the time divided by 1.5 s and stops at 1, however long the card remains open.
    EXPECT_FLOAT_EQ (aboutLogoProgress (0.75), 0.5f);
    EXPECT_FLOAT_EQ (aboutLogoProgress (1.5), 1.0f);
    EXPECT_FLOAT_EQ (aboutLogoProgress (9.0), 1.0f);
}

TEST (AboutLogo, StartsPeakedAndEndsAsAFlatInvisibleRowOverTheAccentLine)
{
    // With 13 bars across 130 pixels, each bar has a slot 10 pixels wide, which keeps the expected
    // widths easy to read.
    const juce::Rectangle<float> area (0.0f, 0.0f, 130.0f, 80.0f);

    const auto start = aboutLogoFrame (area, 0.0f, 1.0f);
    // The count is asserted before any bar is indexed. Bar 6 is the middle one of the 13.
    ASSERT_EQ (start.bars.size(), 13u);
    EXPECT_FLOAT_EQ (start.bars[6].bar.getHeight(), 80.0f);
    // The outermost bar starts at about 0.27 of the area's height, or 21.7 of 80 pixels, while the
    // middle one fills it.
    EXPECT_NEAR (start.bars[0].bar.getHeight(), (0.82f * std::exp (-2.2f) + 0.18f) * 80.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (start.bars[0].bar.getWidth(), 0.72f * 10.0f);
    EXPECT_FLOAT_EQ (start.bars[6].bar.getCentreY(), 40.0f);
    EXPECT_FLOAT_EQ (start.barAlpha, 0.85f);
    EXPECT_FLOAT_EQ (start.glowAlpha, 0.18f);
    EXPECT_EQ (start.bars[0].glow, start.bars[0].bar.expanded (1.6f));
    EXPECT_EQ (start.bars.front().colour, Palette::accentCyan);
    EXPECT_EQ (start.bars.back().colour, Palette::accentAmber);

    const auto end = aboutLogoFrame (area, 1.0f, 1.0f);

    for (const auto& bar : end.bars)
    {
        // At the end the bars are a tenth of the area's height and fill their slots, so they touch
        // and form one row.
        EXPECT_FLOAT_EQ (bar.bar.getHeight(), 8.0f);
        EXPECT_FLOAT_EQ (bar.bar.getWidth(), 10.0f);
    }

    EXPECT_FLOAT_EQ (end.barAlpha, 0.0f);
    EXPECT_TRUE (end.hasAccentLine);
    // The line area is 0.28 of the height, 22.4 of 80 pixels, centred on the middle at 40.
    EXPECT_EQ (end.accentLineArea, juce::Rectangle<float> (0.0f, 40.0f - 11.2f, 130.0f, 22.4f));
}

//==============================================================================
TEST (Splash, RunsThroughItsPhasesAndFadesOutBy245Seconds)
{
    // Each boundary is tried just before and exactly on it, because a phase includes its start and
    // excludes its end: 0.69 s is still phase 0 and 0.7 s is phase 1. Phase 5 has no end.
    const std::pair<double, int> phases[] = {
        { 0.0, 0 },
        { 0.69, 0 },
        { 0.7, 1 },
        { 1.19, 1 },
        { 1.2, 2 },
        { 1.64, 2 },
        { 1.65, 3 },
        { 2.14, 3 },
        { 2.15, 4 },
        { 2.44, 4 },
        { 2.45, 5 },
        { 10.0, 5 },
    };

    for (const auto& [seconds, phase] : phases)
        EXPECT_EQ (splashPhase (seconds), phase) << seconds << " s";

    EXPECT_FLOAT_EQ (splashLogoOpacity (2.0), 1.0f);
    // The logo fades during phase 4, from 2.15 to 2.45 s, so 2.3 s is its midpoint.
    EXPECT_NEAR (splashLogoOpacity (2.3), 0.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (splashLogoOpacity (2.45), 0.0f);
    EXPECT_FLOAT_EQ (splashLogoOpacity (4.0), 0.0f);

    EXPECT_FLOAT_EQ (splashTitleOpacity (1.1), 0.0f);
    // The title fades in during phase 2, and 1.425 s lies midway between 1.2 and 1.65 s. It later
    // fades out in step with the logo.
    EXPECT_NEAR (splashTitleOpacity (1.425), 0.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (splashTitleOpacity (2.0), 1.0f);
    EXPECT_NEAR (splashTitleOpacity (2.3), 0.5f, 1.0e-5f);
}

TEST (Splash, SizesItsLogoFromTheWindow)
{
    struct Case
    {
        int width, height;
        float logoWidth, blockHeight, logoHeight;
        juce::Rectangle<float> logoArea;
    };

    // The expected logo widths fit 0.58 of the window width, held between 220 and 520: 760 gives
    // 440.8, while 200 would give 116 and gets 220. The block height fits a fifth of the window
    // height, held between 80 and 180. The logo area is inset by 12 pixels at each side and 6 at
    // top and bottom, so 520 x 110 leaves 496 x 98. Its top lies 67 pixels above the window's
    // middle in each row, which is why the smallest window gets a negative y.
    const Case cases[] = {
        // The default size: the logo is at its widest, and its height at its 110-pixel cap.
        { 980, 560, 520.0f, 112.0f, 110.0f, { 242.0f, 213.0f, 496.0f, 98.0f } },
        // The minimum size.
        { 760, 520, 440.8f, 104.0f, 104.0f, { 171.6f, 193.0f, 416.8f, 92.0f } },
        { 1800, 1100, 520.0f, 180.0f, 110.0f, { 652.0f, 483.0f, 496.0f, 98.0f } },
        { 200, 100, 220.0f, 80.0f, 80.0f, { 2.0f, -17.0f, 196.0f, 68.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto layout = splashLayout ({ 0, 0, c.width, c.height });

        EXPECT_NEAR (layout.logoWidth, c.logoWidth, 1.0e-4f);
        EXPECT_NEAR (layout.blockHeight, c.blockHeight, 1.0e-4f);
        EXPECT_NEAR (layout.logoHeight, c.logoHeight, 1.0e-4f);
        EXPECT_NEAR (layout.logoArea.getX(), c.logoArea.getX(), 1.0e-3f);
        EXPECT_NEAR (layout.logoArea.getY(), c.logoArea.getY(), 1.0e-3f);
        EXPECT_NEAR (layout.logoArea.getWidth(), c.logoArea.getWidth(), 1.0e-3f);
        EXPECT_NEAR (layout.logoArea.getHeight(), c.logoArea.getHeight(), 1.0e-3f);

        // The title sits below the line the bars end in (at most 0.22 h thick, at least 6),
        // and inside every window the editor allows.
        EXPECT_GT (layout.titleArea.getY(), layout.logoArea.getCentreY() + std::max (3.0f, 0.11f * layout.logoArea.getHeight()));

        if (c.width >= 760)
        {
            EXPECT_LE (layout.titleArea.getBottom(), (float) c.height);
        }
    }
}

TEST (Splash, BarsSettleThenFlattenIntoTheAccentLine)
{
    // Here 23 bars share 230 pixels, so a slot is again 10 pixels wide and bar 11 is the middle
    // one.
    const juce::Rectangle<float> area (0.0f, 0.0f, 230.0f, 100.0f);

    // At the start: the full peak in the middle, no line yet.
    const auto start = splashLogoFrame (area, 0, 0.0f, 1.0f);
    ASSERT_EQ (start.bars.size(), 23u);
    EXPECT_FLOAT_EQ (start.bars[11].bar.getHeight(), 100.0f);
    EXPECT_FLOAT_EQ (start.bars[0].bar.getWidth(), 7.0f);
    EXPECT_FALSE (start.hasAccentLine);
    EXPECT_FLOAT_EQ (start.barAlpha, 0.9f);
    EXPECT_FLOAT_EQ (start.glowAlpha, 0.22f);
    EXPECT_EQ (start.bars[3].glow, start.bars[3].bar.expanded (2.0f));

    // Settled into the bump: every bar at least the resting height, the outer ones exactly.
    const auto settled = splashLogoFrame (area, 0, 0.7f, 1.0f);
    EXPECT_FLOAT_EQ (settled.bars[0].bar.getHeight(), 28.0f);
    EXPECT_GT (settled.bars[11].bar.getHeight(), 28.0f);

    // Halfway through flattening: a quarter of a second into phase 1.
    const auto flattening = splashLogoFrame (area, 1, 0.95f, 1.0f);
    // Phase 1 lasts from 0.7 to 1.2 s, so 0.95 s is halfway: the height is midway from 28 to 6, at
    // 17, and the width midway from 7 to 10, at 8.5.
    EXPECT_FLOAT_EQ (flattening.bars[0].bar.getHeight(), 28.0f + (6.0f - 28.0f) * 0.5f);
    EXPECT_FLOAT_EQ (flattening.bars[0].bar.getWidth(), 8.5f);
    EXPECT_TRUE (flattening.hasAccentLine);

    // From phase 2 on, one continuous thin row at the line's height.
    for (int phase = 2; phase <= 5; ++phase)
    {
        // The time stays at 1.3 s for each phase, so the flat shape has to come from the phase
        // number alone.
        const auto flat = splashLogoFrame (area, phase, 1.3f, 0.4f);

        for (const auto& bar : flat.bars)
        {
            EXPECT_FLOAT_EQ (bar.bar.getHeight(), 6.0f);
            EXPECT_FLOAT_EQ (bar.bar.getWidth(), 10.0f);
            EXPECT_FLOAT_EQ (bar.bar.getCentreY(), 50.0f);
        }

        EXPECT_TRUE (flat.hasAccentLine);
        // The line takes on the opacity passed in, so it fades along with the logo.
        EXPECT_FLOAT_EQ (flat.accentLineAlpha, 0.4f);
        // The line area is 0.22 of the 100-pixel height, centred on 50, so it runs from 39 to 61.
        EXPECT_EQ (flat.accentLineArea, juce::Rectangle<float> (0.0f, 39.0f, 230.0f, 22.0f));
    }
}
