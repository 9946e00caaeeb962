#include "engine/NoisePower.h"

#include <cmath>
#include <complex>

namespace
{
// The pink filter as a sum of one-pole sections (pole, input weight), plus 0.5362 w[n] and
// 0.115926 w[n-1]; the coefficients are those of CalibrationNoiseGenerator::nextPink.
constexpr std::array<double, 6> kPinkPoles { 0.99886, 0.99332, 0.969, 0.8665, 0.55, -0.7616 };
constexpr std::array<double, 6> kPinkWeights { 0.0555179, 0.0750759, 0.153852, 0.3104856, 0.5329522, -0.016898 };
constexpr double kPinkDirect = 0.5362;
constexpr double kPinkDelayed = 0.115926;

constexpr double kWhiteMeanSquare = 1.0 / 3.0;

std::complex<double> pinkResponse (std::complex<double> zInverse) noexcept
{
    std::complex<double> sum = kPinkDirect + kPinkDelayed * zInverse;

    for (size_t k = 0; k < kPinkPoles.size(); ++k)
        sum += kPinkWeights[k] / (1.0 - kPinkPoles[k] * zInverse);

    return sum;
}
} // namespace

namespace NoisePower
{
double whiteMeanSquare() noexcept
{
    return kWhiteMeanSquare;
}

double pinkMeanSquare() noexcept
{
    // Sum of the squared impulse response, in closed form: h[n] = sum_k w_k p_k^n for n >= 2,
    // with the direct and delayed terms added at n = 0 and n = 1.
    double sum = 0.0;

    for (size_t j = 0; j < kPinkPoles.size(); ++j)
        for (size_t k = 0; k < kPinkPoles.size(); ++k)
            sum += kPinkWeights[j] * kPinkWeights[k] / (1.0 - kPinkPoles[j] * kPinkPoles[k]);

    double sumOfWeights = 0.0, sumOfFirstTaps = 0.0;

    for (size_t k = 0; k < kPinkPoles.size(); ++k)
    {
        sumOfWeights += kPinkWeights[k];
        sumOfFirstTaps += kPinkWeights[k] * kPinkPoles[k];
    }

    sum += 2.0 * kPinkDirect * sumOfWeights + kPinkDirect * kPinkDirect;
    sum += 2.0 * kPinkDelayed * sumOfFirstTaps + kPinkDelayed * kPinkDelayed;
    return kWhiteMeanSquare * sum;
}

double bandMeanSquare (const FilterDesign::BandPassSections& bandPass, NoiseColour colour) noexcept
{
    // (1/pi) x the integral over 0..pi of |H(w)|^2, taken in the prewarped log frequency
    // v = ln tan(w/2) (dw = sin(w) dv), where a bilinear band-pass has the shape of its analog
    // prototype whatever its centre: near Nyquist the bands are squeezed in w but not in v.
    // Simpson's rule over 8 units of v either side of the centre, which the sections give as
    // the log-mean of their poles' prewarped frequencies (a section's (1 + a1 + a2) / (1 - a1 +
    // a2) is its analog pole product in tan(w/2) units). The integrand is analytic in v; the
    // narrowest band's nearest singularity lies about 0.06 off the real axis, which at this step
    // leaves a relative error under 1e-5 (0.00004 dB); 8 units out, a sixth-order band-pass has
    // fallen by more than 100 dB even under pink noise's rise.
    constexpr double pi = 3.14159265358979323846;
    constexpr int intervals = 1000; // even
    constexpr double halfRange = 8.0;
    double centre = 0.0;

    for (const auto& c : bandPass)
    {
        const double ratio = (1.0 + c.a1 + c.a2) / (1.0 - c.a1 + c.a2);
        centre += ratio > 0.0 && std::isfinite (ratio) ? std::log (ratio) / (2.0 * (double) bandPass.size()) : 0.0;
    }

    const double step = 2.0 * halfRange / intervals;
    double sum = 0.0;

    for (int i = 0; i <= intervals; ++i)
    {
        const double w = 2.0 * std::atan (std::exp (centre - halfRange + step * i));
        const auto z1 = std::polar (1.0, -w);
        const auto z2 = z1 * z1;
        double power = std::sin (w);

        for (const auto& c : bandPass)
            power *= std::norm ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));

        if (colour == NoiseColour::pink)
            power *= std::norm (pinkResponse (z1));

        const double weight = (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sum += weight * power;
    }

    return kWhiteMeanSquare * (sum * step / 3.0) / pi;
}

double pinkPowerGain (double w) noexcept
{
    return std::norm (pinkResponse (std::polar (1.0, -w)));
}

double bandPassPowerGain (const FilterDesign::BandPassSections& bandPass, double w) noexcept
{
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    double power = 1.0;

    for (const auto& c : bandPass)
        power *= std::norm ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));

    return power;
}
} // namespace NoisePower
