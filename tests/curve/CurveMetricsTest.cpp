/*
 * Checks the curve quality and calibration confidence scores against values worked out by hand.
 * Small builders make gain arrays and calibration records that differ from a neutral one in a
 * single respect, and a table pairs each computation with its expected score. One test walks that
 * table; a second combines the extremes of the sub-scores to pin both ends of the confidence
 * range.
 */
#include "curve/CurveMetrics.h"

#include <gtest/gtest.h>

namespace
{
BandGains filled (float value)
{
    BandGains gains {};
    gains.fill (value);
    return gains;
}

BandGains withBand (int band, float value)
{
    BandGains gains {};
    gains[(size_t) band] = value;
    return gains;
}

// Even bands get `value` and odd bands its negation, so neighbours differ by twice the value: 12
// gives 24 dB steps.
BandGains alternating (float value)
{
    BandGains gains {};

    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = i % 2 == 0 ? value : -value;

    return gains;
}

// `m2` is the sum of squared deviations, not the variance. The score divides it by commitCount -
// 1, so committed (3, 8.0f) means 8 / 2 = 4, a deviation of 2 dB per band.
CalibrationStats committed (int commitCount, float m2)
{
    CalibrationStats stats;
    stats.commitCount = commitCount;
    stats.bandM2.fill (m2);
    return stats;
}

// `deltaSum` is a total over the revisits: revisited (4, 7.0f) averages 1.75 dB, halfway between
// 0.5 dB (full score) and 3 dB (none), which lands on the neutral 47.5.
CalibrationStats revisited (int count, float deltaSum)
{
    CalibrationStats stats;
    stats.revisitCount = count;
    stats.revisitDeltaSum = deltaSum;
    return stats;
}

// The sum covers the passes, so fineTuned (2, 4.0f) stands for 2 dB per pass. That takes the
// sub-score from 0.5 to 0 and costs 0.5 x 15 = 7.5 points.
CalibrationStats fineTuned (int count, float avgAbsDeltaSum)
{
    CalibrationStats stats;
    stats.fineTuneCount = count;
    stats.fineTuneAvgAbsDeltaSum = avgAbsDeltaSum;
    return stats;
}

// Marks the first `count` bands; it must not exceed the number of bands. Twelve are half of them
// and add 0.5 x 15 = 7.5 points.
CalibrationStats calibratedBands (int count)
{
    CalibrationStats stats;

    for (int i = 0; i < count; ++i)
        stats.bandCalibrated[(size_t) i] = true;

    return stats;
}

CalibrationStats fullyCalibratedAndStable()
{
    auto stats = committed (5, 0.0f);
    stats.bandCalibrated.fill (true);
    return stats;
}

// Passes a flat curve, so the size of the corrections costs nothing and only the record moves the
// score.
float confidence (const CalibrationStats& stats)
{
    return computeCalibrationConfidence (stats, BandGains {});
}

// Here the record is the fresh one and the curve varies. The cost grows from 0 at 3 dB to 4 points
// at 12 dB, so 7.5 dB, the midpoint, costs 2.
float confidenceWithLargest (float largestCorrection)
{
    return computeCalibrationConfidence ({}, withBand (11, largestCorrection));
}

struct MetricCase
{
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; each builds its own
    // input when the test calls it.
    float (*compute)();
    float expected;
};

// A fresh record scores R 0.5 x 0.2 + S 0.5 x 0.4 + C 0 + F 0.5 x 0.15 + E 1 x 0.1 = 47.5;
// the confidence cases below change one sub-score each against that baseline.
const MetricCase metricCases[] = {
    { "quality: flat curve", [] { return computeCurveQuality ({}); }, 100.0f },
    { "quality: every band at +2 dB", [] { return computeCurveQuality (filled (2.0f)); }, 88.0f },
    { "quality: band 5 at +6 dB", [] { return computeCurveQuality (withBand (5, 6.0f)); }, 83.614f },
    { "quality: band 0 at +6 dB has one neighbour", [] { return computeCurveQuality (withBand (0, 6.0f)); }, 86.745f },
    { "quality: alternating +-12 dB is clamped to 0", [] { return computeCurveQuality (alternating (12.0f)); }, 0.0f },
    { "quality: every band at -12 dB, cut counts like boost", [] { return computeCurveQuality (filled (-12.0f)); }, 28.0f },

    { "confidence: fresh curve", [] { return confidence ({}); }, 47.5f },
    { "confidence: fully calibrated, five stable commits", [] { return confidence (fullyCalibratedAndStable()); }, 82.5f },
    { "confidence: one commit keeps stability neutral", [] { return confidence (committed (1, 50.0f)); }, 47.5f },
    { "confidence: two commits weigh stability by a quarter", [] { return confidence (committed (2, 0.0f)); }, 52.5f },
    { "confidence: sd 2 dB on every band, three commits", [] { return confidence (committed (3, 8.0f)); }, 37.5f },
    { "confidence: sd 1 dB on every band, five commits", [] { return confidence (committed (5, 4.0f)); }, 47.5f },
    { "confidence: revisits 0.5 dB off on average", [] { return confidence (revisited (2, 1.0f)); }, 57.5f },
    { "confidence: revisits 3 dB off on average", [] { return confidence (revisited (2, 6.0f)); }, 37.5f },
    { "confidence: revisits 1.75 dB off on average", [] { return confidence (revisited (4, 7.0f)); }, 47.5f },
    { "confidence: half the bands calibrated", [] { return confidence (calibratedBands (12)); }, 55.0f },
    { "confidence: a fine-tune pass that changed nothing", [] { return confidence (fineTuned (1, 0.0f)); }, 55.0f },
    { "confidence: fine-tune passes changing 2 dB per band", [] { return confidence (fineTuned (2, 4.0f)); }, 40.0f },
    { "confidence: largest correction 3 dB costs nothing", [] { return confidenceWithLargest (3.0f); }, 47.5f },
    { "confidence: largest correction 7.5 dB", [] { return confidenceWithLargest (7.5f); }, 45.5f },
    { "confidence: largest correction 12 dB costs 4 points", [] { return confidenceWithLargest (12.0f); }, 43.5f },
    { "confidence: largest correction -12 dB costs 4 points", [] { return confidenceWithLargest (-12.0f); }, 43.5f },
};
} // namespace

TEST (CurveMetrics, MatchTheWorkedValues)
{
    for (const auto& c : metricCases)
    {
        SCOPED_TRACE (c.what);
        // Three decimals is what the worked values give; the file keeps two.
        EXPECT_NEAR (c.compute(), c.expected, 5.0e-4f);
    }
}

TEST (CurveMetrics, ConfidenceStaysWithinRangeForExtremeRecords)
{
    // Ten revisits and three fine-tune passes with zero sums lift those two sub-scores from 0.5 to
    // 1, adding 10 + 7.5 to the 82.5 of the stable record.
    auto best = fullyCalibratedAndStable();
    best.revisitCount = 10;
    best.fineTuneCount = 3;
    EXPECT_NEAR (confidence (best), 100.0f, 1.0e-4f);

    // Variance 1000 / 8 = 125, a 24 dB revisit delta and a 12 dB fine-tune delta each drive their
    // sub-score to 0, and no band is calibrated. What remains is the correction part at 12 dB, 10
    // - 4 = 6 points, so the lowest score here is not 0.
    CalibrationStats worst;
    worst.commitCount = 9;
    worst.bandM2.fill (1000.0f);
    worst.revisitCount = 1;
    worst.revisitDeltaSum = 24.0f;
    worst.fineTuneCount = 1;
    worst.fineTuneAvgAbsDeltaSum = 12.0f;
    EXPECT_NEAR (computeCalibrationConfidence (worst, filled (12.0f)), 6.0f, 1.0e-4f);
}
