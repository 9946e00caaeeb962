#include "engine/NoiseAlternation.h"

#include <algorithm>
#include <cmath>

void NoiseAlternation::prepare (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    soundSamples = std::max (2, (int) std::lround (kSoundSeconds * rate));
    gapSamples = std::max (1, (int) std::lround (kGapSeconds * rate));
    fadeSamples = std::clamp ((int) std::lround (kFadeSeconds * rate), 1, soundSamples / 2);
    fadeStep = 1.0f / (float) fadeSamples;
    reset();
}

void NoiseAlternation::reset() noexcept
{
    restartPending = false;
    startSegment (0);
}

void NoiseAlternation::startSegment (int index) noexcept
{
    segment = index & 3;
    samplesLeft = segmentSound (segment) == silence ? gapSamples : soundSamples;
    envelope = 0.0f;
}

void NoiseAlternation::fadeOutNow() noexcept
{
    // The fade-out runs from the envelope's present value, so it is never a step.
    const int fadeLeft = (int) std::ceil (envelope / fadeStep);
    samplesLeft = std::max (1, std::min (samplesLeft, fadeLeft));
}

void NoiseAlternation::restart() noexcept
{
    restartPending = true;

    if (getSound() != silence)
        fadeOutNow();
}

void NoiseAlternation::endBandSound() noexcept
{
    if (getSound() == band)
        fadeOutNow();
}

float NoiseAlternation::nextGain() noexcept
{
    // Up while more than a fade's length is left, down over the last fade's length.
    if (samplesLeft > fadeSamples)
        envelope = std::min (1.0f, envelope + fadeStep);
    else
        envelope = std::min (envelope, (float) (samplesLeft - 1) * fadeStep);

    envelope = std::max (0.0f, envelope);
    const float gain = envelope * envelope * (3.0f - 2.0f * envelope);
    advance (1);
    return gain;
}

void NoiseAlternation::advance (int numSamples) noexcept
{
    samplesLeft -= numSamples;

    if (samplesLeft > 0)
        return;

    if (restartPending)
    {
        restartPending = false;

        // A restart heard in a gap keeps the gap and then plays the reference; one heard in a
        // sound has just faded it out and adds the gap.
        startSegment (segmentSound (segment) == silence ? 0 : 3);
        return;
    }

    startSegment (segment + 1);
}
