#pragma once

#include "curve/EarGains.h"
#include "engine/CurveCases.h"

namespace testutils
{
/** A curve whose ears differ as a user's often do after calibrating each on its own: the left
    ear on the headphone-like correction, the right on the same with +3 dB more at band 16 and
    2 dB less at band 20 (bands counted from 0, as the band parameters are). */
inline EarGains perEarCurve()
{
    const auto left = followableCurves()[1].gains;
    auto right = left;
    right[16] += 3.0f;
    right[20] -= 2.0f;
    return EarGains::separate (left, right);
}
} // namespace testutils
