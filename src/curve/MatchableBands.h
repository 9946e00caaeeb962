#pragma once

#include "engine/BandLayout.h"
#include "engine/CalibrationBalance.h"

#include <array>

/** Bands a person cannot match by ear at the chosen listening level (their balanced noise would
    pass the ceiling before their node had room to move) take their correction from the bands
    that can be matched: between two matchable bands, the straight line between them (in band
    steps); beyond the last matchable band at either end, that band's value. Nothing is filled
    when no band is matchable. */
namespace MatchableBands
{
using Mask = std::array<bool, kNumBands>;

/** Whether a person matches `band` by ear in this calibration (balance, width 0..2, colour 0
    pink / 1 white, master level 0..1). The one rule for the whole calibration: the bands it
    accepts are the ones a guided session leads, the graph draws as matchable and the fill
    leaves alone; every other band is filled from its neighbours. Today a band is matched by
    ear when it can be balanced against the reference with room to move (always, with raw
    levels). A band matched against its already-matched anchor band belongs here too. */
bool isMatchedByEar (const CalibrationBalance& balance, int band, int width, int colour, float masterLevel) noexcept;

/** isMatchedByEar() for every band. */
Mask matchedByEar (const CalibrationBalance& balance, int width, int colour, float masterLevel) noexcept;

BandGains fillFromNeighbours (const BandGains& gains, const Mask& matchable);

/** Whether every band is matchable. */
bool all (const Mask& matchable) noexcept;

/** How many bands the mask holds. */
int count (const Mask& matchable) noexcept;
} // namespace MatchableBands
