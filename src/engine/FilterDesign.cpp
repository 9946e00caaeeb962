#include "engine/FilterDesign.h"

#include <juce_dsp/juce_dsp.h>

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
} // namespace FilterDesign
