/*
 * Stateless helpers for audio tests: one generates a sine block by block, others reduce samples to
 * a level or a finite check, and the last two give the expected figures for a peaking filter.
 * Levels are computed in double precision even where the samples are float.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>

namespace testutils
{
// The caller keeps phaseIndex between calls, so blocks join without a jump: after 512 samples from
// 0, the next block starts at 512. Existing content is overwritten.
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude, juce::int64& phaseIndex)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) (phaseIndex + i) / sampleRate);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, value);
    }

    phaseIndex += buffer.getNumSamples();
}

inline double rms (const float* data, int numSamples)
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];

    // A full-scale sine over whole periods gives about 0.707; an empty range gives 0 instead of
    // dividing by zero.
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

inline double toDb (double ratio)
{
    // Takes an amplitude ratio, not a power ratio: 2 gives about 6.02 dB, and 0 gives minus
    // infinity.
    return 20.0 * std::log10 (ratio);
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

/** The Q at which a digital bell has the analog bell's bandwidth: q sin(w0) / w0. */
inline double bandwidthMatchedQ (double sampleRate, double centre, double q)
{
    // The centre must be above 0, or the quotient is 0 / 0. At a quarter of the sample rate w0 is
    // pi / 2, so q shrinks to about 0.637 q.
    const double w0 = juce::MathConstants<double>::twoPi * centre / sampleRate;
    return q * std::sin (w0) / w0;
}

/** |H(e^jw)| in dB of the cookbook peaking filter, computed in double precision from the
    published formulas (independently of any framework code). */
inline double rbjPeakResponseDb (double sampleRate, double centre, double q, double gainDb, double frequency)
{
    // Dividing by 40 makes a the square root of the linear gain, since the response at the centre
    // is a squared: 12 dB gives a of about 1.995 and a peak of about 3.98.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = juce::MathConstants<double>::twoPi * centre / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double b0 = 1.0 + alpha * a, b1 = -2.0 * std::cos (w0), b2 = 1.0 - alpha * a;
    const double a0 = 1.0 + alpha / a, a1 = -2.0 * std::cos (w0), a2 = 1.0 - alpha / a;
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const auto h = (b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace testutils
