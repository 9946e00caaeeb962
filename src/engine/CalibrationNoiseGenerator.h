#pragma once

#include "engine/BandLayout.h"
#include "engine/BandPassFilter.h"
#include "engine/NoiseAlternation.h"
#include "engine/NoiseLeveller.h"
#include "engine/NoiseMode.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** Produces the calibration noise: a full-band reference or the band-pass noise of one band,
    pink or white, held at a fixed RMS by its own leveller per mode, scaled in Band mode by
    that band's correction gain and always by the output level.

    The band-pass is the steep sixth-order design of FilterDesign::bandPassSections: the ear is
    far more sensitive a couple of octaves above the lowest bands (and around 4 kHz below the
    highest) than at the band itself, so a second-order skirt there was heard louder than the
    band's own centre.

    The levellers do not measure: each mode's gain comes from the raw signal's mean square as
    its filters give it (NoisePower), set whenever that signal changes (another band, width or
    colour, a new preparation). The level is therefore exactly the target from the first block
    and wanders only as much as the noise itself does; freshly reset filters start from silence
    and build up to it, never above it.

    Audio thread only, except setLevel(), which the message thread may also call when a host
    state is restored (the level is a relaxed atomic for that reason). */
class CalibrationNoiseGenerator
{
public:
    CalibrationNoiseGenerator();

    /** The block size does not matter: nothing is measured block by block. */
    void prepare (double sampleRate, int maximumBlockSize) noexcept;

    /** Clamped to 0..1; a non-finite level counts as 1. */
    void setLevel (float newLevel) noexcept;
    /** Entering the alternation starts it from the reference. */
    void setMode (NoiseMode newMode) noexcept;

    /** While the alternation plays the band, a new band waits for the band sound to fade out:
        swapping filters under a sounding band would click. */
    void setBand (int newBand) noexcept;

    /** The alternation starts again from the reference, after the sound under way fades out
        and a gap. */
    void restartAlternation() noexcept;
    const NoiseAlternation& getAlternation() const noexcept { return alternation; }

    /** What the alternation plays now (NoiseAlternation::Sound); silence in the other modes. */
    int getAlternationSound() const noexcept { return isAlternatingMode (mode) ? (int) alternation.getSound() : 0; }
    void setWidth (BandNoiseWidth newWidth) noexcept;
    void setColour (NoiseColour newColour) noexcept;

    /** Each gain clamped to -12..+12 dB (non-finite counts as 0 dB). */
    void setBandGains (const BandGains& gains) noexcept;

    /** Balanced bands (CalibrationBalance): each band plays `offsetsDb` over its node value, the
        reference and the bands `referenceScaleDb` below their raw level, a band never above the
        ceiling's RMS (its node value is held down to what fits). Off: the raw levels, exactly as without a balance. Non-finite values
        count as 0 dB. */
    void setBalance (const BandGains& offsetsDb, float referenceScaleDb, bool balanced) noexcept;
    bool isBalanced() const noexcept { return balanced; }

    /** Chained matching (CalibrationBalance::comparisons): for each band, the band it is
        compared with (-1 the reference) and what that band then plays over its own node value.
        While a band with a comparison band is selected, the comparison sound (Reference mode,
        and the alternation's first sound) is that band's noise at its node value plus
        its offset, under the same ceiling as any band, instead of the reference. Balanced bands
        only; out-of-range bands count as the reference, non-finite offsets as 0 dB. */
    void setComparisons (const std::array<int, kNumBands>& bands, const BandGains& offsetsDb) noexcept;

    /** Whether Reference mode plays the comparison of a chained band (off: the reference
        whatever band is selected). The alternation always does. */
    void setComparisonInReference (bool on) noexcept { comparisonInReference = on; }

    /** The band the comparison sound plays now, -1 for the reference. */
    int getComparisonBand() const noexcept { return comparisonBand; }

    /** Overwrites every channel of the buffer with the same noise. In the verification mode,
        with `bandPart`, the band's sound goes there instead (every channel, at least as many
        samples as `buffer`), for the caller to correct and add, and so does a chained band's
        comparison (its anchor band's noise); the reference stays in `buffer`, and each
        holds silence where the other sounds. */
    void process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* bandPart = nullptr) noexcept;

    /** Seeds the white-noise source, for reproducible tests. */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    float getLevel() const noexcept { return level.load (std::memory_order_relaxed); }
    NoiseMode getMode() const noexcept { return mode; }
    int getBand() const noexcept { return band; }
    BandNoiseWidth getWidth() const noexcept { return width; }
    NoiseColour getColour() const noexcept { return colour; }
    float getBandGain (int b) const noexcept { return bandGains[(size_t) clampBand (b)]; }
    const std::array<double, 7>& getPinkState() const noexcept { return pink; }
    const NoiseLeveller& getReferenceLeveller() const noexcept { return referenceLeveller; }
    const NoiseLeveller& getBandLeveller() const noexcept { return bandLeveller; }

    /** Mean square of the raw (unlevelled) band noise for the current band, width and colour. */
    double getExpectedBandMeanSquare() noexcept;
    double expectedMeanSquare (int forBand, const FilterDesign::BandPassSections& sections) noexcept;

    /** The band-pass sections for the current band and width. */
    const FilterDesign::BandPassSections& getBandPassSections() const noexcept { return bandPass.getSections(); }

private:
    void rebuildBandPass() noexcept;
    void levelForMode() noexcept;
    void levelReference() noexcept;
    void levelBand() noexcept;
    int comparisonFor (int forBand) const noexcept;
    void updateComparison() noexcept;
    float comparisonGainDb (float currentLevel) const noexcept;
    void processAlternation (float* out, float* bandOut, int numSamples) noexcept;
    void fillNoise (float* out, int numSamples) noexcept;
    float nextWhite() noexcept;
    float nextPink (float white) noexcept;

    double sampleRate = 44100.0;
    NoiseMode mode = NoiseMode::off;
    std::atomic<float> level { 1.0f };
    int band = 0;
    BandNoiseWidth width = BandNoiseWidth::calibration;
    NoiseColour colour = NoiseColour::pink;
    BandGains bandGains {};
    BandGains bandFactors {};
    BandGains balanceOffsets {};
    float referenceScaleDb = 0.0f;
    bool balanced = false;
    juce::Random random;
    std::array<double, 7> pink {};
    BandPassFilter bandPass;
    NoiseLeveller referenceLeveller;
    NoiseLeveller bandLeveller;
    NoiseAlternation alternation;

    // Chained matching: the comparison band for each band, its offset, and the comparison
    // noise as it is built now (its own band-pass and leveller, -1 while it is the reference).
    std::array<int, kNumBands> comparisonBands {};
    BandGains comparisonOffsets {};
    int comparisonBand = -1;
    bool comparisonInReference = false;
    bool comparisonNeedsRebuild = true;
    BandPassFilter comparisonPass;
    NoiseLeveller comparisonLeveller;

    // The alternation's band: one asked for while the band sounds, and the band factor as
    // it is being applied, which glides to a new gain over a block instead of stepping.
    int pendingBand = -1;
    float appliedBandFactor = -1.0f;

    // Which leveller's signal has changed since its gain was last set from the filters.
    bool referenceNeedsLevel = true;
    bool bandNeedsLevel = true;

    // Expected raw band mean squares by band, width and colour; NaN until first needed.
    std::array<double, kNumBands * kNumBandNoiseWidths * 2> bandMeanSquares {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationNoiseGenerator)
};
