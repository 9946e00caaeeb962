#pragma once

#include "engine/BandInteractionSolver.h"

#include <array>
#include <cstddef>

/** The equaliser's actual magnitude response, as the graph draws it under the nodes: the
    filter gains solved from the band values the equaliser applies, evaluated on a log grid
    from 20 Hz to 20 kHz at the processor's sample rate.

    Recomputed only when the applied values or the rate change, never per paint. */
class AppliedResponseCurve
{
public:
    static constexpr int kNumPoints = 192;

    /** True when anything changed (and the curve was recomputed). */
    bool update (const BandGains& appliedBandValues, double sampleRate) noexcept;

    /** Whether the music plays without any correction: the Flat comparison bypasses the
        equaliser in fine-tune mode only, where music runs through it. */
    static bool isHeardFlat (bool fineTuneOn, bool bypassCorrections) noexcept { return fineTuneOn && bypassCorrections; }

    static double frequencyAt (int point) noexcept;
    float responseDbAt (int point) const noexcept { return response[(std::size_t) clampPoint (point)]; }
    const FilterGains& getFilterGains() const noexcept { return filterGains; }

private:
    static int clampPoint (int point) noexcept { return point < 0 ? 0 : (point >= kNumPoints ? kNumPoints - 1 : point); }

    BandInteractionSolver solver;
    double preparedRate = 0.0;
    BandGains lastValues {};
    FilterGains filterGains {};
    std::array<float, kNumPoints> response {};
    bool valid = false;
};
