#pragma once

#include <vector>

/** The loudness of a steady sound, as ANSI S3.4-2007 computes it (the model of Moore, Glasberg
    and Baer, J. Audio Eng. Soc. 45 (1997) 224-240, as revised by Glasberg and Moore, Acta
    Acustica 88 (2002) 430-440; ISO 532-2:2017 builds on it).

    The stages, with the standard's constants:
    1. The spectrum at the eardrum passes the middle ear (the standard's transfer table,
       interpolated in log frequency). A sound given in a frontal free field first passes the
       free-field-to-eardrum table; headphone sounds are given at the eardrum already.
    2. The excitation pattern: 372 auditory filters from 1.8 to 38.9 Cam in steps of 0.1 Cam
       (ERB = 24.673 (4.368 f / 1000 + 1) Hz, Cam = 21.366 lg(4.368 f / 1000 + 1)), each a
       rounded-exponential filter W(g) = (1 + p g) e^(-p g), g = |f - fc| / fc, with the upper
       slope p = 4 fc / ERB(fc) and a lower slope that flattens with the level X of the input in
       dB per ERB at each component: p_l = p - 0.35 (p / p_1kHz) (X - 51).
    3. Specific loudness N' = C ((G E + A)^alpha - A^alpha), with C = 0.046871, the low-level
       gain G (dB) = E_THRQ(500 Hz) - E_THRQ(f) below 500 Hz from the standard's table of the
       excitation at threshold, and alpha and A following G; below threshold the factor
       (2 E / (E + E_THRQ))^1.5, above 10^10 the form C (E / 1.0707)^0.2.
    4. Loudness: N' summed over the filters times 0.1 Cam, twice for a sound heard by both ears.

    alpha(G) and A(G) are the polynomial fits to the standard's table published with Dominic
    Ward's implementation of the standard ("loudness", github.com/deeuu/loudness); the other
    tables are the standard's own figures.

    Pure computation, no state after construction; it allocates, so message thread or tests only,
    never the audio thread. Worked values it reproduces (the model check in LoudnessModelTest):
    a 1 kHz tone in a frontal free field at 40/60/80/100 dB SPL is 1.0/4.2/16.0/70.4 sone.

    Use: describe the sound as spectral lines (frequency in Hz, intensity at the eardrum relative
    to (20 uPa)^2, that is 10^(dB SPL / 10)); a noise is its power density times the width each
    line stands for. `loudness (lines)` gives sone. */
class LoudnessModel
{
public:
    struct Line
    {
        double frequency = 0.0;
        double intensity = 0.0;
    };

    LoudnessModel();

    /** Loudness in sone of lines at the eardrum heard by both ears (the same sound in each). */
    double loudness (const std::vector<Line>& lines) const;

    /** The specific loudness of each of the 372 filters (sone per Cam, one ear). */
    std::vector<double> specificLoudness (const std::vector<Line>& lines) const;

    static constexpr int kNumFilters = 372;

    /** The middle ear's transfer in dB (ANSI S3.4-2007's table). */
    static double middleEarDb (double frequency) noexcept;

    /** Frontal free field to eardrum in dB (ANSI S3.4-2007's table), for sounds given in a free
        field. */
    static double freeFieldToEardrumDb (double frequency) noexcept;

    static double erbWidth (double frequency) noexcept;
    static double camNumber (double frequency) noexcept;
    static double camFrequency (double cam) noexcept;

    /** The loudness of a pure tone given in a frontal free field: the model check's input. */
    double freeFieldToneLoudness (double frequency, double levelDb) const;

private:
    std::vector<double> excitation (const std::vector<Line>& lines) const;

    std::vector<double> filterFrequency, filterSlope;
    std::vector<double> thresholdExcitation, lowLevelGain, parameterA, parameterAlpha;
};
