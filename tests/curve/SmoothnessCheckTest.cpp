/*
 * Checks the warning about large gain steps between neighbouring bands and the search for the
 * largest step behind it. Helpers build sparse or stepped curves and the exact message text. Band
 * indices in the curves count from 0, while the message counts from 1.
 */
#include "curve/SmoothnessCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Unlisted bands stay at 0 dB, so a lone band inside the range makes two equal steps, one on each
// side.
BandGains curveWith (std::vector<std::pair<int, float>> bands)
{
    BandGains gains {};

    for (auto [band, value] : bands)
        gains[(size_t) band] = value;

    return gains;
}

/** `low` up to band `firstHighBand` - 1, `high` from there on: one step and nothing else. */
BandGains stepCurve (int firstHighBand, float low, float high)
{
    BandGains gains {};

    for (int i = 0; i < kNumBands; ++i)
        gains[(size_t) i] = i < firstHighBand ? low : high;

    return gains;
}

// Takes the number as shown to the user: a step between indices 3 and 4 is lowerBandNumber 4.
std::string warningFor (const char* difference, int lowerBandNumber)
{
    return std::string ("Large adjacent corrections may reduce translation.\n\nMax adjacent difference: ")
           + difference + " dB (between bands " + std::to_string (lowerBandNumber) + " and "
           + std::to_string (lowerBandNumber + 1) + ").";
}
} // namespace

// The threshold of 7.0 dB is inclusive. As floats, -4.9 minus -11.9 comes out just under 7, so a
// bare comparison with 7.0 would miss a step that reads as 7.0 in the message.
TEST (SmoothnessCheck, WarnsOnlyAboutLargeStepsWhenEnabled)
{
    struct Case
    {
        const char* what;
        BandGains gains;
        bool enabled;
        std::string expectedMessage; // empty: no warning
    };

    const Case cases[] = {
        { "7.0 dB between bands 3 and 4 names bands 4 and 5", curveWith ({ { 4, 7.0f } }), true, warningFor ("7.0", 4) },
        { "6.9 dB is below the threshold", curveWith ({ { 4, 6.9f } }), true, {} },
        { "two pairs 9 dB apart: the lower pair is named", curveWith ({ { 2, 9.0f }, { 10, -4.5f }, { 11, 4.5f } }), true, warningFor ("9.0", 2) },
        { "the largest step wins over an earlier smaller one", curveWith ({ { 0, 8.0f }, { 20, -12.0f }, { 21, 12.0f } }), true, warningFor ("24.0", 21) },
        { "-11.9 and -4.9 on the slider grid read 7.0 apart", stepCurve (16, -11.9f, -4.9f), true, warningFor ("7.0", 16) },
        { "preference off: never, however jagged", curveWith ({ { 5, -12.0f }, { 6, 12.0f } }), false, {} },
        { "flat curve", curveWith ({}), true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto message = checkCurveSmoothness (c.gains, c.enabled);

        // An empty expectation demands no message at all, not an empty one. In the other branch a
        // missing warning turns into an empty string and fails the comparison.
        if (c.expectedMessage.empty())
            EXPECT_FALSE (message.has_value()) << message.value_or (juce::String()).toStdString();
        else
            EXPECT_EQ (message.value_or (juce::String()).toStdString(), c.expectedMessage);
    }
}

// The flat curve gives -1, which is not a valid band index, so callers must test for it before
// using the result.
TEST (SmoothnessCheck, FindsTheLowestOfTheLargestPairsAndNoneForAFlatCurve)
{
    const auto flat = findLargestAdjacentDifference ({});
    EXPECT_EQ (flat.lowerBand, -1);
    EXPECT_EQ (flat.largest, 0.0f);

    // Four steps tie at 3 dB: 7-8, 8-9, 16-17 and 17-18. The first found wins, hence 7.
    const auto tie = findLargestAdjacentDifference (curveWith ({ { 8, 3.0f }, { 17, -3.0f } }));
    EXPECT_EQ (tie.lowerBand, 7);
    EXPECT_FLOAT_EQ (tie.largest, 3.0f);

    // Band 23 is the last and has only a lower neighbour; this fails if the search stops one pair
    // early.
    const auto top = findLargestAdjacentDifference (curveWith ({ { 23, -5.0f } }));
    EXPECT_EQ (top.lowerBand, 22);
    EXPECT_FLOAT_EQ (top.largest, 5.0f);
}
