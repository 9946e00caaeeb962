#include "curve/GuidedRecord.h"

#include <algorithm>
#include <cmath>

bool GuidedRecord::isEmpty() const noexcept
{
    return planLength <= 0 && ! hasAnyMatch();
}

int GuidedRecord::getNumMatches (int band) const noexcept
{
    if (band < 0 || band >= kNumBands)
        return 0;

    return std::clamp ((int) matchCount[(size_t) band], 0, kMaxMatches);
}

bool GuidedRecord::hasAnyMatch() const noexcept
{
    for (int band = 0; band < kNumBands; ++band)
        if (getNumMatches (band) > 0)
            return true;

    return false;
}

void GuidedRecord::addMatch (int band, float gainDb) noexcept
{
    if (band < 0 || band >= kNumBands || ! std::isfinite (gainDb))
        return;

    auto& values = matches[(size_t) band];
    const int n = getNumMatches (band);

    if (n == kMaxMatches)
    {
        std::rotate (values.begin(), values.begin() + 1, values.end());
        values[(size_t) kMaxMatches - 1] = gainDb;
        return;
    }

    values[(size_t) n] = gainDb;
    matchCount[(size_t) band] = (int8_t) (n + 1);
}

float GuidedRecord::mean (int band) const noexcept
{
    const int n = getNumMatches (band);

    if (n == 0)
        return 0.0f;

    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        sum += matches[(size_t) band][(size_t) i];

    return (float) (sum / n);
}

float GuidedRecord::spread (int band) const noexcept
{
    const int n = getNumMatches (band);

    if (n < 2)
        return 0.0f;

    const double m = mean (band);
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double d = matches[(size_t) band][(size_t) i] - m;
        sum += d * d;
    }

    return (float) std::sqrt (sum / (n - 1));
}

float GuidedRecord::range (int band) const noexcept
{
    const int n = getNumMatches (band);

    if (n < 2)
        return 0.0f;

    const auto& values = matches[(size_t) band];
    const auto [low, high] = std::minmax_element (values.begin(), values.begin() + n);
    return *high - *low;
}

int GuidedRecord::comparisonOf (int band) const noexcept
{
    if (band < 0 || band >= kNumBands)
        return -1;

    const int comparison = comparedWith[(size_t) band] - 1;
    return comparison >= 0 && comparison < kNumBands && comparison != band ? comparison : -1;
}

void GuidedRecord::setComparisons (const std::array<int, kNumBands>& comparisons) noexcept
{
    for (int band = 0; band < kNumBands; ++band)
    {
        const int comparison = comparisons[(size_t) band];
        comparedWith[(size_t) band] = (int8_t) (comparison >= 0 && comparison < kNumBands && comparison != band ? comparison + 1 : 0);
    }
}

bool GuidedRecord::hasChainedBands() const noexcept
{
    for (int band = 0; band < kNumBands; ++band)
        if (comparisonOf (band) >= 0)
            return true;

    return false;
}

float GuidedRecord::confidence (int band) const noexcept
{
    float figure = ownConfidence (band);

    // Along the chain toward the reference; a chain that would come back on itself (only a
    // hand-edited file can hold one) stops after as many links as there are bands.
    for (int link = comparisonOf (band), steps = 0; figure >= 0.0f && link >= 0 && steps < kNumBands; link = comparisonOf (link), ++steps)
    {
        const float carried = ownConfidence (link);

        // A comparison matched fewer than twice shows no spread: nothing to add.
        if (carried > 0.0f)
            figure = std::sqrt (figure * figure + carried * carried);
    }

    return figure;
}

float GuidedRecord::ownConfidence (int band) const noexcept
{
    const int n = getNumMatches (band);

    if (n < 2)
        return -1.0f;

    // The spread of two to eight matches is itself uncertain, so the plain standard error
    // would cover the band's error less often than a 1-sigma figure should (58 % from three
    // matches); the Student-t quantile of a 1-sigma interval with n - 1 degrees of freedom
    // makes it a true 68 % interval. From eight matches on it is within 8 % of sd / sqrt(n).
    static constexpr float oneSigmaT[] = { 1.8373f, 1.3213f, 1.1969f, 1.1416f, 1.1105f, 1.0906f, 1.0767f };
    const float t = oneSigmaT[(size_t) std::min (n - 1, (int) std::size (oneSigmaT)) - 1];
    return t * spread (band) / std::sqrt ((float) n);
}

float GuidedRecord::overallConfidence() const noexcept
{
    double sum = 0.0;
    int counted = 0;

    for (int band = 0; band < kNumBands; ++band)
    {
        const float c = confidence (band);

        if (c >= 0.0f)
        {
            sum += (double) c * c;
            ++counted;
        }
    }

    return counted > 0 ? (float) std::sqrt (sum / counted) : -1.0f;
}

void GuidedRecord::popPlan() noexcept
{
    if (planLength <= 0)
        return;

    std::copy (plan.begin() + 1, plan.begin() + planLength, plan.begin());
    --planLength;
}

void GuidedRecord::appendToPlan (const int* bands, int count) noexcept
{
    for (int i = 0; i < count && planLength < kMaxPlan; ++i)
        if (bands[i] >= 0 && bands[i] < kNumBands)
            plan[(size_t) planLength++] = (int8_t) bands[i];
}
