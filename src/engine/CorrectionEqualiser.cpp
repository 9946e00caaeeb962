#include "engine/CorrectionEqualiser.h"

#include "engine/FilterDesign.h"
#include "engine/SampleChecks.h"

namespace
{
constexpr std::array<double, kNumBands> kCentreFrequencies {
    20.0,
    27.0062807573975,
    36.4669600173688,
    49.2418480298925,
    66.4919586454188,
    89.7850251643721,
    121.237979869951,
    163.70934614138,
    221.059028225204,
    298.499109010366,
    403.067537188346,
    544.267753675061,
    734.932388147337,
    992.38952060058,
    1340.03750070192,
    1809.47144846986,
    2443.35469799358,
    3299.29614819604,
    4455.08590399911,
    6015.76503608619,
    8123.17197675395,
    10968.833152242,
    14811.3693845248,
    20000.0,
};
} // namespace

CorrectionEqualiser::CorrectionEqualiser()
{
    for (auto& set : bands)
    {
        set.coefficients = new juce::dsp::IIR::Coefficients<float> (FilterDesign::unity());
        set.filters.clear();
    }
}

double CorrectionEqualiser::bandCentreFrequency (int band) noexcept
{
    return band >= 0 && band < kNumBands ? kCentreFrequencies[(size_t) band] : 0.0;
}

void CorrectionEqualiser::prepare (double newSampleRate, int, int channelCapacity)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    numChannels = 2;
    const auto capacity = (size_t) juce::jmax (2, channelCapacity);

    for (int band = 0; band < kNumBands; ++band)
    {
        auto& set = bands[(size_t) band];
        currentGains[(size_t) band] = 0.0f;
        rebuildCoefficients (band);

        while (set.filters.size() < capacity)
            set.filters.emplace_back (set.coefficients);

        for (auto& filter : set.filters)
            filter.reset();
    }
}

void CorrectionEqualiser::rebuildCoefficients (int band) noexcept
{
    *bands[(size_t) band].coefficients = FilterDesign::peak (sampleRate,
                                                             kCentreFrequencies[(size_t) band],
                                                             kQ,
                                                             currentGains[(size_t) band]);
}

void CorrectionEqualiser::setBandGain (int band, float gainDb) noexcept
{
    if (band < 0 || band >= kNumBands)
        return;

    auto& current = currentGains[(size_t) band];

    if (std::abs (current - gainDb) < kRebuildThresholdDb)
        return;

    current = gainDb;
    rebuildCoefficients (band);
}

void CorrectionEqualiser::setChannelCount (int newCount)
{
    for (int band = 0; band < kNumBands; ++band)
    {
        auto& set = bands[(size_t) band];

        // Only a buffer wider than anything prepared for gets here with an allocation.
        while ((int) set.filters.size() < newCount)
            set.filters.emplace_back (set.coefficients);

        for (auto& filter : set.filters)
            filter.reset();

        rebuildCoefficients (band);
    }

    numChannels = newCount;
}

void CorrectionEqualiser::resetChannel (int channel) noexcept
{
    for (auto& set : bands)
        set.filters[(size_t) channel].reset();
}

void CorrectionEqualiser::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    if (juce::jmax (1, channels) != numChannels)
        setChannelCount (juce::jmax (1, channels));

    if (samples <= 0)
        return;

    for (int channel = 0; channel < channels; ++channel)
    {
        float* data = buffer.getWritePointer (channel);
        juce::dsp::AudioBlock<float> block (&data, 1, (size_t) samples);
        juce::dsp::ProcessContextReplacing<float> context (block);

        // The filters snap state values within 1e-8 of zero at the end of each block.
        for (auto& set : bands)
            set.filters[(size_t) channel].process (context);

        if (! SampleChecks::allFinite (data, samples))
            resetChannel (channel);
    }
}
