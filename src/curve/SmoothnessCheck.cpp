#include "curve/SmoothnessCheck.h"

#include "curve/NumberFormatting.h"

#include <cmath>

namespace
{
/** Band values sit on a 0.1 dB grid but are 32-bit floats, so two bands that read exactly
    7.0 dB apart (say -11.9 and -4.9) can differ by a hair less. The same 1e-4 dB that decides
    whether a gesture moved a band keeps those pairs on the warning side. */
constexpr float kGridTolerance = 1.0e-4f;
} // namespace

AdjacentDifference findLargestAdjacentDifference (const BandGains& gains) noexcept
{
    AdjacentDifference result;

    for (int i = 0; i + 1 < kNumBands; ++i)
    {
        const auto d = std::abs (gains[(size_t) i] - gains[(size_t) i + 1]);

        if (d > result.largest)
        {
            result.largest = d;
            result.lowerBand = i;
        }
    }

    return result;
}

bool exceedsSmoothnessThreshold (const AdjacentDifference& difference) noexcept
{
    return difference.lowerBand >= 0
           && difference.largest >= kSmoothnessWarningThresholdDb - kGridTolerance;
}

juce::String smoothnessWarningMessage (const AdjacentDifference& difference)
{
    return "Large adjacent corrections may reduce translation.\n\nMax adjacent difference: "
           + formatFixedPoint ((double) difference.largest, 1)
           + " dB (between bands " + juce::String (difference.lowerBand + 1)
           + " and " + juce::String (difference.lowerBand + 2) + ").";
}

std::optional<juce::String> checkCurveSmoothness (const BandGains& workingGains, bool warningEnabled)
{
    if (! warningEnabled)
        return std::nullopt;

    const auto difference = findLargestAdjacentDifference (workingGains);

    if (! exceedsSmoothnessThreshold (difference))
        return std::nullopt;

    return smoothnessWarningMessage (difference);
}
