#include "export/ExportCurvePreparation.h"

#include "storage/Preferences.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Three-point mean in which an edge band stands in for its missing neighbour, so the edges
    are pulled towards their only neighbour half as much as an inner band. */
float mean3 (const BandGains& s, int k)
{
    const float sum = s[(size_t) std::max (k - 1, 0)] + s[(size_t) k] + s[(size_t) std::min (k + 1, kNumBands - 1)];
    return sum / 3.0f;
}

/** Five-point mean; only defined for 2 <= k <= 21. */
float mean5 (const BandGains& s, int k)
{
    const float sum = s[(size_t) k - 2] + s[(size_t) k - 1] + s[(size_t) k] + s[(size_t) k + 1] + s[(size_t) k + 2];
    return sum / 5.0f;
}

bool isInnerBand (int k)
{
    return k >= 2 && k <= kNumBands - 3;
}

/** A band more than 6 dB below both neighbours. Medium smoothing widens the mean there because
    a notch that narrow falls between the bands of most other equalisers, and a three-point
    mean would carry too much of it into them. */
bool isNarrowDip (const BandGains& s, int k)
{
    return (s[(size_t) k - 1] - s[(size_t) k]) > 6.0f && (s[(size_t) k + 1] - s[(size_t) k]) > 6.0f;
}

float smoothedGain (const BandGains& s, int k, ExportSmoothing smoothing)
{
    switch (smoothing)
    {
        case ExportSmoothing::low:
            return mean3 (s, k);
        case ExportSmoothing::high:
            return isInnerBand (k) ? mean5 (s, k) : mean3 (s, k);
        case ExportSmoothing::medium:
        default:
            return isInnerBand (k) && isNarrowDip (s, k) ? mean5 (s, k) : mean3 (s, k);
    }
}

float clampToExportLimit (float gain)
{
    return juce::jlimit (-kExportGainLimitDb, kExportGainLimitDb, gain);
}

/** A triangle on a log2 frequency axis: 0 at 200 Hz, +2 dB at 2 kHz, 0 again at 8 kHz. */
double midrangeLiftDb (double frequencyHz)
{
    if (! (frequencyHz > 0.0))
        return 0.0;

    const double f = std::log2 (frequencyHz);
    const double foot = std::log2 (200.0);
    const double peak = std::log2 (2000.0);
    const double upperFoot = std::log2 (8000.0);

    if (f >= foot && f <= peak)
        return 2.0 * juce::jlimit (0.0, 1.0, (f - foot) / (peak - foot));

    if (f > peak && f <= upperFoot)
        return 2.0 * (1.0 - juce::jlimit (0.0, 1.0, (f - peak) / (upperFoot - peak)));

    return 0.0;
}

bool isUsableRange (double lowHz, double highHz)
{
    return lowHz > 0.0 && highHz > 0.0 && lowHz < highHz;
}

bool isInRange (double frequencyHz, double lowHz, double highHz)
{
    return frequencyHz >= lowHz && frequencyHz <= highHz;
}

/** The band closest to `centreHz` on a log2 axis; the lower band keeps a tie. */
int nearestBand (double centreHz, const ExportCurve& curve)
{
    int best = 0;
    double bestDistance = std::abs (std::log2 (curve.frequencyHz[0] / centreHz));

    for (int k = 1; k < kNumBands; ++k)
    {
        const double distance = std::abs (std::log2 (curve.frequencyHz[(size_t) k] / centreHz));

        if (distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }

    return best;
}
} // namespace

ExportPreferences exportPreferencesFrom (const Preferences& preferences)
{
    return { preferences.prefExportSmoothing, preferences.prefExportMidrangeComp };
}

ExportSmoothing clampedExportSmoothing (ExportSmoothing smoothing) noexcept
{
    return static_cast<ExportSmoothing> (juce::jlimit (static_cast<int> (ExportSmoothing::low), static_cast<int> (ExportSmoothing::high), static_cast<int> (smoothing)));
}

ExportCurve prepareExportCurve (const ExportSource& source, const ExportPreferences& preferences)
{
    ExportCurve curve;
    const auto smoothing = clampedExportSmoothing (preferences.smoothing);

    for (int k = 0; k < kNumBands; ++k)
    {
        const auto band = (size_t) k;
        curve.frequencyHz[band] = bandCentreFrequency (k);

        // Every band is smoothed from the raw gains, never from a neighbour already smoothed.
        float gain = clampToExportLimit (smoothedGain (source.gains, k, smoothing));

        // The lift goes on after the first clamp, so a band pinned at -6 dB still gets it.
        if (preferences.midrangeCompensation)
            gain += (float) midrangeLiftDb (curve.frequencyHz[band]);

        curve.gainDb[band] = clampToExportLimit (gain);
    }

    return curve;
}

float rangeAverageGain (double lowHz, double highHz, const ExportCurve& curve)
{
    if (! isUsableRange (lowHz, highHz))
        return 0.0f;

    float sum = 0.0f;
    int count = 0;

    for (int k = 0; k < kNumBands; ++k)
    {
        if (isInRange (curve.frequencyHz[(size_t) k], lowHz, highHz))
        {
            sum += curve.gainDb[(size_t) k];
            ++count;
        }
    }

    if (count > 0)
        return sum / (float) count;

    return curve.gainDb[(size_t) nearestBand (std::sqrt (lowHz * highHz), curve)];
}

float rangeWeightedGain (double lowHz, double highHz, const ExportCurve& curve)
{
    if (! isUsableRange (lowHz, highHz))
        return 0.0f;

    const double centreHz = std::sqrt (lowHz * highHz);
    float weightedSum = 0.0f;
    float totalWeight = 0.0f;

    for (int k = 0; k < kNumBands; ++k)
    {
        const double frequency = curve.frequencyHz[(size_t) k];

        if (isInRange (frequency, lowHz, highHz))
        {
            const float weight = 1.0f / ((float) std::abs (std::log2 (frequency / centreHz)) + 1.0f);
            weightedSum += weight * curve.gainDb[(size_t) k];
            totalWeight += weight;
        }
    }

    if (totalWeight > 0.0f)
        return weightedSum / totalWeight;

    return rangeAverageGain (lowHz, highHz, curve);
}
