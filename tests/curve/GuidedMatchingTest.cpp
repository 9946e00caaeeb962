#include "curve/GuidedMatching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{
std::vector<int> planOf (const GuidedRecord& record)
{
    return { record.plan.begin(), record.plan.begin() + record.planLength };
}
} // namespace

TEST (GuidedMatching, TheFirstPassGoesOutwardFromTheMiddleBandToBothEnds)
{
    const auto order = GuidedMatching::firstPassOrder (GuidedMatching::allBands());
    const std::vector<int> expected { 12, 11, 13, 10, 14, 9, 15, 8, 16, 7, 17, 6, 18, 5, 19, 4, 20, 3, 21, 2, 22, 1, 23, 0 };
    EXPECT_EQ (order, expected);

    // Bands left out (not matchable by ear) are skipped, the rest keep their order.
    auto some = GuidedMatching::allBands();
    some[12] = some[0] = some[23] = some[22] = false;
    EXPECT_EQ (GuidedMatching::firstPassOrder (some),
               (std::vector<int> { 11, 13, 10, 14, 9, 15, 8, 16, 7, 17, 6, 18, 5, 19, 4, 20, 3, 21, 2, 1 }));
}

TEST (GuidedMatching, RepeatsAreShuffledAndNeverTheSameBandTwiceInARow)
{
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        const auto precise = GuidedMatching::startSession (GuidedRecord::Repeats::precise, GuidedMatching::allBands(), seed);
        const auto plan = planOf (precise);
        ASSERT_EQ (plan.size(), (size_t) kNumBands * 3) << seed;

        std::map<int, int> counts;

        for (size_t i = 0; i < plan.size(); ++i)
        {
            ++counts[plan[i]];

            if (i > 0)
            {
                ASSERT_NE (plan[i], plan[i - 1]) << "seed " << seed << " at " << i;
            }
        }

        for (int band = 0; band < kNumBands; ++band)
            EXPECT_EQ (counts[band], 3);

        // The repeats are not the first pass again.
        EXPECT_NE (std::vector<int> (plan.begin() + kNumBands, plan.begin() + 2 * kNumBands), GuidedMatching::firstPassOrder (GuidedMatching::allBands()));
    }

    // Quick is the first pass alone; the same seed plans the same session.
    EXPECT_EQ (planOf (GuidedMatching::startSession (GuidedRecord::Repeats::quick, GuidedMatching::allBands(), 3)), GuidedMatching::firstPassOrder (GuidedMatching::allBands()));
    EXPECT_EQ (planOf (GuidedMatching::startSession (GuidedRecord::Repeats::precise, GuidedMatching::allBands(), 9)),
               planOf (GuidedMatching::startSession (GuidedRecord::Repeats::precise, GuidedMatching::allBands(), 9)));

    // Two bands, two repeats each: the only orders keep them apart, whatever came before.
    for (uint32_t seed = 0; seed < 50; ++seed)
    {
        const auto order = GuidedMatching::shuffledWithoutRepeats ({ 4, 4, 9, 9 }, 4, seed);
        EXPECT_EQ (order, (std::vector<int> { 9, 4, 9, 4 })) << seed;
    }
}

TEST (GuidedMatching, BlindStartsLie3To6DbAwayOnAlternateSidesInsideTheRange)
{
    int above = 0, below = 0;

    for (uint32_t seed = 0; seed < 100; ++seed)
    {
        for (int band = 0; band < kNumBands; ++band)
        {
            GuidedRecord record;
            record.seed = seed;
            const auto first = GuidedMatching::blindStart (record, band, 1.0f, 12.0f);
            const auto firstOffset = first - 1.0f;
            ASSERT_GE (std::abs (firstOffset), 3.0f);
            ASSERT_LE (std::abs (firstOffset), 6.0f);
            (firstOffset > 0.0f ? above : below)++;

            // The next start is around the mean of the matches, on the other side.
            record.addMatch (band, -2.0f);
            const auto second = GuidedMatching::blindStart (record, band, 1.0f, 12.0f) + 2.0f;
            ASSERT_GE (std::abs (second), 3.0f);
            ASSERT_LE (std::abs (second), 6.0f);
            ASSERT_NE (second > 0.0f, firstOffset > 0.0f);

            record.addMatch (band, -2.0f);
            const auto third = GuidedMatching::blindStart (record, band, 1.0f, 12.0f) + 2.0f;
            ASSERT_EQ (third > 0.0f, firstOffset > 0.0f);
        }
    }

    // Half the bands start above, half below.
    EXPECT_NEAR (above, below, 200);

    // Near the limit the start goes to the other side; where neither side fits it stays inside.
    GuidedRecord record;

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto start = GuidedMatching::blindStart (record, band, 10.0f, 12.0f);
        EXPECT_LE (start, 7.0f);
        EXPECT_GE (start, 4.0f);
        const auto narrow = GuidedMatching::blindStart (record, band, 0.0f, 3.0f);
        EXPECT_EQ (std::abs (narrow), 3.0f);
    }
}

TEST (GuidedMatching, APreciseBandWhoseMatchesSpreadOver3DbGetsAFourth)
{
    auto record = GuidedMatching::startSession (GuidedRecord::Repeats::precise, GuidedMatching::allBands(), 17);

    // Every band matched at 0, 1, 2 dB (range 2) except bands 5 and 9 (0, 1, 3.5: range 3.5).
    std::map<int, int> seen;

    while (record.isUnfinished())
    {
        const int band = record.nextBand();
        const int n = seen[band]++;
        const float value = n < 2 ? (float) n : ((band == 5 || band == 9) ? 3.5f : 2.0f);

        if (n == 3)
        {
            EXPECT_TRUE (band == 5 || band == 9);
        }

        GuidedMatching::confirmMatch (record, n == 3 ? 1.5f : value);
    }

    for (int band = 0; band < kNumBands; ++band)
    {
        const bool wide = band == 5 || band == 9;
        EXPECT_EQ (record.getNumMatches (band), wide ? 4 : 3) << band;
        EXPECT_FLOAT_EQ (record.mean (band), wide ? 1.5f : 1.0f);
        EXPECT_NEAR (record.confidence (band), wide ? 1.1969f * 1.4719601f / 2.0f : 1.3213f / std::sqrt (3.0f), 1.0e-5f) << band;
    }

    // A Quick session plans no fourth match, however wide.
    auto quick = GuidedMatching::startSession (GuidedRecord::Repeats::quick, GuidedMatching::allBands(), 17);

    while (quick.isUnfinished())
        GuidedMatching::confirmMatch (quick, 5.0f);

    EXPECT_LT (quick.confidence (0), 0.0f);
    EXPECT_LT (quick.overallConfidence(), 0.0f);
}

TEST (GuidedMatching, ConfidenceIsTheStandardErrorOfTheMeanAndTheOverallFigureItsRms)
{
    GuidedRecord record;
    EXPECT_TRUE (record.isEmpty());
    record.addMatch (0, 1.0f);
    EXPECT_LT (record.confidence (0), 0.0f);
    record.addMatch (0, 3.0f);
    // sd sqrt 2 over sqrt 2, widened by the 1-sigma t factor of one degree of freedom.
    EXPECT_FLOAT_EQ (record.confidence (0), 1.8373f);

    record.addMatch (7, 2.0f);
    record.addMatch (7, 2.0f);
    record.addMatch (7, 2.0f);
    EXPECT_FLOAT_EQ (record.confidence (7), 0.0f);

    // RMS over the two bands that have a figure.
    EXPECT_FLOAT_EQ (record.overallConfidence(), 1.8373f / std::sqrt (2.0f));

    // The oldest match leaves when the record is full; non-finite values never enter.
    for (int i = 0; i < GuidedRecord::kMaxMatches; ++i)
        record.addMatch (3, (float) i);

    record.addMatch (3, 100.0f);
    record.addMatch (3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (record.getNumMatches (3), GuidedRecord::kMaxMatches);
    EXPECT_FLOAT_EQ (record.matches[3][0], 1.0f);
    EXPECT_FLOAT_EQ (record.matches[3][GuidedRecord::kMaxMatches - 1], 100.0f);
}

// A chained band's value is its comparison band's plus what its own matches found, so its
// figure carries the whole chain's in quadrature; the file keeps the chain only when there is one.
TEST (GuidedMatching, AChainedBandsConfidenceCarriesItsChainsInQuadrature)
{
    GuidedRecord record;

    for (const auto m : { 0.0f, 2.0f })
    {
        record.addMatch (10, m);       // own 1.8373 * sqrt 2 / sqrt 2
        record.addMatch (9, m);        // the same
        record.addMatch (8, m * 0.5f); // half of it
    }

    record.addMatch (7, 1.0f); // a single match: no spread to show or to carry

    std::array<int, kNumBands> comparisons;
    comparisons.fill (-1);
    comparisons[9] = 10;
    comparisons[8] = 9;
    comparisons[7] = 8;
    comparisons[6] = 6;  // itself: the reference
    comparisons[5] = 40; // out of range: the reference
    record.setComparisons (comparisons);

    EXPECT_TRUE (record.hasChainedBands());
    EXPECT_EQ (record.comparisonOf (8), 9);
    EXPECT_EQ (record.comparisonOf (6), -1);
    EXPECT_EQ (record.comparisonOf (5), -1);
    EXPECT_EQ (record.comparisonOf (-3), -1);

    const float own = 1.8373f;
    EXPECT_FLOAT_EQ (record.confidence (10), own);
    EXPECT_FLOAT_EQ (record.ownConfidence (9), own);
    EXPECT_FLOAT_EQ (record.confidence (9), std::sqrt (2.0f) * own);
    EXPECT_FLOAT_EQ (record.confidence (8), std::sqrt (2.25f) * own);
    EXPECT_LT (record.confidence (7), 0.0f);

    // A chain that comes back on itself (a hand-edited file) ends after as many links as bands.
    comparisons[10] = 8;
    record.setComparisons (comparisons);
    EXPECT_TRUE (std::isfinite (record.confidence (10)));
    EXPECT_GT (record.confidence (10), own);

    // Every band against the reference again: the plain figure.
    comparisons.fill (-1);
    record.setComparisons (comparisons);
    EXPECT_FALSE (record.hasChainedBands());
    EXPECT_FLOAT_EQ (record.confidence (8), 0.5f * own);
}
