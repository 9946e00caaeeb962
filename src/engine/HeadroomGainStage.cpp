/*
 * Turns a gain in dB into a linear factor (-6 dB gives about 0.501) and multiplies the buffer by
 * it, sample by sample during a glide and in one pass at rest.
 */
#include "engine/HeadroomGainStage.h"

#include <cmath>

namespace
{
float gainFactor (float gainDb) noexcept
{
    const float db = std::isfinite (gainDb) ? juce::jmin (0.0f, gainDb) : 0.0f;
    // Exactly 1 at 0 dB, so that the stage comes to rest and stops touching the buffer.
    return db == 0.0f ? 1.0f : std::pow (10.0f, db / 20.0f);
}
} // namespace

void HeadroomGainStage::prepare (double sampleRate, float gainDb) noexcept
{
    gain.reset (sampleRate > 0.0 ? sampleRate : 44100.0, kGlideSeconds);
    gain.setCurrentAndTargetValue (gainFactor (gainDb));
}

// A new target during a glide starts from the gain reached so far and takes the full glide time
// again.
void HeadroomGainStage::setTargetDb (float gainDb) noexcept
{
    const float target = gainFactor (gainDb);

    if (target != gain.getTargetValue())
        gain.setTargetValue (target);
}

void HeadroomGainStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (isAtUnity())
        return;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (! gain.isSmoothing())
    {
        buffer.applyGain (gain.getCurrentValue());
        return;
    }

    auto* const* data = buffer.getArrayOfWritePointers();

    // Samples form the outer loop because each getNextValue call advances the glide, and all
    // channels must share that gain.
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gain.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            data[channel][i] *= g;
    }
}
