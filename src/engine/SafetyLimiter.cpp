#include "engine/SafetyLimiter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kAttackSeconds = 0.002;
constexpr double kReleaseSeconds = 0.1;
} // namespace

void SafetyLimiter::prepare (double sampleRate, int maximumBlockSize)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    envelope.assign ((size_t) std::max (maximumBlockSize, 64), 1.0f);
    attackStep = 1.0f / (float) std::max (1.0, std::round (kAttackSeconds * rate));
    releaseCoefficient = (float) (1.0 - std::exp (-1.0 / (kReleaseSeconds * rate)));
    reset();
}

void SafetyLimiter::reset() noexcept
{
    gain = 1.0f;
}

void SafetyLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int piece = (int) envelope.size();

    if (piece < 1 || buffer.getNumChannels() < 1)
        return;

    for (int start = 0; start < numSamples; start += piece)
        processPiece (buffer, start, std::min (piece, numSamples - start));
}

void SafetyLimiter::processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    // The usual case, at rest and below the ceiling, costs one vectorised peak scan.
    if (gain >= 1.0f && buffer.getMagnitude (start, numSamples) <= kCeiling)
        return;

    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    bool anyOver = false;

    // The gain each sample allows on its own (a NaN peak allows anything: there is nothing to
    // scale, and an infinite one allows nothing).
    for (int i = 0; i < numSamples; ++i)
    {
        float peak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            peak = std::max (peak, std::abs (channels[c][start + i]));

        const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
        envelope[(size_t) i] = allowed;
        anyOver = anyOver || allowed < 1.0f;
    }

    if (! anyOver && gain >= 1.0f)
        return;

    // Backwards: reach each peak's gain by a linear ramp, so no sample gets more than it allows.
    for (int i = numSamples - 2; i >= 0; --i)
        envelope[(size_t) i] = std::min (envelope[(size_t) i], envelope[(size_t) i + 1] + attackStep);

    // Forwards: fall with the envelope, recover with the release, never above the envelope.
    for (int i = 0; i < numSamples; ++i)
    {
        // The last thousandth of the release (0.009 dB) is skipped, so the limiter comes to
        // rest within about 0.7 s of the last peak instead of creeping for ever.
        const float released = gain + (1.0f - gain) * releaseCoefficient;
        gain = std::min (envelope[(size_t) i], released >= 0.999f ? 1.0f : released);
        lowestGain = std::min (lowestGain, gain);

        for (int c = 0; c < numChannels; ++c)
            channels[c][start + i] *= gain;
    }
}
