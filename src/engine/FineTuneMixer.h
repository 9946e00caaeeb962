#pragma once

#include "engine/BandLayout.h"
#include "engine/BandPassFilter.h"
#include "engine/Ear.h"
#include "engine/NoiseMode.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

class CorrectionEqualiser;
class EarEqualisers;

/** The fine-tune path: a 5 ms crossfade between the corrected and the uncorrected signal
    (the Flat / Current comparison) and the audition overlay, which ducks the mix and lays a
    band-passed copy of one band on top.

    Audio thread only. Scratch buffers are sized in prepare() for the prepared block; a larger
    block than prepared grows them once (the only allocation this class can make while
    processing). */
class FineTuneMixer
{
public:
    enum AuditionMode
    {
        bandSolo = 0,
        bandEmphasis = 1
    };

    static constexpr std::array<float, 3> kBoostDb { 0.0f, 3.0f, 6.0f };
    static constexpr std::array<float, 4> kDuckDb { 3.0f, 6.0f, 12.0f, 24.0f };

    /** Everything a block needs from the control block, already clamped. */
    struct Settings
    {
        bool bypassCorrections = false;
        bool auditionActive = false;
        int auditionBand = 0;
        int auditionMode = bandEmphasis;
        int boostIndex = 1;
        int duckIndex = 1;
        BandNoiseWidth width = BandNoiseWidth::calibration;

        /** The ear the comparison and the audition act on. The other ear keeps hearing the
            correction, undisturbed. */
        Ear ear = Ear::both;
    };

    FineTuneMixer();

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Runs the equaliser on a copy of the block, crossfades it with the block as it came, and
        overlays the audition band while auditioning or fading out of it. */
    void process (juce::AudioBuffer<float>& buffer, CorrectionEqualiser& equaliser, const Settings& settings) noexcept;

    /** The same with each ear's own correction. */
    void process (juce::AudioBuffer<float>& buffer, EarEqualisers& equalisers, const Settings& settings) noexcept;

    /** Ramp length in samples: floor(0.005 x sample rate). */
    int getRampLengthSamples() const noexcept { return rampLength; }
    float getCorrectionAmount() const noexcept { return correctionRamp.getCurrentValue(); }
    float getAuditionAmount() const noexcept { return auditionRamp.getCurrentValue(); }

    /** Rest-of-mix gain at audition amount b. */
    static float restGain (float b, int auditionMode, float duckFactor) noexcept;

private:
    struct FilterSetting
    {
        int band = -1;
        bool active = false;
        BandNoiseWidth width = BandNoiseWidth::calibration;

        bool operator== (const FilterSetting& other) const noexcept
        {
            return band == other.band && active == other.active && width == other.width;
        }
    };

    /** Copies the block into correctedBuffer for the equaliser to run on. */
    void takeDryCopy (const juce::AudioBuffer<float>& buffer) noexcept;
    void mixCorrected (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept;
    void overlayAudition (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept;

    /** Whether `channel` belongs to the ear the settings select. */
    static bool isSelected (int channel, const Settings& settings) noexcept;

    double sampleRate = 44100.0;
    int rampLength = 220;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> correctionRamp;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> auditionRamp;
    juce::AudioBuffer<float> correctedBuffer;
    juce::AudioBuffer<float> bandBuffer;

    // Only one channel's band signal is ever heard (the selected ear's, the first for both;
    // it is laid on every selected channel), so a single filter is all the overlay needs. It is the calibration noise's steep band-pass:
    // music carries far more energy an octave or two from the lowest and highest bands than in
    // them, so a second-order skirt let the neighbours dominate what the overlay played.
    BandPassFilter auditionFilter;
    FilterSetting lastFilterSetting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineTuneMixer)
};
