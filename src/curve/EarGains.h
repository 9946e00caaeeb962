#pragma once

#include "engine/BandLayout.h"
#include "engine/Ear.h"

/** A curve's band values for each ear. A linked curve has one set of values for both ears
    (`left` and `right` are equal); a per-ear curve has a set for each.

    The values everything that knows only one set reads (the band parameters, an older reader
    of the curve file, the scores of a linked curve) are the mean of the two ears. */
struct EarGains
{
    bool perEar = false;
    BandGains left {};
    BandGains right {};

    /** Both ears on the same values. */
    static EarGains linked (const BandGains& gains) noexcept;

    /** A per-ear curve with these values; linked when the two sets are equal. */
    static EarGains separate (const BandGains& leftGains, const BandGains& rightGains) noexcept;

    /** Band by band, (left + right) / 2: the values themselves for a linked curve. */
    BandGains mean() const noexcept;

    /** One ear's values (both counts as the left, which a linked curve shares). */
    const BandGains& ear (Ear which) const noexcept { return which == Ear::right ? right : left; }

    /** The values output channel 0 or 1 plays. */
    const BandGains& channel (int outputChannelIndex) const noexcept { return ear (earOfChannel (outputChannelIndex)); }

    /** Each ear's difference from the band parameters' values; all zero for a linked curve.
        `perEar` stays set for a per-ear curve whose ears happen to agree (just separated). */
    struct Offsets
    {
        bool perEar = false;
        BandGains left {};
        BandGains right {};

        bool operator== (const Offsets& other) const noexcept;
        bool operator!= (const Offsets& other) const noexcept { return ! (*this == other); }
    };

    /** How the window and the host hold a curve: the band parameters' values (`shared`, the
        mean of the ears on the parameters' 0.1 dB grid) and each ear's difference from them.
        A host that moves a band parameter moves both ears together. */
    struct Split
    {
        BandGains shared {};
        Offsets offsets;
    };

    Split split() const noexcept;

    /** The curve back from its shared values and offsets. */
    static EarGains join (const BandGains& shared, const Offsets& offsets) noexcept;

    /** A band value on the band parameters' grid (0.1 dB). */
    static float onParameterGrid (float gainDb) noexcept;

    bool operator== (const EarGains& other) const noexcept;
    bool operator!= (const EarGains& other) const noexcept { return ! (*this == other); }
};
