#pragma once

#include "engine/FilterDesign.h"
#include "engine/NoiseMode.h"

/** The mean square the raw calibration noise has, computed from its filters rather than
    measured: the levellers hold the gain that levels it without listening to the noise.

    The white source is uniform in [-1, 1) (mean square 1/3); pink is that source through the
    generator's pink filter; band noise is either through the band-pass sections. A single block of
    a low band (a 512-sample block at 20 Hz is less than one cycle) says little about its
    power; the filters say it exactly. */
namespace NoisePower
{
double whiteMeanSquare() noexcept;

/** White noise through the pink filter. */
double pinkMeanSquare() noexcept;

/** White or pink noise through the cascade of band-pass sections. */
double bandMeanSquare (const FilterDesign::BandPassSections& bandPass, NoiseColour colour) noexcept;

/** |P|^2 of the pink filter at the angular frequency w (radians per sample). */
double pinkPowerGain (double w) noexcept;

/** |H|^2 of the band-pass sections at the angular frequency w (radians per sample). */
double bandPassPowerGain (const FilterDesign::BandPassSections& bandPass, double w) noexcept;
} // namespace NoisePower
