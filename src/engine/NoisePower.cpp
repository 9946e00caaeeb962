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

double bandMeanSquare (const Biquad& c, int colour) noexcept
{
    // (1/pi) x the integral over 0..pi of |H(w)|^2, by Simpson's rule on a logarithmic grid
    // (dw = w du with u = ln w): the narrowest band (Q 4.3) spans about a quarter of a unit of
    // u and gets some fifteen points (ample for a curve this smooth in u; more change nothing in
    // the ninth digit); below 1e-6 rad a band-pass passes nothing of weight.
    constexpr double pi = 3.14159265358979323846;
    constexpr int intervals = 1000; // even
    const double logLow = std::log (1.0e-6);
    const double step = (std::log (pi) - logLow) / intervals;
    double sum = 0.0;

    for (int i = 0; i <= intervals; ++i)
    {
        const double w = std::exp (logLow + step * i);
        const auto z1 = std::polar (1.0, -w);
        const auto z2 = z1 * z1;
        const auto h = (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
        double power = std::norm (h);

        if (colour == 0)
            power *= std::norm (pinkResponse (z1));

        const double weight = (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sum += weight * power * w;
    }

    return kWhiteMeanSquare * (sum * step / 3.0) / pi;
}
} // namespace NoisePower
