#pragma once

#include <array>
#include <cmath>

/** Equal-loudness contours of ISO 226:2003: the sound pressure level a pure tone needs, by
    frequency, to sound as loud as a 1 kHz tone at a given loudness level (phon). The table is
    the standard's (its 29 preferred frequencies, 20 Hz to 12.5 kHz, with the exponent of
    loudness perception af, the magnitude of the linear transfer function normalised at 1 kHz
    LU and the threshold of hearing Tf) and the level comes from its formula:

        Af = 4.47e-3 (10^(0.025 LN) - 1.15) + (0.4 x 10^((Tf + LU) / 10 - 9))^af
        Lp = (10 / af) lg Af - LU + 94 dB

    The standard defines it for 20 to 90 phon (to 80 phon from 4 kHz up) and for its own
    frequencies; between them the three parameters are interpolated linearly in log frequency,
    and outside 20 Hz..12.5 kHz the end values hold. */
namespace testutils::iso226
{
constexpr int kFrequencies = 29;

constexpr std::array<double, kFrequencies> kFrequency { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500 };
constexpr std::array<double, kFrequencies> kAf { 0.532, 0.506, 0.480, 0.455, 0.432, 0.409, 0.387, 0.367, 0.349, 0.330, 0.315, 0.301, 0.288, 0.276, 0.267, 0.259, 0.253, 0.250, 0.246, 0.244, 0.243, 0.243, 0.243, 0.242, 0.242, 0.245, 0.254, 0.271, 0.301 };
constexpr std::array<double, kFrequencies> kLu { -31.6, -27.2, -23.0, -19.1, -15.9, -13.0, -10.3, -8.1, -6.2, -4.5, -3.1, -2.0, -1.1, -0.4, 0.0, 0.3, 0.5, 0.0, -2.7, -4.1, -1.0, 1.7, 2.5, 1.2, -2.1, -7.1, -11.2, -10.7, -3.1 };
constexpr std::array<double, kFrequencies> kTf { 78.5, 68.7, 59.5, 51.1, 44.0, 37.5, 31.5, 26.5, 22.1, 17.9, 14.4, 11.4, 8.6, 6.2, 4.4, 3.0, 2.2, 2.4, 3.5, 1.7, -1.3, -4.2, -6.0, -5.4, -1.5, 6.0, 12.6, 13.9, 12.3 };

/** The formula at one set of parameters. */
inline double levelFor (double af, double lu, double tf, double phon)
{
    const double a = 4.47e-3 * (std::pow (10.0, 0.025 * phon) - 1.15) + std::pow (0.4 * std::pow (10.0, (tf + lu) / 10.0 - 9.0), af);
    return 10.0 / af * std::log10 (a) - lu + 94.0;
}

/** Sound pressure level in dB of a tone at this frequency heard at `phon`. */
inline double contourLevel (double frequency, double phon)
{
    if (frequency <= kFrequency.front())
        return levelFor (kAf.front(), kLu.front(), kTf.front(), phon);

    if (frequency >= kFrequency.back())
        return levelFor (kAf.back(), kLu.back(), kTf.back(), phon);

    size_t i = 1;

    while (kFrequency[i] < frequency)
        ++i;

    const double t = std::log (frequency / kFrequency[i - 1]) / std::log (kFrequency[i] / kFrequency[i - 1]);
    auto mix = [i, t] (const std::array<double, kFrequencies>& p) { return p[i - 1] + t * (p[i] - p[i - 1]); };
    return levelFor (mix (kAf), mix (kLu), mix (kTf), phon);
}
} // namespace testutils::iso226
