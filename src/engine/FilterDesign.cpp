#include "engine/FilterDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>

namespace FilterDesign
{
Raw unity() noexcept
{
    return { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
}

bool isBelowNyquist (double sampleRate, double frequency) noexcept
{
    return sampleRate > 0.0 && frequency > 0.0 && (float) frequency < (float) (sampleRate * 0.5);
}

Raw peak (double sampleRate, double frequency, float q, float gainDb) noexcept
{
    if (! isBelowNyquist (sampleRate, frequency))
        return unity();

    const float gainFactor = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;

    // A factor of 0 would make the cookbook's A = sqrt(0) and divide by zero; the flattest
    // legal answer is a very deep notch.
    return juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate,
                                                                     (float) frequency,
                                                                     q,
                                                                     juce::jmax (gainFactor, 1.0e-6f));
}

double warpCompensatedQ (double sampleRate, double frequency, double q) noexcept
{
    if (! (sampleRate > 0.0) || ! (frequency > 0.0))
        return q;

    const double w0 = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    return w0 < juce::MathConstants<double>::pi ? q * std::sin (w0) / w0 : q;
}

PreciseBiquad peakPrecise (double sampleRate, double frequency, double q, double gainDb) noexcept
{
    if (! isBelowNyquist (sampleRate, frequency) || ! (q > 0.0) || gainDb == 0.0 || ! std::isfinite (gainDb))
        return {};

    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double cosW0 = std::cos (w0);
    const double a0 = 1.0 + alpha / a;

    PreciseBiquad design;
    design.b0 = (1.0 + alpha * a) / a0;
    design.b1 = -2.0 * cosW0 / a0;
    design.b2 = (1.0 - alpha * a) / a0;
    design.a1 = design.b1;
    design.a2 = (1.0 - alpha / a) / a0;
    return design;
}

Raw bandPass (double sampleRate, double frequency, float q) noexcept
{
    if (sampleRate <= 0.0)
        return unity();

    if (! isBelowNyquist (sampleRate, frequency))
        frequency = sampleRate * kHighestBandPassFraction;

    return juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (sampleRate, (float) frequency, q);
}

BandPassSections bandPassSections (double sampleRate, double frequency, double q) noexcept
{
    BandPassSections sections {};

    if (! (sampleRate > 0.0) || ! (q > 0.0) || ! (frequency > 0.0))
        return sections;

    if (! isBelowNyquist (sampleRate, frequency))
        frequency = sampleRate * kHighestBandPassFraction;

    // Analog prototype in frequencies normalised to the prewarped centre (centre 1, bandwidth
    // 1/Q): the third-order Butterworth low-pass poles p, each mapped by s -> (s^2 + 1) / (B s)
    // to the roots of s^2 - p B s + 1. The pole pair of p = -1 and the two roots of the upper
    // pole of the complex pair give the three sections, each B s / (s^2 + a s + b).
    using Complex = std::complex<double>;
    const double bandwidth = 1.0 / q;
    const Complex upper (-0.5, std::sqrt (3.0) / 2.0);
    const Complex root = std::sqrt (upper * upper * bandwidth * bandwidth - 4.0);
    const std::array<Complex, kBandPassSections> poles {
        0.5 * Complex (-bandwidth, std::sqrt (std::max (0.0, 4.0 - bandwidth * bandwidth))),
        0.5 * (upper * bandwidth + root),
        0.5 * (upper * bandwidth - root),
    };

    // Bilinear transform, s = c (1 - 1/z) / (1 + 1/z) with c = 1 / tan(w0 / 2).
    const double c = 1.0 / std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);

    for (size_t k = 0; k < sections.size(); ++k)
    {
        const double a = -2.0 * poles[k].real();
        const double b = std::norm (poles[k]);
        const double a0 = c * c + a * c + b;
        auto& section = sections[k];
        section.b0 = bandwidth * c / a0;
        section.b1 = 0.0;
        section.b2 = -section.b0;
        section.a1 = 2.0 * (b - c * c) / a0;
        section.a2 = (c * c - a * c + b) / a0;
    }

    return sections;
}
} // namespace FilterDesign
