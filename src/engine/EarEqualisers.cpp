/*
 * Routes each channel through its ear's own chain, left before right, so that the right chain can
 * reuse a solve the left has just made.
 */
#include "engine/EarEqualisers.h"

void EarEqualisers::prepare (double sampleRate, int maximumBlockSize)
{
    left.prepare (sampleRate, maximumBlockSize, 2);
    right.prepare (sampleRate, maximumBlockSize, 1);
}

void EarEqualisers::setBandGain (Ear which, int band, float gainDb) noexcept
{
    ear (which).setBandGain (band, gainDb);
}

void EarEqualisers::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();
    auto* const* data = buffer.getArrayOfWritePointers();

    if (channels < 2)
    {
        left.process (data, channels, samples);
        return;
    }

    // The left chain first: a right chain on the same curve then takes its fresh solve.
    float* const leftChannels[] = { data[0] };
    left.process (leftChannels, 1, samples);

    right.takeSolveFrom (left);
    float* const rightChannels[] = { data[1] };
    right.process (rightChannels, 1, samples);

    // Neither chain has filtered these channels, so they would otherwise pass uncorrected input
    // on. With four channels, 2 and 3 are silenced.
    for (int channel = 2; channel < channels; ++channel)
        juce::FloatVectorOperations::clear (data[channel], samples);
}
