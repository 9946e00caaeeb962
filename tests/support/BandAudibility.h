#pragma once

#include "support/EqualLoudness.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <utility>
#include <vector>

/** Where in its spectrum a band of noise is heard: a plain model of the ear for judging which
    frequencies a listener's loudness judgement comes from (masking ignored).

    The spectrum is grouped into auditory channels one ERB wide (Glasberg and Moore: ERB number
    E(f) = 21.4 lg(1 + 0.00437 f), channel edges at whole ERB numbers); a channel's power in dB
    less the equal-loudness contour at its centre says how far above the contour it stands. The
    channel that stands highest is where the band is heard most; its excess over the channel
    holding the band's centre says how much of what is heard comes from elsewhere. Nothing below
    20 Hz counts: the contours start there, and the ear is less sensitive still below. */
namespace testutils
{
inline double erbNumber (double frequency)
{
    return 21.4 * std::log10 (1.0 + 0.00437 * frequency);
}

inline double erbFrequency (double erbNumberValue)
{
    return (std::pow (10.0, erbNumberValue / 21.4) - 1.0) / 0.00437;
}

/** Power per FFT bin (one-sided, bin k centred on k x binWidth), scaled so that the bins add up
    to the signal's mean square. */
struct PowerSpectrum
{
    double binWidth = 0.0;
    std::vector<double> power;
};

/** Welch's average of periodograms: segments of 2^order samples under a four-term
    Blackman-Harris window (sidelobes below -92 dB, so a loud band does not leak into channels
    its filter has attenuated by 60 dB), overlapping by half. */
inline PowerSpectrum measureSpectrum (const std::vector<float>& signal, double sampleRate, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) size), data ((size_t) (2 * size));
    double windowPower = 0.0;

    for (int i = 0; i < size; ++i)
    {
        const double x = juce::MathConstants<double>::twoPi * i / size;
        window[(size_t) i] = (float) (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x));
        windowPower += (double) window[(size_t) i] * window[(size_t) i];
    }

    PowerSpectrum spectrum;
    spectrum.binWidth = sampleRate / size;
    spectrum.power.assign ((size_t) (size / 2 + 1), 0.0);
    int segments = 0;

    for (size_t start = 0; start + (size_t) size <= signal.size(); start += (size_t) size / 2)
    {
        std::fill (data.begin(), data.end(), 0.0f);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = signal[start + (size_t) i] * window[(size_t) i];

        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        for (size_t k = 0; k < spectrum.power.size(); ++k)
        {
            const double magnitude = data[k];
            const double twoSided = (k == 0 || k == spectrum.power.size() - 1) ? 1.0 : 2.0;
            spectrum.power[k] += twoSided * magnitude * magnitude / (windowPower * size);
        }

        ++segments;
    }

    for (auto& p : spectrum.power)
        p /= std::max (1, segments);

    return spectrum;
}

/** The same spectrum with nothing outside [low, high] Hz (a bin partly inside counts in
    proportion): an ideal band cut from a measured full-band noise. */
inline PowerSpectrum idealBand (const PowerSpectrum& fullBand, double low, double high)
{
    PowerSpectrum band = fullBand;

    for (size_t k = 0; k < band.power.size(); ++k)
    {
        const double from = ((double) k - 0.5) * band.binWidth;
        const double to = ((double) k + 0.5) * band.binWidth;
        const double inside = std::max (0.0, std::min (to, high) - std::max (from, low));
        band.power[k] *= inside / band.binWidth;
    }

    return band;
}

/** The -3 dB edges in Hz of the cookbook band-pass of this Q (its bandwidth is centre / Q in
    the analog prototype, prewarped at the centre by the bilinear transform). */
inline std::pair<double, double> bandPassEdges (double sampleRate, double centre, double q)
{
    const double t = std::tan (juce::MathConstants<double>::pi * centre / sampleRate);
    const double half = 1.0 / (2.0 * q);
    const double root = std::sqrt (1.0 + half * half);
    const double toHz = sampleRate / juce::MathConstants<double>::pi;
    return { toHz * std::atan (t * (root - half)), toHz * std::atan (t * (root + half)) };
}

/** How far each one-ERB channel stands above the contour at `phon`, in dB: channel n spans
    ERB numbers n..n+1 and is weighed at its centre, ERB number n + 0.5. */
inline std::vector<double> channelStanding (const PowerSpectrum& spectrum, double phon)
{
    const double top = ((double) spectrum.power.size() - 0.5) * spectrum.binWidth;
    const int channels = (int) std::ceil (erbNumber (top));
    std::vector<double> power ((size_t) channels, 0.0);

    for (size_t k = 0; k < spectrum.power.size(); ++k)
    {
        const double frequency = (double) k * spectrum.binWidth;

        if (frequency >= 20.0)
            power[(size_t) std::min (channels - 1, (int) erbNumber (frequency))] += spectrum.power[k];
    }

    std::vector<double> standing ((size_t) channels);

    for (int channel = 0; channel < channels; ++channel)
        standing[(size_t) channel] = 10.0 * std::log10 (std::max (power[(size_t) channel], 1.0e-30))
                                     - iso226::contourLevel (erbFrequency (channel + 0.5), phon);

    return standing;
}

inline int channelOf (double frequency)
{
    return (int) erbNumber (frequency);
}

struct Audibility
{
    double heardMostHz = 0.0; // centre of the channel that stands highest above the contour
    double excessDb = 0.0;    // how far it stands above the channel holding the band's centre
};

inline Audibility audibility (const std::vector<double>& standing, double bandCentre)
{
    size_t loudest = 0;

    for (size_t channel = 1; channel < standing.size(); ++channel)
        if (standing[channel] > standing[loudest])
            loudest = channel;

    return { erbFrequency ((double) loudest + 0.5), standing[loudest] - standing[(size_t) channelOf (bandCentre)] };
}

inline Audibility audibility (const PowerSpectrum& spectrum, double bandCentre, double phon)
{
    return audibility (channelStanding (spectrum, phon), bandCentre);
}
} // namespace testutils
