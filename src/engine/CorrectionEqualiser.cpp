#include "engine/CorrectionEqualiser.h"

#include "engine/SampleChecks.h"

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
        channel.reset();

    solver.prepare (sampleRate, kQ);
    targetGains.fill (0.0f);
    filterGains.fill (0.0);
    designs.fill ({});
    cascade.setStages (designs.data(), kNumBands);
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

    // A band that turns transparent drops out of the cascade with whatever state it had; that
    // state must be zero, or the band would replay stale signal when it comes back.
    for (int band = 0; band < kNumBands; ++band)
    {
        if (! designs[(size_t) band].isIdentity())
            continue;

        for (auto& channel : states)
        {
            channel.s1[(size_t) band] = 0.0;
            channel.s2[(size_t) band] = 0.0;
        }
    }

    cascade.setStages (designs.data(), kNumBands);
}

void CorrectionEqualiser::setChannelCount (int newCount)
{
    // Only a buffer wider than anything prepared for gets here with an allocation.
    if ((int) states.size() < newCount)
        states.resize ((size_t) newCount);

    for (auto& channel : states)
        channel.reset();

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
        cascade.process (data, samples, channelState);

        if (! SampleChecks::allFinite (data, samples))
        {
            juce::FloatVectorOperations::clear (data, samples);
            channelState.reset();
        }
    }
}
