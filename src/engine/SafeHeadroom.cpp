#include "engine/SafeHeadroom.h"

#include "engine/BandInteractionSolver.h"
#include "engine/CorrectionEqualiser.h"

#include <algorithm>
#include <cmath>

double SafeHeadroom::largestBoostDb (const BandGains& gains, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0.0;

    // Prepared as the correction equaliser prepares its own solver, so the filter gains are
    // the ones it runs.
    BandInteractionSolver solver;
    solver.prepare (sampleRate, CorrectionEqualiser::kQ, true);
    FilterGains filterGains {};
    solver.solve (gains, filterGains);

    const auto response = [&] (double frequency) { return solver.chainResponseDb (filterGains, frequency); };

    // The top of the grid stays just below Nyquist, where every bell is back at 0 dB.
    const double highest = 0.4999 * sampleRate;
    const double octaves = std::log2 (highest / kLowestFrequencyHz);
    const int points = std::max (2, (int) std::ceil (octaves * kGridPointsPerOctave) + 1);
    const double step = octaves / (double) (points - 1);

    double best = 0.0;
    int bestPoint = -1;

    for (int i = 0; i < points; ++i)
    {
        const double value = response (kLowestFrequencyHz * std::exp2 (step * (double) i));

        if (value > best)
        {
            best = value;
            bestPoint = i;
        }
    }

    // The band centres are where the curve is set; they count exactly, not as the nearest
    // grid point.
    for (int band = 0; band < kNumBands; ++band)
        best = std::max (best, response (exactBandCentreFrequency (band)));

    // The peak lies within a grid step of the best point: a golden-section search there finds
    // it to far below the 0.1 dB the figure is rounded to.
    if (bestPoint >= 0)
    {
        double lo = step * (double) std::max (0, bestPoint - 1);
        double hi = step * (double) std::min (points - 1, bestPoint + 1);
        const double ratio = 0.5 * (std::sqrt (5.0) - 1.0);

        for (int iteration = 0; iteration < 40; ++iteration)
        {
            const double a = hi - ratio * (hi - lo);
            const double b = lo + ratio * (hi - lo);
            const double valueA = response (kLowestFrequencyHz * std::exp2 (a));
            const double valueB = response (kLowestFrequencyHz * std::exp2 (b));
            best = std::max ({ best, valueA, valueB });

            if (valueA > valueB)
                hi = b;
            else
                lo = a;
        }
    }

    return std::isfinite (best) ? std::max (0.0, best) : 0.0;
}

double SafeHeadroom::gainForBoostDb (double largestBoost) noexcept
{
    const double attenuation = std::ceil (largestBoost * 10.0 - 1.0e-6) / 10.0;
    return attenuation > 0.0 ? -attenuation : 0.0;
}

double SafeHeadroom::gainDb (const BandGains& gains, double sampleRate) noexcept
{
    return gainForBoostDb (largestBoostDb (gains, sampleRate));
}

double SafeHeadroom::gainDb (const BandGains& left, const BandGains& right, double sampleRate) noexcept
{
    return std::min (gainDb (left, sampleRate), gainDb (right, sampleRate));
}
