#pragma once

#include "engine/BandLayout.h"
#include "engine/NoiseLeveller.h"
#include "engine/NoiseMode.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** Produces the calibration noise: a full-band reference or the band-pass noise of one band,
    pink or white, held at a fixed RMS by its own leveller per mode, scaled in Band mode by
    that band's correction gain and always by the output level.

    Audio thread only, except setLevel(), which the message thread may also call when a host
    state is restored (the level is a relaxed atomic for that reason). */
class CalibrationNoiseGenerator
{
public:
    CalibrationNoiseGenerator();

    void prepare (double sampleRate, int maximumBlockSize) noexcept;

    /** Clamped to 0..1; a non-finite level counts as 1. */
    void setLevel (float newLevel) noexcept;
    void setMode (int newMode) noexcept { mode = newMode; }
    void setBand (int newBand) noexcept;
    void setWidth (int newWidth) noexcept;
    void setColour (int newColour) noexcept;

    /** Each gain clamped to -12..+12 dB (non-finite counts as 0 dB). */
    void setBandGains (const BandGains& gains) noexcept;

    /** Overwrites every channel of the buffer with the same noise. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Seeds the white-noise source, for reproducible tests. */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    float getLevel() const noexcept { return level.load (std::memory_order_relaxed); }
    int getMode() const noexcept { return mode; }
    int getBand() const noexcept { return band; }
    int getWidth() const noexcept { return width; }
    int getColour() const noexcept { return colour; }
    float getBandGain (int b) const noexcept { return bandGains[(size_t) clampBand (b)]; }
    const std::array<double, 7>& getPinkState() const noexcept { return pink; }
    const NoiseLeveller& getReferenceLeveller() const noexcept { return referenceLeveller; }
    const NoiseLeveller& getBandLeveller() const noexcept { return bandLeveller; }

private:
    void rebuildBandPass() noexcept;
    float nextWhite() noexcept;
    float nextPink (float white) noexcept;

    double sampleRate = 44100.0;
    int blockSize = 0;
    int mode = noiseOff;
    std::atomic<float> level { 1.0f };
    int band = 0;
    int width = 0;
    int colour = 0;
    BandGains bandGains {};
    BandGains bandFactors {};
    juce::Random random;
    std::array<double, 7> pink {};
    juce::dsp::IIR::Coefficients<float>::Ptr bandPassCoefficients;
    juce::dsp::IIR::Filter<float> bandPass;
    NoiseLeveller referenceLeveller;
    NoiseLeveller bandLeveller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationNoiseGenerator)
};
