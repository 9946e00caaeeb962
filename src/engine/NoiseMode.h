#pragma once

/** What the calibration noise generator plays. The values are stored in the control block
    and compared as ints on the audio thread. */
enum NoiseMode : int
{
    noiseOff = 0,
    noiseReference = 1,
    noiseBand = 2,

    /** A guided match: the reference and the band by turns, timed and faded by the engine
        (NoiseAlternation). */
    noiseAlternate = 3
};

/** Q of the band noise and of the audition band for a width index (0 calibration, 1 octave,
    2 third-octave); out-of-range indices are clamped. */
constexpr float bandNoiseWidthQ (int widthIndex) noexcept
{
    return widthIndex <= 0 ? 1.2f : (widthIndex == 1 ? 1.4142135f : 4.318f);
}

constexpr int clampWidthIndex (int widthIndex) noexcept
{
    return widthIndex < 0 ? 0 : (widthIndex > 2 ? 2 : widthIndex);
}
