#include "engine/CalibrationBalance.h"

#include "engine/BandBalance.h"
#include "engine/LoudnessModel.h"
#include "engine/NoiseLeveller.h"
#include "engine/SafetyLimiter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ListeningLevel
{
double referenceSpl (int level) noexcept
{
    return 65.0 + 10.0 * clampLevel (level);
}

float referenceScaleDb (int level) noexcept
{
    return -22.0f + 4.0f * (float) clampLevel (level);
}

const char* displayName (int level) noexcept
{
    switch (clampLevel (level))
    {
        case kQuiet:
            return "Quiet";
        case kLoud:
            return "Loud";
        default:
            return "Moderate";
    }
}
} // namespace ListeningLevel

namespace CalibrationBalanceMath
{
float bandHeadroomDb (float masterLevel, float referenceScaleDb) noexcept
{
    if (! (masterLevel > 0.0f))
        return std::numeric_limits<float>::infinity();

    // The levelled noise has an RMS of 0.1 before the master level and the reference scale.
    const float rms = 0.1f * masterLevel * std::pow (10.0f, 0.05f * referenceScaleDb);
    return 20.0f * std::log10 (CalibrationBalance::ceilingRms() / rms);
}
} // namespace CalibrationBalanceMath

float CalibrationBalance::ceilingRms() noexcept
{
    return 0.98f * SafetyLimiter::kCeiling / kPeakToRms;
}

CalibrationBalance CalibrationBalance::compute (double rate, bool isBalanced, int targetChoice, int levelChoice)
{
    CalibrationBalance result;
    result.sampleRate = rate > 0.0 ? rate : 44100.0;
    result.balanced = isBalanced;
    result.target = targetChoice;
    result.level = ListeningLevel::clampLevel (levelChoice);

    if (! isBalanced)
        return result;

    result.referenceScaleDb = ListeningLevel::referenceScaleDb (result.level);
    const LoudnessModel model;

    for (int width = 0; width < 3; ++width)
    {
        for (int colour = 0; colour < 2; ++colour)
        {
            BandBalance::Settings settings;
            settings.sampleRate = result.sampleRate;
            settings.colour = noiseColourFromIndex (colour);
            settings.width = bandNoiseWidthFromIndex (width);
            settings.target = targetChoice;
            settings.referenceSpl = ListeningLevel::referenceSpl (result.level);
            result.offsets[(size_t) configuration (width, colour)] = BandBalance::compute (model, settings);
        }
    }

    return result;
}

float CalibrationBalance::nodeCeilingDb (int band, int width, int colour, float masterLevel) const noexcept
{
    if (! balanced)
        return 12.0f;

    const float offset = offsets[(size_t) configuration (width, colour)][(size_t) clampBand (band)];
    return CalibrationBalanceMath::bandHeadroomDb (masterLevel, referenceScaleDb) - offset;
}

bool CalibrationBalance::isMatchable (int band, int width, int colour, float masterLevel) const noexcept
{
    return ! balanced || nodeCeilingDb (band, width, colour, masterLevel) >= kMinimumTravelDb;
}

float CalibrationBalance::referenceRmsDbfs (float masterLevel) const noexcept
{
    if (! (masterLevel > 0.0f))
        return -std::numeric_limits<float>::infinity();

    const float levelled = 10.0f * std::log10 (NoiseLeveller::kTargetMeanSquare);
    return levelled + 20.0f * std::log10 (std::min (masterLevel, 1.0f)) + (balanced ? referenceScaleDb : 0.0f);
}

bool CalibrationBalance::operator== (const CalibrationBalance& other) const noexcept
{
    return balanced == other.balanced && target == other.target && level == other.level && sampleRate == other.sampleRate
           && referenceScaleDb == other.referenceScaleDb && offsets == other.offsets;
}
