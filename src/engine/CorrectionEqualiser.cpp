#include "engine/CorrectionEqualiser.h"

#include "engine/SampleChecks.h"

namespace
{
// State values this small are flushed at the end of each block, so a chain fed digital
// silence decays to exact zero instead of idling on subnormal-sized numbers.
constexpr double kStateFlushThreshold = 1.0e-8;

double flushed (double value) noexcept
{
    return std::abs (value) <= kStateFlushThreshold ? 0.0 : value;
}
} // namespace

CorrectionEqualiser::CorrectionEqualiser()
{
    states.resize (2);
}

void CorrectionEqualiser::prepare (double newSampleRate, int, int channelCapacity)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    numChannels = 2;

    const auto capacity = (size_t) juce::jmax (2, channelCapacity);

    if (states.size() < capacity)
        states.resize (capacity);

    for (auto& channel : states)
        channel.fill ({});

    solver.prepare (sampleRate, kQ);
    targetGains.fill (0.0f);
    filterGains.fill (0.0);
    designs.fill ({});
    lastSolve = {};
    needsSolve = false;
}

void CorrectionEqualiser::setBandGain (int band, float gainDb) noexcept
{
    if (band < 0 || band >= kNumBands || ! std::isfinite (gainDb))
        return;

    auto& current = targetGains[(size_t) band];

    if (std::abs (current - gainDb) < kRebuildThresholdDb)
        return;

    current = gainDb;
    needsSolve = true;
}

void CorrectionEqualiser::updateFilters() noexcept
{
    if (! needsSolve)
        return;

    needsSolve = false;
    lastSolve = solver.solve (targetGains, filterGains);
    redesignFilters();
}

void CorrectionEqualiser::redesignFilters() noexcept
{
    for (int band = 0; band < kNumBands; ++band)
    {
        const double frequency = exactBandCentreFrequency (band);
        designs[(size_t) band] = FilterDesign::peakPrecise (sampleRate,
                                                            frequency,
                                                            FilterDesign::warpCompensatedQ (sampleRate, frequency, kQ),
                                                            filterGains[(size_t) band]);
    }
}

void CorrectionEqualiser::setChannelCount (int newCount)
{
    // Only a buffer wider than anything prepared for gets here with an allocation.
    if ((int) states.size() < newCount)
        states.resize ((size_t) newCount);

    for (auto& channel : states)
        channel.fill ({});

    numChannels = newCount;
}

void CorrectionEqualiser::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    if (juce::jmax (1, channels) != numChannels)
        setChannelCount (juce::jmax (1, channels));

    updateFilters();

    if (samples <= 0)
        return;

    for (int channel = 0; channel < channels; ++channel)
    {
        float* data = buffer.getWritePointer (channel);
        auto& channelState = states[(size_t) channel];

        for (int band = 0; band < kNumBands; ++band)
        {
            const auto& c = designs[(size_t) band];

            // A transparent band (0 dB, or above Nyquist) keeps zero state, so skipping it
            // is exactly the same as running it.
            if (c.isIdentity())
                continue;

            auto& state = channelState[(size_t) band];
            double s1 = state.s1;
            double s2 = state.s2;

            // Transposed direct form II: the form with the best numerical behaviour for
            // floating-point state.
            for (int i = 0; i < samples; ++i)
            {
                const double x = data[i];
                const double y = c.b0 * x + s1;
                s1 = c.b1 * x - c.a1 * y + s2;
                s2 = c.b2 * x - c.a2 * y;
                data[i] = (float) y;
            }

            state.s1 = flushed (s1);
            state.s2 = flushed (s2);
        }

        if (! SampleChecks::allFinite (data, samples))
        {
            juce::FloatVectorOperations::clear (data, samples);
            channelState.fill ({});
        }
    }
}
