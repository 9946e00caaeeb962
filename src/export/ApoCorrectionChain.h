#pragma once

#include "engine/BandLayout.h"

#include <array>

/** The correction chain written out for a system-wide equaliser: the plug-in's own 24 bells at
    48 kHz, with the filter gains its equaliser solves for and each bell's own Q, as the
    numbers an Equalizer APO configuration prints them.

    A plain cookbook peaking filter at these printed values reproduces the plug-in's bell: the
    plug-in designs its bells with the same cookbook formula, only at a Q narrowed towards
    Nyquist (FilterDesign::warpCompensatedQ), so printing that Q rather than one Q for all bands
    is what makes the copy exact at the top.

    Everything else (the response, the preamp) is computed from the printed, rounded values, so
    a text and the numbers derived from it never disagree. */
class ApoCorrectionChain
{
public:
    static constexpr double kSampleRate = 48000.0;

    /** One bell as printed: frequency and gain with 2 decimals, Q with 3. */
    struct Filter
    {
        double frequencyHz = 0.0;
        double gainDb = 0.0;
        double q = 1.0;
    };

    /** From the working curve (the values the equaliser applies, not an export-smoothed copy). */
    explicit ApoCorrectionChain (const BandGains& workingGains);

    const std::array<Filter, kNumBands>& getFilters() const noexcept { return filters; }

    /** Magnitude response in dB at `frequencyHz` of the 24 printed bells at 48 kHz. */
    double responseDb (double frequencyHz) const noexcept;

    /** Minus the largest response between 20 Hz and 20 kHz on a dense log grid, rounded up
        (away from zero) to 0.1 dB, so that nothing the chain boosts can clip; 0 when the chain
        only cuts. Never positive. */
    double getPreampDb() const noexcept { return preampDb; }

    /** Points of the dense log grid the preamp is found on. */
    static constexpr int kPreampGridPoints = 4000;

private:
    std::array<Filter, kNumBands> filters {};
    double preampDb = 0.0;
};
