#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** A hard ceiling for what the calibration noise and the audition put in the listener's ears:
    no sample leaves above -1 dBFS, by a smooth gain reduction rather than by clipping.

    The gain is common to all channels. Within a block it looks ahead: the gain ramps down
    linearly over a few milliseconds before a peak, so a waveform is scaled, never flattened,
    and it recovers with a slow release. Only a peak in the first milliseconds of a block can
    need a step in gain, because the previous block has already gone. Below the ceiling the
    limiter does nothing: with the gain at rest a signal passes bit for bit.

    Audio thread only; prepare() sizes its scratch for the prepared block, and a longer block is
    handled in pieces of that size. */
class SafetyLimiter
{
public:
    /** -1 dBFS, rounded down so that float rounding can never carry a sample above it. */
    static constexpr float kCeiling = 0.8912f;

    void prepare (double sampleRate, int maximumBlockSize);
    void reset() noexcept;

    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True while the gain is at rest (1.0): the limiter has nothing to release. */
    bool isAtRest() const noexcept { return gain >= 1.0f; }
    float getGain() const noexcept { return gain; }

    /** The lowest gain applied since construction or the last call to resetLowestGain(). */
    float getLowestGain() const noexcept { return lowestGain; }
    void resetLowestGain() noexcept { lowestGain = 1.0f; }

private:
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;

    std::vector<float> envelope;
    float attackStep = 1.0f / 96.0f;
    float releaseCoefficient = 0.0f;
    float gain = 1.0f;
    float lowestGain = 1.0f;
};
