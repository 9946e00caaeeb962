#pragma once

#include "curve/EarGains.h"
#include "engine/CurveCases.h"

namespace testutils
{
/** perEarCurves() as a per-ear curve. */
inline EarGains perEarCurve()
{
    const auto ears = perEarCurves();
    return EarGains::separate (ears.left, ears.right);
}
} // namespace testutils
