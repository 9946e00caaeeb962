/*
 * Computes, band by band, the gain that makes a band of noise as loud as the full-band reference.
 * The noise is first described as a list of power lines, then levelled, shaped by the target
 * response and scaled to sound pressure, and finally scaled in a search until the loudness model
 * gives the wanted value. The functions keep no state between calls. Intensities are powers
 * throughout, so decibels convert with a divisor of 10.
 */
#include "engine/BandBalance.h"

#include "engine/FilterDesign.h"
#include "engine/HeadphoneTarget.h"
#include "engine/NoiseLeveller.h"
#include "engine/NoiseMode.h"
#include "engine/NoisePower.h"

#include <algorithm>
#include <cmath>

namespace
{
double clampTo (double x, double lo, double hi) noexcept
{
    return std::min (hi, std::max (lo, x));
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kLinesPerOctave = 24.0;
constexpr double kLowestLine = 5.0;

// Raw bands fall more than 120 dB below their peak this far out; lines there change nothing.
constexpr double kNegligibleShare = 1e-10;
} // namespace

namespace BandBalance
{
double normalisedTargetDb (int target, double frequency)
{
    double mean = 0.0;

    // The divisor 11 is the number of bands from 8 to 18, so it must change with the loop bounds.
    // The mean is taken over decibels, not powers.
    for (int band = 8; band <= 18; ++band)
        mean += HeadphoneTarget::responseDb (target, bandCentreFrequency (band)) / 11.0;

    return HeadphoneTarget::responseDb (target, frequency) - mean;
}

std::vector<LoudnessModel::Line> noiseLines (const Settings& settings, int bandIndex)
{
    const double sampleRate = settings.sampleRate > 0.0 ? settings.sampleRate : 44100.0;
    const double nyquist = 0.5 * sampleRate;
    const bool pink = settings.colour == NoiseColour::pink;
    const double step = std::pow (2.0, 1.0 / kLinesPerOctave);
    // Half a step either way puts each line at the geometric centre of its cell, so one cell's
    // upper edge is the next one's lower edge and no power is lost or counted twice.
    const double halfStep = std::sqrt (step);

    FilterDesign::BandPassSections sections {};
    const bool band = bandIndex >= 0;

    if (band)
        sections = FilterDesign::bandPassSections (sampleRate, bandCentreFrequency (clampBand (bandIndex)), bandNoiseWidthQ (settings.width));

    // The white source's mean square is spread evenly over 0..Nyquist.
    const double whiteDensity = NoisePower::whiteMeanSquare() / nyquist;
    std::vector<LoudnessModel::Line> lines;
    double peak = 0.0;

    for (double f = kLowestLine; f * halfStep < nyquist; f *= step)
    {
        const double lower = f / halfStep;
        const double upper = std::min (f * halfStep, nyquist);
        const double w = 2.0 * kPi * f / sampleRate;
        // Cells widen in proportion to frequency, so white noise gets more power per line as f
        // rises. The filter gains below are sampled at the centre and stand for the whole cell.
        double power = whiteDensity * (upper - lower);

        if (pink)
            power *= NoisePower::pinkPowerGain (w);

        if (band)
            power *= NoisePower::bandPassPowerGain (sections, w);

        peak = std::max (peak, power);
        lines.push_back ({ f, power });
    }

    // Level as the leveller does, from the exact mean square.
    NoiseLeveller leveller;
    leveller.setMeanSquare (band ? NoisePower::bandMeanSquare (sections, settings.colour) : (pink ? NoisePower::pinkMeanSquare() : NoisePower::whiteMeanSquare()));
    const double gain = leveller.getGain();
    std::vector<LoudnessModel::Line> kept;

    for (const auto& line : lines)
        if (line.intensity > peak * kNegligibleShare)
            kept.push_back ({ line.frequency, line.intensity * gain * gain });

    return kept;
}

std::vector<LoudnessModel::Line> atEardrum (std::vector<LoudnessModel::Line> lines, const Settings& settings, double referenceMeanSquare)
{
    // A mean square equal to the reference maps to 10^(SPL/10): at 75 dB that is about 3.2e7. The
    // reference must not be zero.
    const double scale = std::pow (10.0, settings.referenceSpl / 10.0) / referenceMeanSquare;

    for (auto& line : lines)
        line.intensity *= scale * std::pow (10.0, normalisedTargetDb (settings.target, line.frequency) / 10.0);

    return lines;
}

double gainForLoudness (const LoudnessModel& model, const std::vector<LoudnessModel::Line>& lines, double loudness, double guessDb)
{
    auto loudnessAt = [&] (double gainDb) {
        auto scaled = lines;
        const double factor = std::pow (10.0, gainDb / 10.0);

        for (auto& line : scaled)
            line.intensity *= factor;

        // The floor keeps the logarithm finite when the scaled lines are inaudible.
        return std::log (std::max (model.loudness (scaled), 1e-12));
    };

    constexpr double lowest = -40.0, highest = 90.0;
    const double wanted = std::log (std::max (loudness, 1e-12));

    // Secant steps from the guess: log loudness is close to linear in dB (about 0.07 per dB at
    // moderate levels), so three or four steps reach a hundredth of a dB; a step is bounded so
    // that the flat stretches near threshold cannot throw it out of range.
    double x0 = clampTo (guessDb, lowest, highest);
    double f0 = loudnessAt (x0) - wanted;
    // The second point lies 3 dB towards the answer, as loudness rises with gain: a guess of 8
    // that is too loud gives 5.
    double x1 = clampTo (x0 + (f0 > 0.0 ? -3.0 : 3.0), lowest, highest);
    double f1 = loudnessAt (x1) - wanted;

    for (int i = 0; i < 30 && std::abs (f1) > 1e-4; ++i)
    {
        // With errors of -0.35 at 8 dB and -0.14 at 11 dB, the step is 0.14 * 3 / 0.21 = 2 dB. Two
        // equal errors give no slope, so a fixed 10 dB move follows the sign instead.
        double step = std::abs (f1 - f0) > 1e-12 ? -f1 * (x1 - x0) / (f1 - f0) : (f1 > 0.0 ? -10.0 : 10.0);
        step = clampTo (step, -20.0, 20.0);
        const double x2 = clampTo (x1 + step, lowest, highest);

        // The search is pinned at a bound, which is then returned although the loudness may not be
        // reached.
        if (x2 == x1)
            break;

        x0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = loudnessAt (x1) - wanted;
    }

    return x1;
}

BandGains compute (const LoudnessModel& model, const Settings& settings)
{
    const double referenceMeanSquare = NoiseLeveller::kTargetMeanSquare;
    const auto reference = atEardrum (noiseLines (settings, -1), settings, referenceMeanSquare);
    const double referenceLoudness = model.loudness (reference);
    BandGains offsets {};

    double guess = 8.0;

    // From the midrange outwards, each band starting from its neighbour's answer.
    for (int band : { 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 })
    {
        // The downward run restarts from band 13, solved first, because the last guess belongs to
        // band 23 at the far end.
        if (band == 12)
            guess = offsets[13];

        guess = gainForLoudness (model, atEardrum (noiseLines (settings, band), settings, referenceMeanSquare), referenceLoudness, guess);
        offsets[(size_t) band] = (float) guess;
    }

    return offsets;
}
} // namespace BandBalance
