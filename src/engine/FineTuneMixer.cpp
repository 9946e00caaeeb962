/*
 * Plays a block through the correction while two linear ramps decide how much of it is heard and
 * how loud a single auditioned band lies on top. Each process() call copies the dry block,
 * corrects the copy, crossfades the two in the caller's buffer and then overlays the audition on
 * that mix. Both ramps keep their position between blocks, so a fade may span several short ones.
 * prepare() has to come first, because it fixes the ramp length and the rate the audition filter
 * is designed for.
 */
#include "engine/FineTuneMixer.h"

#include "engine/CorrectionEqualiser.h"
#include "engine/EarEqualisers.h"
#include "engine/FilterDesign.h"
#include "engine/NoiseMode.h"
#include "engine/SampleChecks.h"

FineTuneMixer::FineTuneMixer()
{
    // Full correction and no audition, both settled, so the amounts can be read before prepare()
    // and the first block does not fade in.
    correctionRamp.reset (rampLength);
    correctionRamp.setCurrentAndTargetValue (1.0f);
    auditionRamp.reset (rampLength);
    auditionRamp.setCurrentAndTargetValue (0.0f);
}

void FineTuneMixer::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    // A rate that is not positive falls back to 44100, where floor (220.5) gives a ramp of 220
    // samples; 48000 gives 240.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    rampLength = (int) std::floor (0.005 * sampleRate);

    correctionRamp.reset (rampLength);
    correctionRamp.setCurrentAndTargetValue (1.0f);
    auditionRamp.reset (rampLength);
    auditionRamp.setCurrentAndTargetValue (0.0f);

    const int channels = juce::jmax (1, numChannels);
    const int samples = juce::jmax (1, maximumBlockSize);
    correctedBuffer.setSize (channels, samples, false, false, true);
    bandBuffer.setSize (1, samples, false, false, true);

    auditionFilter.setSections ({});
    // The sample rate is not part of FilterSetting, so the last setting has to be forgotten here.
    // Otherwise the same band auditioned after a rate change would look unchanged and not be
    // designed again.
    lastFilterSetting = {};
}

float FineTuneMixer::restGain (float b, int auditionMode, float duckFactor) noexcept
{
    // At b = 0 both modes give 1. With a 12 dB duck (factor 0.251) and b = 1, solo leaves the rest
    // at 0.251, while emphasis takes only half the drop and leaves it at 0.626.
    return auditionMode == bandSolo ? 1.0f - b * (1.0f - duckFactor)
                                    : 1.0f - b * 0.5f * (1.0f - duckFactor);
}

bool FineTuneMixer::isSelected (int channel, const Settings& settings) noexcept
{
    return settings.ear == Ear::both || channel == outputChannel (settings.ear);
}

void FineTuneMixer::takeDryCopy (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    // avoidReallocating: memory only grows when a block is larger than any before it.
    if (correctedBuffer.getNumChannels() != channels || correctedBuffer.getNumSamples() != samples)
        correctedBuffer.setSize (channels, samples, false, false, true);

    for (int channel = 0; channel < channels; ++channel)
        correctedBuffer.copyFrom (channel, 0, buffer, channel, 0, samples);
}

void FineTuneMixer::process (juce::AudioBuffer<float>& buffer, CorrectionEqualiser& equaliser, const Settings& settings) noexcept
{
    // An empty block returns before the ramps are touched, so a fade in progress neither advances
    // nor changes direction.
    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
        return;

    takeDryCopy (buffer);
    // The equaliser runs even when the corrections are bypassed, so its filters keep following the
    // signal and the corrected side is ready when the crossfade returns to it.
    equaliser.process (correctedBuffer);
    mixCorrected (buffer, settings);
}

void FineTuneMixer::process (juce::AudioBuffer<float>& buffer, EarEqualisers& equalisers, const Settings& settings) noexcept
{
    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
        return;

    takeDryCopy (buffer);
    equalisers.process (correctedBuffer);
    mixCorrected (buffer, settings);
}

void FineTuneMixer::mixCorrected (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    // Setting the target a ramp already has does nothing, so this can run on every block. A new
    // target in mid-fade starts from the current value, which avoids a jump.
    correctionRamp.setTargetValue (settings.bypassCorrections ? 0.0f : 1.0f);
    auditionRamp.setTargetValue (settings.auditionActive ? 1.0f : 0.0f);

    // The host buffer still holds the dry signal, so the crossfade is written over it in place.
    auto* const* out = buffer.getArrayOfWritePointers();
    const auto* const* corrected = correctedBuffer.getArrayOfReadPointers();

    // The ear not selected always hears its correction.
    for (int channel = 0; channel < channels; ++channel)
        if (! isSelected (channel, settings))
            juce::FloatVectorOperations::copy (out[channel], corrected[channel], samples);

    // The exact comparison works because a finished ramp is set to its target itself and not to a
    // rounded sum of steps. The settled cases then need no work per sample.
    if (! correctionRamp.isSmoothing() && correctionRamp.getCurrentValue() == 1.0f)
    {
        for (int channel = 0; channel < channels; ++channel)
            if (isSelected (channel, settings))
                juce::FloatVectorOperations::copy (out[channel], corrected[channel], samples);
    }
    else if (! correctionRamp.isSmoothing() && correctionRamp.getCurrentValue() == 0.0f)
    {
        // Fully "Flat": the selected ear stays as it came.
    }
    else
    {
        for (int i = 0; i < samples; ++i)
        {
            // Taken once per sample, outside the channel loop, so that all selected channels share
            // one gain and the fade keeps its length whatever the channel count. At d = 0.25 the
            // output is a quarter corrected and three quarters dry.
            const float d = correctionRamp.getNextValue();

            for (int channel = 0; channel < channels; ++channel)
                if (isSelected (channel, settings))
                    out[channel][i] = d * corrected[channel][i] + (1.0f - d) * out[channel][i];
        }
    }

    // After the audition is switched off the overlay goes on until its ramp reaches 0, so the band
    // fades out instead of stopping dead.
    if (auditionRamp.isSmoothing() || settings.auditionActive)
        overlayAudition (buffer, settings);
}

void FineTuneMixer::overlayAudition (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    // The active flag is part of the comparison, so switching the audition on or off assigns the
    // sections again even when band and width stay the same.
    const FilterSetting setting { clampBand (settings.auditionBand), settings.auditionActive, settings.width };

    if (! (setting == lastFilterSetting))
    {
        lastFilterSetting = setting;
        auditionFilter.setSections (FilterDesign::bandPassSections (sampleRate,
                                                                    CorrectionEqualiser::bandCentreFrequency (setting.band),
                                                                    bandNoiseWidthQ (setting.width)));
    }

    if (bandBuffer.getNumSamples() != samples)
        bandBuffer.setSize (1, samples, false, false, true);

    // The band comes from the selected ear's own channel (the first for both ears).
    const int source = channels > 1 ? outputChannel (settings.ear) : 0;
    // Copied after the crossfade, so the audition plays the band as it is being heard, corrected
    // or flat. It needs its own buffer because the loop below overwrites the source channel.
    float* band = bandBuffer.getWritePointer (0);
    juce::FloatVectorOperations::copy (band, buffer.getReadPointer (source), samples);

    auditionFilter.process (band, samples);

    if (! SampleChecks::allFinite (band, samples))
        auditionFilter.reset();

    // The tables hold decibels. Index 1 in both gives a boost of 3 dB (1.413) and a duck of 6 dB
    // (0.501); in emphasis at b = 1 the band is then added at 1.413 to a mix at 0.751.
    const float boost = std::pow (10.0f, kBoostDb[(size_t) juce::jlimit (0, 2, settings.boostIndex)] / 20.0f);
    const float duck = std::pow (10.0f, -kDuckDb[(size_t) juce::jlimit (0, 3, settings.duckIndex)] / 20.0f);
    const int mode = juce::jlimit (0, 1, settings.auditionMode);
    auto* const* out = buffer.getArrayOfWritePointers();

    for (int i = 0; i < samples; ++i)
    {
        const float b = auditionRamp.getNextValue();
        const float bandGain = b * boost;
        const float rest = restGain (b, mode, duck);

        for (int channel = 0; channel < channels; ++channel)
            if (isSelected (channel, settings))
                out[channel][i] = bandGain * band[i] + rest * out[channel][i];
    }
}
