#include "curve/CurveMetrics.h"

#include <algorithm>
#include <cmath>

// Both scores are stored with two decimals and compared across sessions, so everything is
// 32-bit float and summed in band order: a different order could move the last digit.

namespace
{
/** Clamps a score to 0..100; a non-number counts as the bottom of the range. */
float clampScore (float score) noexcept
{
    return score >= 0.0f ? std::min (score, 100.0f) : 0.0f;
}

float largestMagnitude (const BandGains& gains) noexcept
{
    float largest = 0.0f;

    for (auto g : gains)
        largest = std::max (largest, std::abs (g));

    return largest;
}

/** Per-band consistency across commits. Until the fifth commit the evidence is thin, so the
    score is pulled towards the neutral 0.5. */
float stabilityScore (const CalibrationStats& stats) noexcept
{
    const auto n = stats.commitCount;

    if (n < 2)
        return 0.5f;

    const auto degreesOfFreedom = (float) (n - 1);
    float scoreSum = 0.0f;

    for (auto m2 : stats.bandM2)
    {
        const auto variance = std::max (m2 / degreesOfFreedom, 0.0f);
        const auto sd = std::sqrt (variance);
        scoreSum += sd <= 0.0f ? 1.0f : (sd >= 2.0f ? 0.0f : 1.0f - sd * 0.5f);
    }

    const auto mean = scoreSum / (float) kNumBands;
    const auto weight = std::clamp (degreesOfFreedom * 0.25f, 0.0f, 1.0f);
    return (1.0f - weight) * 0.5f + weight * mean;
}

float revisitScore (const CalibrationStats& stats) noexcept
{
    if (stats.revisitCount <= 0)
        return 0.5f;

    const auto meanDistance = stats.revisitDeltaSum / (float) stats.revisitCount;

    if (meanDistance <= 0.5f)
        return 1.0f;

    if (meanDistance >= 3.0f)
        return 0.0f;

    return 1.0f - (meanDistance - 0.5f) / 2.5f;
}

float coverageScore (const CalibrationStats& stats) noexcept
{
    return std::clamp ((float) stats.getNumCalibratedBands() / (float) kNumBands, 0.0f, 1.0f);
}

float fineTuneScore (const CalibrationStats& stats) noexcept
{
    if (stats.fineTuneCount <= 0)
        return 0.5f;

    const auto meanChange = stats.fineTuneAvgAbsDeltaSum / (float) stats.fineTuneCount;

    if (meanChange <= 0.0f)
        return 1.0f;

    if (meanChange >= 2.0f)
        return 0.0f;

    return 1.0f - meanChange * 0.5f;
}

/** Large corrections are less likely to be right, but a big one can be genuine, so the
    range costs at most 40 % of its weight. */
float rangeScore (const BandGains& workingGains) noexcept
{
    const auto largest = largestMagnitude (workingGains);
    const auto range = largest <= 3.0f ? 1.0f : (largest >= 12.0f ? 0.0f : 1.0f - (largest - 3.0f) / 9.0f);
    return 1.0f - (1.0f - range) * 0.4f;
}
} // namespace

float computeCurveQuality (const BandGains& gains) noexcept
{
    float stepSum = 0.0f;

    for (size_t i = 0; i + 1 < gains.size(); ++i)
        stepSum += std::abs (gains[i] - gains[i + 1]);

    float magnitudeSum = 0.0f;

    for (auto g : gains)
        magnitudeSum += std::abs (g);

    const auto roughness = stepSum / (float) (kNumBands - 1);
    const auto meanAbs = magnitudeSum / (float) kNumBands;
    const auto maxAbs = largestMagnitude (gains);

    return clampScore (100.0f - roughness * 12.0f - meanAbs * 4.5f - maxAbs * 1.5f);
}

float computeCalibrationConfidence (const CalibrationStats& stats, const BandGains& workingGains) noexcept
{
    const auto r = revisitScore (stats);
    const auto s = stabilityScore (stats);
    const auto c = coverageScore (stats);
    const auto f = fineTuneScore (stats);
    const auto e = rangeScore (workingGains);

    return clampScore ((r * 0.2f + s * 0.4f + c * 0.15f + f * 0.15f + e * 0.1f) * 100.0f);
}
