#pragma once

#include "engine/BandLayout.h"

/** How far the correction must lower the output so that nothing it boosts can go louder than
    it came in: the largest boost of the response the equaliser applies, over every frequency
    from a few hertz to Nyquist (between band centres too, where neighbouring bells can add up
    to more than either band value), rounded up to 0.1 dB.

    The response is the one CorrectionEqualiser runs at `sampleRate`: the same interaction
    solve, the same bells, so a full-scale sine at any frequency leaves the plug-in at or
    below full scale with this gain applied. The configuration exports write the same figure
    as their preamp, so a curve is as loud in a system equaliser as in the plug-in.

    Message thread: one figure costs a solve and a few thousand response evaluations (well
    under a millisecond), too much to repeat on the audio thread for every automated block. */
class SafeHeadroom
{
public:
    /** The largest response in dB of the correction chain for `gains` at `sampleRate`, 0 when
        it only cuts. Never negative. */
    static double largestBoostDb (const BandGains& gains, double sampleRate) noexcept;

    /** The gain that cancels the largest boost: minus largestBoostDb rounded up to 0.1 dB
        (a tiny allowance keeps a boost of 2.0 dB, computed as 2.0000000001, at -2.0). 0 for
        a chain that only cuts, never -0.0. */
    static double gainDb (const BandGains& gains, double sampleRate) noexcept;

    /** The one gain for two ears: the louder ear's (the lower of the two), so that neither ear
        goes above full scale and the balance between them is what the user set. */
    static double gainDb (const BandGains& left, const BandGains& right, double sampleRate) noexcept;

    /** The rounding of gainDb for a largest boost already found. */
    static double gainForBoostDb (double largestBoost) noexcept;

    /** Points per octave of the search grid, before the largest one is refined. */
    static constexpr int kGridPointsPerOctave = 400;

    /** The lowest frequency searched: the bells are flat towards 0 Hz, but a cut in band 1
        can push the lowest band's peak below its 20 Hz centre. */
    static constexpr double kLowestFrequencyHz = 2.0;
};
