#pragma once

#include "engine/BandLayout.h"

#include <array>

/** The correction chain written out for a system-wide equaliser: the plug-in's own 24 bells at
    one sample rate (48 kHz unless asked otherwise), with the filter gains its equaliser solves
    for at that rate and each bell's own Q there, as the numbers an Equalizer APO configuration
    prints them.

    The chain is exact only at the rate it is designed for. The bells near the top are narrowed
    for that rate's Nyquist frequency (a Q of 0.23 for 20 kHz at 48 kHz, 0.12 at 44.1 kHz), so
    the same numbers played at another rate give other bells: a 48 kHz chain played at 96 kHz
    widens the 20 kHz bell from 1.2 to 3.2 octaves. No single set of cookbook bells follows
    the plug-in at 44.1, 48 and 96 kHz alike (for neighbour steps of 7 dB the plug-in's own
    response between centres differs by 1.1 dB between 44.1 and 96 kHz), so each rate gets its
    own chain.

    A plain cookbook peaking filter at these printed values reproduces the plug-in's bell: the
    plug-in designs its bells with the same cookbook formula, only at a Q narrowed towards
    Nyquist (FilterDesign::warpCompensatedQ), so printing that Q rather than one Q for all bands
    is what makes the copy exact at the top.

    The response is computed from the printed, rounded values, so a text and the numbers
    derived from it never disagree; the preamp is the plug-in's own (SafeHeadroom), so every
    export and the plug-in's "Safe headroom" lower a curve alike. */
class ApoCorrectionChain
{
public:
    static constexpr double kDefaultSampleRate = 48000.0;

    /** One bell as printed: frequency and gain with 2 decimals, Q with 3. */
    struct Filter
    {
        double frequencyHz = 0.0;
        double gainDb = 0.0;
        double q = 1.0;
    };

    /** From the working curve (the values the equaliser applies, not an export-smoothed copy),
        designed for `sampleRate` (kDefaultSampleRate when it is not a positive finite rate). */
    explicit ApoCorrectionChain (const BandGains& workingGains, double sampleRate = kDefaultSampleRate);

    const std::array<Filter, kNumBands>& getFilters() const noexcept { return filters; }

    double getSampleRate() const noexcept { return sampleRate; }

    /** Magnitude response in dB at `frequencyHz` of the 24 printed bells at the chain's rate. */
    double responseDb (double frequencyHz) const noexcept;

    /** SafeHeadroom::gainDb of the working curve at the chain's rate: minus the largest boost
        of the plug-in's response at any frequency, rounded up (away from zero) to 0.1 dB, so
        that nothing the chain boosts can clip; 0 when the chain only cuts. Never positive. */
    double getPreampDb() const noexcept { return preampDb; }

private:
    double sampleRate = kDefaultSampleRate;
    std::array<Filter, kNumBands> filters {};
    double preampDb = 0.0;
};
