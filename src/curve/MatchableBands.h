#pragma once

#include "engine/BandLayout.h"

#include <array>

/** Bands a person cannot match by ear at the chosen listening level (their balanced noise would
    pass the ceiling before their node had room to move) take their correction from the bands
    that can be matched: between two matchable bands, the straight line between them (in band
    steps); beyond the last matchable band at either end, that band's value. Nothing is filled
    when no band is matchable. */
namespace MatchableBands
{
using Mask = std::array<bool, kNumBands>;

BandGains fillFromNeighbours (const BandGains& gains, const Mask& matchable);

/** Whether every band is matchable. */
bool all (const Mask& matchable) noexcept;
} // namespace MatchableBands
