#include "curve/CalibrationStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kMoveTolerance = 1.0e-4f;
constexpr float kCommitTolerance = 1.0e-5f;

bool isValidBand (int band) noexcept
{
    return band >= 0 && band < kNumBands;
}

/** Counts come from files too; one that arrives at the top of the range must not overflow. */
int32_t incrementCount (int32_t count) noexcept
{
    // A zero or negative count restarts at 1, which recordCommit in turn treats as the first
    // sample.
    if (count <= 0)
        return 1;

    return count == std::numeric_limits<int32_t>::max() ? count : count + 1;
}
} // namespace

int CalibrationStats::getNumCalibratedBands() const noexcept
{
    return (int) std::count (bandCalibrated.begin(), bandCalibrated.end(), true);
}

CalibrationStats::DragStart CalibrationStats::beginBandDrag (int band, float currentValue) const noexcept
{
    if (! isValidBand (band))
        return {};

    // revisitArmed holds the flag as it was at the press, because endBandDrag may set it; without
    // this copy a band's first adjustment would also count as its own revisit.
    return { currentValue, bandCalibrated[(size_t) band] };
}

bool CalibrationStats::endBandDrag (int band, const DragStart& start, float currentValue, const BandGains& workingGains) noexcept
{
    if (! isValidBand (band))
        return false;

    const auto index = (size_t) band;
    bool flagChanged = false;

    if (! bandCalibrated[index] && std::abs (currentValue - start.dragStartGain) > kMoveTolerance)
    {
        bandCalibrated[index] = true;
        flagChanged = true;
    }

    // A press and release that moves nothing still counts: going back to a band and
    // confirming it by ear is the evidence this statistic is after.
    if (start.revisitArmed && commitCount > 0)
    {
        revisitCount = incrementCount (revisitCount);
        revisitDeltaSum += std::abs (workingGains[index] - lastCommittedGains[index]);
    }

    return flagChanged;
}

bool CalibrationStats::resetBand (int band) noexcept
{
    if (! isValidBand (band) || bandCalibrated[(size_t) band])
        return false;

    bandCalibrated[(size_t) band] = true;
    return true;
}

bool CalibrationStats::isNewCommit (const BandGains& workingGains) const noexcept
{
    if (commitCount <= 0)
        return true;

    for (size_t i = 0; i < workingGains.size(); ++i)
        if (std::abs (workingGains[i] - lastCommittedGains[i]) > kCommitTolerance)
            return true;

    return false;
}

void CalibrationStats::recordCommit (const BandGains& gains) noexcept
{
    const auto n = incrementCount (commitCount);
    commitCount = n;

    for (size_t i = 0; i < gains.size(); ++i)
    {
        const auto x = gains[i];

        if (n == 1)
        {
            bandMean[i] = x;
            bandM2[i] = 0.0f;
        }
        else
        {
            // Commits of 1.0 and 2.0 dB give mean 1.0 and sum 0, then mean 1.5 and sum 0.5 * 1.0 =
            // 0.5. The old mean is kept because the product needs the deviation from both means.
            const auto oldMean = bandMean[i];
            const auto newMean = (x - oldMean) / (float) n + oldMean;
            bandMean[i] = newMean;
            bandM2[i] += (x - newMean) * (x - oldMean);
        }

        lastCommittedGains[i] = x;
    }
}

void CalibrationStats::fineTuneToggled (bool switchedOn, FineTunePass& pass, const BandGains& workingGains) noexcept
{
    if (switchedOn)
    {
        pass.fineTuneInProgress = true;
        pass.fineTuneStartGains = workingGains;
        return;
    }

    // A switch-off without a pass would measure against stale start gains, so it is ignored.
    if (! pass.fineTuneInProgress)
        return;

    pass.fineTuneInProgress = false;

    float totalChange = 0.0f;

    for (size_t i = 0; i < workingGains.size(); ++i)
        totalChange += std::abs (workingGains[i] - pass.fineTuneStartGains[i]);

    fineTuneCount = incrementCount (fineTuneCount);
    // Adds the mean change per band: with 24 bands, two of them moved by 1.2 dB add 2.4 / 24 =
    // 0.1.
    fineTuneAvgAbsDeltaSum += totalChange / (float) kNumBands;
}

void CalibrationStats::applyRecord (const CalibrationStats& stored) noexcept
{
    const auto keptQuality = curveQuality;
    *this = stored;
    curveQuality = keptQuality;
}

void CalibrationStats::clearForNewCurve() noexcept
{
    const auto keptQuality = curveQuality;
    *this = {};
    curveQuality = keptQuality;
}

void CalibrationStats::clearForClose (FineTunePass& pass) noexcept
{
    *this = {};
    pass.fineTuneInProgress = false;
}

void CalibrationStats::clearForFactoryReset() noexcept
{
    bandCalibrated.fill (false);
    guided = {};
}
