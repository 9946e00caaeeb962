#pragma once

#include "engine/BandLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The correction curve as a serial chain of 24 peaking filters (Q 1.2, one per band, lowest
    first), run on every channel independently.

    Audio thread only. Coefficients are rebuilt in place (no allocation) when a band's gain
    moves by at least 0.01 dB. Filters for up to the prepared channel capacity are built in
    prepare(), so a change of channel count on the audio thread only re-points and resets
    existing filters; only a buffer wider than anything prepared allocates. */
class CorrectionEqualiser
{
public:
    static constexpr float kQ = 1.2f;
    static constexpr float kRebuildThresholdDb = 0.01f;

    CorrectionEqualiser();

    /** Discards all filter state and returns every band to 0 dB. The active channel count is
        2 afterwards; channelCapacity sizes the filter pool (at least 2) so that the host's
        actual layout can be switched to without allocating. */
    void prepare (double sampleRate, int maximumBlockSize, int channelCapacity = 2);

    /** Rebuilds the band's coefficients when gainDb differs from the current gain by at
        least 0.01 dB. Filter state is kept, so the change is heard at the next sample. */
    void setBandGain (int band, float gainDb) noexcept;

    /** Filters every channel of the buffer in place. A channel whose output is not finite
        (the host sent NaN or infinity) has its filters reset, so the next block is clean. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The exact centre-frequency table; 0 for an index outside 0..23. */
    static double bandCentreFrequency (int band) noexcept;

    float getBandGain (int band) const noexcept { return currentGains[(size_t) clampBand (band)]; }
    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The filter of one band and channel, for tests that compare against the analytic response. */
    const juce::dsp::IIR::Coefficients<float>& getBandCoefficients (int band) const noexcept
    {
        return *bands[(size_t) clampBand (band)].coefficients;
    }

private:
    using Filter = juce::dsp::IIR::Filter<float>;

    struct BandFilterSet
    {
        juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
        std::vector<Filter> filters; // the pool; the first numChannels are in use
    };

    void rebuildCoefficients (int band) noexcept;
    void setChannelCount (int newCount);
    void resetChannel (int channel) noexcept;

    std::array<BandFilterSet, kNumBands> bands;
    std::array<float, kNumBands> currentGains {};
    double sampleRate = 44100.0;
    int numChannels = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorrectionEqualiser)
};
