#pragma once

#include "engine/BandLayout.h"

#include <cmath>
#include <vector>

namespace testutils
{
/** Named correction curves shared by the equaliser, processor and solver tests. Values are
    multiples of 0.1 dB, which the band parameters store exactly. */
struct CurveCase
{
    const char* name;
    BandGains gains;
    float largestStepDb; // largest difference between neighbouring bands
};

inline BandGains curveFrom (std::initializer_list<float> values)
{
    BandGains gains {};
    size_t i = 0;

    for (auto v : values)
        gains[i++] = v;

    return gains;
}

inline const std::vector<CurveCase>& followableCurves()
{
    static const std::vector<CurveCase> cases = [] {
        std::vector<CurveCase> list;
        BandGains gains {};

        gains.fill (2.0f);
        list.push_back ({ "all bands +2 dB", gains, 0.0f });

        list.push_back ({ "headphone-like correction",
                          curveFrom ({ 4.0f, 4.0f, 4.0f, 3.5f, 3.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -2.0f, -3.0f, -4.0f, -3.0f, -1.0f, 1.0f, 3.0f, 4.0f, 2.0f, 0.0f }),
                          2.0f });

        for (int i = 0; i < kNumBands; ++i)
            gains[(size_t) i] = -12.0f + 24.0f * (float) i / 23.0f;

        for (auto& g : gains)
            g = std::round (g * 10.0f) / 10.0f;

        list.push_back ({ "ramp from -12 to +12 dB", gains, 1.1f });

        gains.fill (0.0f);
        gains[12] = 6.0f;
        list.push_back ({ "band 12 alone at +6 dB", gains, 6.0f });

        for (int i = 0; i < kNumBands; ++i)
            gains[(size_t) i] = (i % 2) != 0 ? 7.0f : 0.0f;

        list.push_back ({ "neighbour steps of 7 dB", gains, 7.0f });
        return list;
    }();

    return cases;
}

/** A correction as a by-ear calibration of real headphones comes out: broad and gentle below
    5 kHz, with the narrow detail of the top octave (a 4 dB peak at 8.1 kHz between dips, no
    neighbour step above 4 dB). Kept apart from followableCurves() because its filter gains
    swing far wider than its own range: a single band 4 dB above its neighbours needs its bell
    several dB beyond the curve however the solve is set up. */
inline BandGains measuredStyleCurve()
{
    return curveFrom ({ 3.0f, 2.8f, 2.4f, 1.9f, 1.4f, 0.9f, 0.5f, 0.2f, 0.0f, -0.2f, -0.3f, -0.2f, 0.0f, 0.4f, 1.0f, 0.6f, -0.8f, -2.1f, -1.0f, 1.2f, 3.5f, -0.5f, -3.0f, 1.0f });
}

/** Two ears as a user's often differ after calibrating each on its own: the left on the
    headphone-like correction, the right on the same with 3 dB more at band 16 and 2 dB less at
    band 20 (bands counted from 0). `shared` is what the band parameters hold for such a curve:
    the mean of the ears on their 0.1 dB grid. */
struct EarCurves
{
    BandGains left {}, right {}, shared {};
};

inline EarCurves perEarCurves()
{
    EarCurves ears;
    ears.left = followableCurves()[1].gains;
    ears.right = ears.left;
    ears.right[16] += 3.0f;
    ears.right[20] -= 2.0f;

    for (size_t i = 0; i < ears.shared.size(); ++i)
        ears.shared[i] = std::round ((ears.left[i] + ears.right[i]) * 5.0f) / 10.0f;

    return ears;
}

/** Alternating +12 / -12 dB: no chain of these bells can follow it. */
inline BandGains zigzagCurve()
{
    BandGains gains {};

    for (int i = 0; i < kNumBands; ++i)
        gains[(size_t) i] = (i % 2) != 0 ? 12.0f : -12.0f;

    return gains;
}
} // namespace testutils
