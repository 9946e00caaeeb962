/*
 * Turns a signal's expected mean square into one fixed, clamped gain.
 */
#include "engine/NoiseLeveller.h"

#include <algorithm>
#include <cmath>

void NoiseLeveller::reset() noexcept
{
    meanSquare = 0.0;
    gain = 1.0f;
}

void NoiseLeveller::setMeanSquare (double expectedMeanSquare) noexcept
{
    if (! std::isfinite (expectedMeanSquare) || expectedMeanSquare < 0.0)
        return;

    meanSquare = expectedMeanSquare;
    // The floor avoids dividing by zero: a mean square of 0 gives 100000, which clamps to
    // kMaxGain.
    gain = (float) std::clamp (std::sqrt ((double) kTargetMeanSquare / std::max (meanSquare, 1.0e-12)), 0.0, (double) kMaxGain);
}
