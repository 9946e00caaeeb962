#pragma once

#include "engine/BandLayout.h"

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

    /** The ear's values: 0 left, 1 right (the output channel's index). */
    const BandGains& ear (int channel) const noexcept { return channel == 1 ? right : left; }

    bool operator== (const EarGains& other) const noexcept;
    bool operator!= (const EarGains& other) const noexcept { return ! (*this == other); }
};
