#include "engine/CalibrationBalance.h"

#include "engine/BandBalance.h"
#include "engine/LoudnessModel.h"
#include "engine/NoiseLeveller.h"
#include "engine/SafetyLimiter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

namespace
{
std::vector<LoudnessModel::Line> scaledBy (std::vector<LoudnessModel::Line> lines, double gainDb)
{
    const double factor = std::pow (10.0, gainDb / 10.0);

    for (auto& line : lines)
        line.intensity *= factor;

    return lines;
}

/** Lays out the chains of one width and colour. Each band beyond reach of the reference is
    compared with its anchor, the outermost band on its side balanced against the reference, at
    the loudest level at which both fit under `gainLimitDb` (node at 0 dB), until that level
    would fall below the least loudness a match is offered at.

    One match between a band and the reference: the error of a person's judgement adds up match
    by match along a chain, so a band compared with its neighbour, that one with its own and so
    on carried 2 dB x sqrt (links + 1) nine bands out, where the anchor leaves 2 dB x sqrt 2.
    The anchor always fits: it reaches the reference's loudness with travel to spare, and every
    band it anchors plays quieter than that. */
void layOutChains (CalibrationBalance& balance, int configuration, const LoudnessModel& model, const BandBalance::Settings& settings, float gainLimitDb)
{
    auto& offsets = balance.offsets[(size_t) configuration];
    auto& comparisons = balance.comparisons[(size_t) configuration];
    auto& comparisonOffsets = balance.comparisonOffsets[(size_t) configuration];
    auto& loudness = balance.matchLoudness[(size_t) configuration];
    const double referenceMeanSquare = NoiseLeveller::kTargetMeanSquare;
    const double referenceLoudness = model.loudness (BandBalance::atEardrum (BandBalance::noiseLines (settings, -1), settings, referenceMeanSquare));
    int lowest = kNumBands, highest = -1;

    for (int band = 0; band < kNumBands; ++band)
    {
        loudness[(size_t) band] = (float) referenceLoudness;

        if (offsets[(size_t) band] <= gainLimitDb)
        {
            lowest = std::min (lowest, band);
            highest = std::max (highest, band);
        }
    }

    if (highest < 0)
        return;

    auto eardrum = [&] (int band) { return BandBalance::atEardrum (BandBalance::noiseLines (settings, band), settings, referenceMeanSquare); };

    auto chainSide = [&] (int anchor, int step) {
        const auto anchorLines = eardrum (anchor);

        for (int band = anchor + step; band >= 0 && band < kNumBands; band += step)
        {
            const auto bandLines = eardrum (band);

            // The band at the limit sets the level, unless its anchor would pass the limit
            // there first.
            double level = model.loudness (scaledBy (bandLines, gainLimitDb));
            double bandGain = gainLimitDb;
            double anchorGain = BandBalance::gainForLoudness (model, anchorLines, level, gainLimitDb);

            if (anchorGain > gainLimitDb)
            {
                level = model.loudness (scaledBy (anchorLines, gainLimitDb));
                anchorGain = gainLimitDb;
                bandGain = BandBalance::gainForLoudness (model, bandLines, level, gainLimitDb);
            }

            // Further out the bands only grow quieter at the limit: the side ends here.
            if (! (level >= CalibrationBalance::kMinimumChainLoudness))
                return;

            offsets[(size_t) band] = (float) bandGain;
            comparisons[(size_t) band] = anchor;
            comparisonOffsets[(size_t) band] = (float) anchorGain;
            loudness[(size_t) band] = (float) level;
        }
    };

    chainSide (lowest, -1);
    chainSide (highest, 1);
}
} // namespace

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

            // A hundredth of a dB under the limit, so that float rounding of the ceiling cannot
            // take a laid-out band below its travel.
            const float limit = CalibrationBalanceMath::bandHeadroomDb (kDesignMasterLevel, result.referenceScaleDb) - kMinimumTravelDb - 0.01f;
            layOutChains (result, configuration (width, colour), model, settings, limit);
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
    if (! balanced)
        return true;

    // Along the chain to the reference: every band and every comparison keeps its travel.
    for (int b = clampBand (band), links = 0; links <= kNumBands; ++links)
    {
        if (nodeCeilingDb (b, width, colour, masterLevel) < kMinimumTravelDb)
            return false;

        const int next = comparisonBand (b, width, colour);

        if (next < 0)
            return true;

        const float comparisonCeiling = CalibrationBalanceMath::bandHeadroomDb (masterLevel, referenceScaleDb) - comparisonOffsets[(size_t) configuration (width, colour)][(size_t) b];

        if (comparisonCeiling < kMinimumTravelDb)
            return false;

        b = next;
    }

    return false;
}

int CalibrationBalance::comparisonBand (int band, int width, int colour) const noexcept
{
    if (! balanced)
        return -1;

    const int next = comparisons[(size_t) configuration (width, colour)][(size_t) clampBand (band)];
    return next >= 0 && next < kNumBands ? next : -1;
}

int CalibrationBalance::chainLength (int band, int width, int colour) const noexcept
{
    int links = 0;

    for (int b = comparisonBand (band, width, colour); b >= 0 && links < kNumBands; b = comparisonBand (b, width, colour))
        ++links;

    return links;
}

float CalibrationBalance::chainErrorDb (int band, int width, int colour) const noexcept
{
    return kMatchErrorDb * std::sqrt ((float) (chainLength (band, width, colour) + 1));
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
           && referenceScaleDb == other.referenceScaleDb && offsets == other.offsets && comparisons == other.comparisons
           && comparisonOffsets == other.comparisonOffsets && matchLoudness == other.matchLoudness;
}
