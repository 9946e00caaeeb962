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

    Whenever the signal a leveller measures changes (another band or width, another colour,
    a new preparation), its gain would carry over from a signal of another level: after a
    quiet low band the gain sits at its clamp and a loud high band would start up to 24 dB too
    loud. So the leveller is seeded, at the first block of the new signal, from the signal's
    mean square computed from its filters, and holds that gain while the freshly reset
    filters settle (their output is still rising then, and measuring it would push the gain
    up). The noise therefore starts at its settled level and never above it.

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

    /** Mean square of the raw (unlevelled) band noise for the current band, width and colour. */
    double getExpectedBandMeanSquare() noexcept;

private:
    void rebuildBandPass() noexcept;
    void seedLevellerForMode() noexcept;
    int bandPassSettlingSamples() const noexcept;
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

    // Seeding (see the class comment): which leveller's signal has changed since it was last
    // seeded, and for how many more samples each keeps its seeded gain.
    bool referenceNeedsSeed = true;
    bool bandNeedsSeed = true;
    int referenceHold = 0;
    int bandHold = 0;
    int pinkSettling = 0; // samples until a cleared pink filter has built up its low end

    // Expected raw band mean squares by band, width and colour; NaN until first needed.
    std::array<double, kNumBands * 3 * 2> bandMeanSquares {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationNoiseGenerator)
};
