/*
 * Computes loudness from spectral lines in a chain: loudness sums specificLoudness, which converts
 * the output of excitation filter by filter. The constructor fills six arrays that share one
 * filter index and stay fixed afterwards, so the const methods only read them. Intensities are
 * linear power ratios throughout, and dB appears only in the tables, the gain fits and the level
 * that sets the lower filter slopes.
 */
#include "engine/LoudnessModel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// ANSI S3.4-2007, the tables of the middle ear's transfer and of the frontal free field to the
// eardrum, at the standard's frequencies (its 0 Hz entry left out: below 20 Hz the slope from
// 20 to 25 Hz carries on, above 20 kHz the last value holds).
constexpr std::array<double, 40> kTableFrequency { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 750, 800, 1000, 1250, 1500, 1600, 2000, 2500, 3000, 3150, 4000, 5000, 6000, 6300, 8000, 9000, 10000, 11200, 12500, 14000, 15000, 16000, 18000, 20000 };
// Paired by index with kTableFrequency, as is the table below; an entry added to one must be added
// to all three.
constexpr std::array<double, 40> kMiddleEar { -39.6, -32, -25.85, -21.4, -18.5, -15.9, -14.1, -12.4, -11, -9.6, -8.3, -7.4, -6.2, -4.8, -3.8, -3.3, -2.9, -2.6, -2.6, -4.5, -5.4, -6.1, -8.5, -10.4, -7.3, -7, -6.6, -7, -9.2, -10.2, -12.2, -10.8, -10.1, -12.7, -15, -18.2, -23.8, -32.3, -45.5, -50 };
constexpr std::array<double, 40> kFreeField { 0, 0, 0, 0, 0, 0, 0, 0, 0.1, 0.3, 0.5, 0.9, 1.4, 1.6, 1.7, 2.5, 2.7, 2.6, 2.6, 3.2, 5.2, 6.6, 12, 16.8, 15.3, 15.2, 14.2, 10.7, 7.1, 6.4, 1.8, -0.9, -1.6, 1.9, 4.9, 2, -2, 2.5, 2.5, 2.5 };

// ANSI S3.4-2007, the excitation at threshold (dB) below 500 Hz; it holds at 28.18 dB below 50 Hz
// and at 3.73 dB from 500 Hz up.
constexpr std::array<double, 11> kThresholdFrequency { 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500 };
constexpr std::array<double, 11> kThresholdExcitation { 28.18, 23.90, 19.20, 15.68, 12.67, 10.09, 8.08, 6.30, 5.30, 4.50, 3.73 };
constexpr double kThresholdAbove500 = 3.73;

constexpr double kC = 0.046871;
// With kNumFilters these two fix the range: 1.8 + 0.1 * 371 = 38.9 Cam, about 49 Hz to 14.9 kHz.
// The step is also the integration width in loudness.
constexpr double kCamLow = 1.8;
constexpr double kCamStep = 0.1;

template <size_t N>
double interpolateLog (const std::array<double, N>& x, const std::array<double, N>& y, double frequency, bool extrapolateBelow) noexcept
{
    if (! (frequency > 0.0))
        return y.front();

    if (frequency <= x.front())
    {
        if (! extrapolateBelow)
            return y.front();

        // Continues the line through the first two points. For the middle ear at 10 Hz that is
        // -39.6 - 23.6, about -63.2 dB.
        const double slope = (y[1] - y[0]) / std::log (x[1] / x[0]);
        return y[0] + slope * std::log (frequency / x[0]);
    }

    if (frequency >= x.back())
        return y.back();

    // The returns above leave a frequency strictly inside the table, so both indices are valid.
    const auto upper = (size_t) (std::upper_bound (x.begin(), x.end(), frequency) - x.begin());
    const size_t lower = upper - 1;
    const double t = std::log (frequency / x[lower]) / std::log (x[upper] / x[lower]);
    return y[lower] + t * (y[upper] - y[lower]);
}

// alpha and A by the low-level gain G in dB (0 from 500 Hz up, negative below).
double alphaForGain (double gainDb) noexcept
{
    // The fit's constant term is 0.19993, so zero gain is caught here to give exactly 0.2. At
    // -24.45 dB, the gain at 50 Hz, the fit gives about 0.265.
    if (gainDb >= 0.0)
        return 0.2;

    return 0.000026864285714285498 * gainDb * gainDb - 0.0020023357142857231 * gainDb + 0.19993107142857139;
}

double aForGain (double gainDb) noexcept
{
    if (gainDb >= 0.0)
        return 4.72096;

    const double g = gainDb;
    return -0.0000010706497192096045 * std::pow (g, 5) - 0.000060648487122230512 * std::pow (g, 4)
           - 0.0012047326575717733 * std::pow (g, 3) - 0.0068190417911848525 * g * g - 0.11847825641628305 * g
           + 4.7138722463497347;
}

// Weight 1 at the centre, where g is 0, falling on either side; g must be passed as a positive
// distance.
double roex (double p, double g) noexcept
{
    const double pg = p * g;
    return (1.0 + pg) * std::exp (-pg);
}

// Beyond p g = 40 the filter passes less than 1e-15: nothing a sum of audible lines can notice.
constexpr double kNegligibleSlope = 40.0;
} // namespace

double LoudnessModel::middleEarDb (double frequency) noexcept
{
    return interpolateLog (kTableFrequency, kMiddleEar, frequency, true);
}

double LoudnessModel::freeFieldToEardrumDb (double frequency) noexcept
{
    return interpolateLog (kTableFrequency, kFreeField, frequency, false);
}

double LoudnessModel::erbWidth (double frequency) noexcept
{
    return 24.673 * (4.368 * frequency / 1000.0 + 1.0);
}

double LoudnessModel::camNumber (double frequency) noexcept
{
    return 21.366 * std::log10 (4.368 * frequency / 1000.0 + 1.0);
}

// Exact inverse of camNumber, so the two must change together; 1000 Hz is about 15.59 Cam.
double LoudnessModel::camFrequency (double cam) noexcept
{
    return (std::pow (10.0, cam / 21.366) - 1.0) * 1000.0 / 4.368;
}

LoudnessModel::LoudnessModel()
{
    const double threshold500 = kThresholdAbove500;

    for (int i = 0; i < kNumFilters; ++i)
    {
        const double fc = camFrequency (kCamLow + kCamStep * i);
        const double p = 4.0 * fc / erbWidth (fc);
        filterFrequency.push_back (fc);
        filterSlope.push_back (p);

        // From 500 Hz up the threshold is the very constant the gain is taken from, so the gain is
        // exactly 0 dB and both fits return their fixed values.
        const double thresholdDb = fc < 500.0 ? interpolateLog (kThresholdFrequency, kThresholdExcitation, fc, false) : threshold500;
        const double gainDb = threshold500 - thresholdDb;
        thresholdExcitation.push_back (std::pow (10.0, thresholdDb / 10.0));
        lowLevelGain.push_back (std::pow (10.0, gainDb / 10.0));
        parameterA.push_back (aForGain (gainDb));
        parameterAlpha.push_back (alphaForGain (gainDb));
    }
}

// Works in two passes: first the level around each line, then each filter's sum, whose lower slope
// depends on those levels. Empty input gives 372 zeros.
std::vector<double> LoudnessModel::excitation (const std::vector<Line>& input) const
{
    // Lines at the oval window, lowest first.
    std::vector<Line> lines;
    lines.reserve (input.size());

    // Dropping NaN here also protects the sort, which needs a consistent order.
    for (const auto& line : input)
        if (line.frequency > 0.0 && std::isfinite (line.frequency) && line.intensity > 0.0 && std::isfinite (line.intensity))
            lines.push_back ({ line.frequency, line.intensity * std::pow (10.0, middleEarDb (line.frequency) / 10.0) });

    std::sort (lines.begin(), lines.end(), [] (const Line& a, const Line& b) { return a.frequency < b.frequency; });

    const size_t n = lines.size();
    const double p1k = 4.0 * 1000.0 / erbWidth (1000.0);

    // The level per ERB at each line: its own level-independent filter over the whole input.
    std::vector<double> levelAbove51 (n);

    for (size_t j = 0; j < n; ++j)
    {
        const double fj = lines[j].frequency;
        const double p = 4.0 * fj / erbWidth (fj);
        double sum = 0.0;

        for (size_t k = 0; k < n; ++k)
        {
            const double g = std::abs (lines[k].frequency - fj) / fj;

            // Far lines below fj are only skipped, as nearer ones follow; above fj the rising
            // order means the rest are farther still, so the loop can stop.
            if (p * g < kNegligibleSlope)
                sum += roex (p, g) * lines[k].intensity;
            else if (lines[k].frequency > fj)
                break;
        }

        // The floor keeps the logarithm finite when the sum is vanishingly small.
        levelAbove51[j] = 10.0 * std::log10 (std::max (sum, 1e-30)) - 51.0;
    }

    std::vector<double> result ((size_t) kNumFilters, 0.0);

    for (size_t i = 0; i < (size_t) kNumFilters; ++i)
    {
        const double fc = filterFrequency[i];
        const double pu = filterSlope[i];
        const double lowerScale = 0.35 * pu / p1k;
        double sum = 0.0;

        for (size_t k = 0; k < n; ++k)
        {
            const double g = (lines[k].frequency - fc) / fc;

            // Lines are sorted, so once one lies above three times fc, or too far up the slope,
            // the later ones do too.
            if (g > 2.0 || (g > 0.0 && pu * g > kNegligibleSlope))
                break;

            if (g < 0.0)
            {
                // The slope follows the level at the line, not at the filter. In a filter near 1
                // kHz, pu is about 30.2 and a line at 81 dB per ERB gives 30.2 - 0.35 * 30 = 19.7.
                // The minimum of 0.1 keeps very high levels from making the slope zero or
                // negative, where the weight would no longer fall with distance.
                const double p = std::max (0.1, pu - lowerScale * levelAbove51[k]);

                if (-p * g < kNegligibleSlope)
                    sum += roex (p, -g) * lines[k].intensity;
            }
            else
            {
                sum += roex (pu, g) * lines[k].intensity;
            }
        }

        result[i] = sum;
    }

    return result;
}

std::vector<double> LoudnessModel::specificLoudness (const std::vector<Line>& lines) const
{
    // The excitation vector is reused: each entry is read once and then overwritten with its
    // loudness.
    auto e = excitation (lines);

    for (size_t i = 0; i < e.size(); ++i)
    {
        const double x = e[i];
        const double g = lowLevelGain[i], a = parameterA[i], alpha = parameterAlpha[i];
        const double threshold = thresholdExcitation[i];
        double n = 0.0;

        // The branches join closely. At the threshold the factor in the last one is 1, and at 1e10
        // the first two both give about 98.64 for filters from 500 Hz up. Zero excitation gives
        // zero.
        if (x > 1e10)
            n = std::pow (x / 1.0707, 0.2);
        else if (x > threshold)
            n = std::pow (g * x + a, alpha) - std::pow (a, alpha);
        else
            n = std::pow (2.0 * x / (x + threshold), 1.5) * (std::pow (g * x + a, alpha) - std::pow (a, alpha));

        e[i] = kC * n;
    }

    return e;
}

double LoudnessModel::loudness (const std::vector<Line>& lines) const
{
    double sum = 0.0;

    for (double n : specificLoudness (lines))
        sum += n;

    // The factor 2 counts both ears, and the step turns the sum into an integral over Cam: a sum
    // of 5 gives 1 sone.
    return 2.0 * kCamStep * sum;
}

double LoudnessModel::freeFieldToneLoudness (double frequency, double levelDb) const
{
    // Only the ear canal side is added here, since excitation applies the middle ear. At 1 kHz, 40
    // dB becomes 42.6 dB at the eardrum.
    const double eardrum = levelDb + freeFieldToEardrumDb (frequency);
    return loudness ({ { frequency, std::pow (10.0, eardrum / 10.0) } });
}
