/*
 * Turns band values into a drawable curve in three dependent steps: prepare the solver for the
 * rate, solve the filter gains, then sample the chain's response in dB into a cache.
 */
#include "editor/graph/AppliedResponseCurve.h"

#include "engine/CorrectionEqualiser.h"

#include <cmath>

double AppliedResponseCurve::frequencyAt (int point) noexcept
{
    const double position = (double) clampPoint (point) / (double) (kNumPoints - 1);
    // Equal steps in point give equal frequency ratios: point 0 is 20 Hz, point 191 is 20 * 1000 =
    // 20000 Hz.
    return 20.0 * std::pow (1000.0, position);
}

bool AppliedResponseCurve::update (const BandGains& appliedBandValues, double sampleRate) noexcept
{
    // Negated so that NaN, as well as zero and negative rates, takes the fallback.
    if (! (sampleRate > 0.0))
        sampleRate = 44100.0;

    if (valid && sampleRate == preparedRate && appliedBandValues == lastValues)
        return false;

    if (sampleRate != preparedRate)
    {
        solver.prepare (sampleRate, CorrectionEqualiser::kQ);
        preparedRate = sampleRate;
    }

    lastValues = appliedBandValues;
    solver.solve (appliedBandValues, filterGains);

    for (int point = 0; point < kNumPoints; ++point)
        response[(size_t) point] = (float) solver.chainResponseDb (filterGains, frequencyAt (point));

    valid = true;
    return true;
}
