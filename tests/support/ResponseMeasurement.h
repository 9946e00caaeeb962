#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

namespace testutils
{
/** Steady-state gain in dB of a linear process at many frequencies at once.

    Feeds a multitone (one cosine per frequency, spread phases) through `process` block by
    block, lets the filters settle, then correlates input and output with each tone under a
    Hann window; the gain is |output| / |input| at the tone. Every channel gets the same input;
    `measuredChannel`'s output is measured. Tones need to lie at least about
    six window bins apart (3 Hz with the default 2 s window) for the windowed leakage to stay
    below -70 dB. Frequencies at or above Nyquist report NaN. */
template <typename Process>
std::vector<double> measureGainsDb (Process&& process,
                                    double sampleRate,
                                    const std::vector<double>& frequencies,
                                    int channels = 2,
                                    int blockSize = 512,
                                    double settleSeconds = 0.6,
                                    double windowSeconds = 2.0,
                                    int measuredChannel = 0)
{
    const auto numTones = frequencies.size();
    // One complex oscillator per tone, e^(j (w n + phase)), advanced by rotation and
    // renormalised every block; its conjugate is also the correlation's rotor (the constant
    // phase cancels in the ratio of output to input).
    std::vector<std::complex<double>> oscillator (numTones), step (numTones);
    std::vector<bool> audible (numTones);

    for (size_t t = 0; t < numTones; ++t)
    {
        const double omega = juce::MathConstants<double>::twoPi * frequencies[t] / sampleRate;
        step[t] = std::polar (1.0, omega);
        oscillator[t] = std::polar (1.0, juce::MathConstants<double>::twoPi * (double) ((t * 7919) % 97) / 97.0);
        audible[t] = frequencies[t] < 0.5 * sampleRate;
    }

    const double amplitude = 0.25 / (double) juce::jmax<size_t> (1, numTones);
    const auto settleSamples = (juce::int64) (settleSeconds * sampleRate);
    const auto windowSamples = (juce::int64) (windowSeconds * sampleRate);
    const auto totalSamples = settleSamples + windowSamples;

    std::vector<std::complex<double>> in (numTones), out (numTones);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    std::vector<double> input ((size_t) blockSize);
    std::vector<std::complex<double>> rotors ((size_t) blockSize * numTones);

    for (juce::int64 start = 0; start < totalSamples; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            double x = 0.0;

            for (size_t t = 0; t < numTones; ++t)
            {
                rotors[(size_t) i * numTones + t] = std::conj (oscillator[t]);

                if (audible[t])
                    x += amplitude * oscillator[t].real();

                oscillator[t] *= step[t];
            }

            input[(size_t) i] = x;

            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, (float) x);
        }

        for (auto& o : oscillator)
            o /= std::abs (o);

        process (buffer);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = start + i - settleSamples;

            if (n < 0 || n >= windowSamples)
                continue;

            const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) n / (double) windowSamples);
            const double y = buffer.getSample (measuredChannel, i);

            for (size_t t = 0; t < numTones; ++t)
            {
                const auto rotation = window * rotors[(size_t) i * numTones + t];
                in[t] += input[(size_t) i] * rotation;
                out[t] += y * rotation;
            }
        }
    }

    std::vector<double> gains (numTones);

    for (size_t t = 0; t < numTones; ++t)
        gains[t] = audible[t] ? 20.0 * std::log10 (std::abs (out[t]) / std::abs (in[t]))
                              : std::numeric_limits<double>::quiet_NaN();

    return gains;
}
} // namespace testutils
