/*
 * Pins the exact wording, rounding and colours of the texts the editor shows for gains, levels,
 * scores, calibration progress and the correction limit. The tests pass fixed values to the
 * formatting functions and compare the results, without opening a window. One test changes the
 * process-wide locale and has to put it back on each way out, because tests run later in the same
 * process share it.
 */
#include "editor/look/DisplayTexts.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

TEST (DisplayTexts, FormatGainTextShowsOneDecimalWithAPlusFromZeroUp)
{
    struct Case
    {
        float gain;
        const char* text;
        juce::Colour colour;
    };

    // Sign and colour follow the rounded figure, not the raw gain: -0.049 rounds to zero and gets
    // the plus and the green, while -0.05 rounds to -0.1 and gets the plain text colour.
    const Case cases[] = {
        { 0.0f, "+0.0 dB", Palette::accentGreen },
        { -0.0f, "+0.0 dB", Palette::accentGreen },
        { 2.4f, "+2.4 dB", Palette::accentGreen },
        { 12.0f, "+12.0 dB", Palette::accentGreen },
        { -0.04f, "+0.0 dB", Palette::accentGreen },
        { -0.049f, "+0.0 dB", Palette::accentGreen },
        { 0.04f, "+0.0 dB", Palette::accentGreen },
        { -0.05f, "-0.1 dB", Palette::text },
        { -0.3f, "-0.3 dB", Palette::text },
        { -3.5f, "-3.5 dB", Palette::text },
        { -12.0f, "-12.0 dB", Palette::text },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (formatGainText (c.gain), c.text) << c.gain;
        EXPECT_EQ (gainTextColour (c.gain), c.colour) << c.gain;
    }
}

TEST (DisplayTexts, EveryLevelTheWindowShowsReadsZeroAsZero)
{
    // What rounds to zero from below is shown as zero wherever the window prints a level.
    EXPECT_EQ (formatDecibels (-0.04f), "0.0");
    EXPECT_EQ (formatDecibels (-0.0f), "0.0");
    EXPECT_EQ (formatDecibels (-0.06f), "-0.1");
    EXPECT_EQ (formatDecibels (2.46f), "2.5");
    EXPECT_EQ (guidedBandConfidenceText (0.04f), juce::String::fromUTF8 ("\xc2\xb1") + "0.0 dB");
    // The gain of -0.02 rounds to zero, so the notice must not print it with a minus either.
    EXPECT_FALSE (correctionLimitNotice (6.0f, { { 12, -0.02f } }).contains ("-0.0"));
}

TEST (DisplayTexts, FormatGainTextIgnoresTheProcessLocale)
{
    // Setting the global locale returns the one it replaces, which is kept for the restore.
    const auto previous = std::locale::global (std::locale ("C.UTF-8"));

    try
    {
        // German writes a decimal comma, so a formatter that followed the locale would give "+1,5
        // dB". The constructor throws when the system lacks this locale.
        std::locale::global (std::locale ("de_DE.UTF-8"));
    }
    catch (const std::runtime_error&)
    {
        // The skip macro returns from the test at once, so the restore has to come first.
        std::locale::global (previous);
        GTEST_SKIP() << "no comma-decimal locale installed";
    }

    // An EXPECT lets the test carry on after a mismatch, so the restore below still runs.
    EXPECT_EQ (formatGainText (1.5f), "+1.5 dB");
    std::locale::global (previous);
}

TEST (DisplayTexts, ScoresAreRoundedToWholePercent)
{
    EXPECT_EQ (curveQualityText (99.6f), "Curve Quality: 100%");
    EXPECT_EQ (curveQualityText (83.4f), "Curve Quality: 83%");
    EXPECT_EQ (curveQualityText (0.0f), "Curve Quality: 0%");
    // Halves round up, 47.5 to 48. With a count of 0, as in the last check, dashes replace the
    // same score.
    EXPECT_EQ (calibrationConfidenceText (47.5f, 1), "Calibration Confidence: 48%");
    EXPECT_EQ (calibrationConfidenceText (82.49f, 24), "Calibration Confidence: 82%");
    EXPECT_EQ (calibrationConfidenceText (47.5f, 0), "Calibration Confidence: --");
}

TEST (DisplayTexts, ProgressCountsBandsOutOfTwentyFour)
{
    EXPECT_EQ (calibrationProgressText (0, false), "0 / 24 Bands Calibrated");
    EXPECT_EQ (calibrationProgressText (7, false), "7 / 24 Bands Calibrated");
    EXPECT_EQ (calibrationProgressText (24, false), "24 / 24 Bands Calibrated");
    // The flag changes the wording even though the count is still 24.
    EXPECT_EQ (calibrationProgressText (24, true), "24 / 24 Calibrated");

    EXPECT_EQ (calibrationProgressFillWidth (152.0f, 0), 0.0f);
    EXPECT_EQ (calibrationProgressFillWidth (152.0f, 24), 152.0f);
    EXPECT_EQ (calibrationProgressFillWidth (152.0f, 7), 44.0f); // 152 x 7/24 = 44.33
}

TEST (DisplayTexts, TheCorrectionLimitNoticeNamesTheBandsItPulledIn)
{
    // The pairs hold a zero-based band index and the gain before limiting, so index 3 reads as
    // band 4.
    EXPECT_EQ (correctionLimitNotice (3.0f, { { 3, 3.9f } }),
               "1 band was pulled in to the new limit of 3 dB: band 4 (was +3.9 dB). To get it back, raise the limit and undo (Ctrl+Z).");

    // Band numbers as the user sees them, the first four named and the rest counted.
    const auto text = correctionLimitNotice (6.0f, { { 0, 7.0f }, { 1, -6.5f }, { 5, 8.0f }, { 9, 6.1f }, { 22, -9.0f }, { 23, 12.0f } });
    // Six bands were passed in, so indices 22 and 23 become the "2 more". Only the start is
    // compared, which leaves the closing advice free to change.
    EXPECT_TRUE (text.startsWith ("6 bands were pulled in to the new limit of 6 dB: band 1 (was +7.0 dB), band 2 (was -6.5 dB), band 6 (was +8.0 dB), band 10 (was +6.1 dB) and 2 more."))
        << text;
}
