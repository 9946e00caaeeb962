#pragma once

/** What the calibration noise generator plays. */
enum class NoiseMode : int
{
    off = 0,
    reference = 1,
    band = 2,

    /** A guided match: the reference and the band by turns, timed and faded by the engine
        (NoiseAlternation). */
    alternate = 3,

    /** Checking a finished calibration: the alternation of a guided match, with the band
        passing through the correction equaliser (the only mode that corrects the noise), so a
        right correction makes the band at 0 dB on its node as loud as the reference. A chained
        band's comparison, its neighbour, passes through the correction too. */
    verify = 4
};

/** The modes in which the engine alternates the reference and the band by itself. */
constexpr bool isAlternatingMode (NoiseMode mode) noexcept
{
    return mode == NoiseMode::alternate || mode == NoiseMode::verify;
}

/** A noise mode from a number that crossed a boundary; out-of-range numbers are clamped. */
constexpr NoiseMode noiseModeFromIndex (int index) noexcept
{
    return index <= 0 ? NoiseMode::off : (index >= 4 ? NoiseMode::verify : static_cast<NoiseMode> (index));
}

/** How wide the band noise and the audition band are. */
enum class BandNoiseWidth : int
{
    calibration = 0,
    octave = 1,
    thirdOctave = 2
};

constexpr int kNumBandNoiseWidths = 3;

/** A width from a number that crossed a boundary; out-of-range numbers are clamped. */
constexpr BandNoiseWidth bandNoiseWidthFromIndex (int index) noexcept
{
    return index <= 0 ? BandNoiseWidth::calibration : (index == 1 ? BandNoiseWidth::octave : BandNoiseWidth::thirdOctave);
}

constexpr int bandNoiseWidthIndex (BandNoiseWidth width) noexcept
{
    return static_cast<int> (width);
}

/** Q of the band noise and of the audition band. */
constexpr float bandNoiseWidthQ (BandNoiseWidth width) noexcept
{
    return width == BandNoiseWidth::calibration ? 1.2f : (width == BandNoiseWidth::octave ? 1.4142135f : 4.318f);
}

/** The colour of the reference and band noise, in the order of the "noiseColor" parameter's
    choices. */
enum class NoiseColour : int
{
    pink = 0,
    white = 1
};

/** A colour from the parameter's choice index; out-of-range indices are clamped. */
constexpr NoiseColour noiseColourFromIndex (int index) noexcept
{
    return index >= 1 ? NoiseColour::white : NoiseColour::pink;
}
