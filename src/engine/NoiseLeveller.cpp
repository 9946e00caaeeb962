#include "engine/NoiseLeveller.h"

#include <algorithm>
#include <cmath>

void NoiseLeveller::prepare (double newSampleRate, int newBlockSize) noexcept
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    smoothedMeanSquare = 1.0e-6f;
    gain = 1.0f;

    const double blockSeconds = sampleRate > 0.0 ? (double) blockSize / sampleRate : 0.0;
    const bool smoothing = sampleRate > 0.0 && blockSize >= 1 && blockSeconds > 0.0;

    meanSquareCoefficient = smoothing ? std::exp (-blockSeconds / 0.3) : 0.0;
    gainCoefficient = smoothing ? std::exp (-blockSeconds / 0.08) : 0.0;
}

float NoiseLeveller::update (const float* samples, int numSamples) noexcept
{
    if (numSamples < 1)
        return gain;

    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * (double) samples[i];

    const double meanSquare = sum / numSamples;
    const double a = meanSquareCoefficient;
    smoothedMeanSquare = (float) ((1.0 - a) * meanSquare + a * (double) smoothedMeanSquare);

    const float target = std::sqrt (kTargetMeanSquare / std::max (smoothedMeanSquare, 1.0e-9f));
    const float g = std::clamp (target, 0.0f, kMaxGain);

    const double b = gainCoefficient;
    gain = std::clamp ((float) ((1.0 - b) * (double) g + b * (double) gain), 0.0f, kMaxGain);
    return gain;
}

void NoiseLeveller::seed (double expectedMeanSquare) noexcept
{
    if (! std::isfinite (expectedMeanSquare) || expectedMeanSquare < 0.0)
        return;

    smoothedMeanSquare = (float) expectedMeanSquare;
    gain = std::clamp (std::sqrt (kTargetMeanSquare / std::max (smoothedMeanSquare, 1.0e-9f)), 0.0f, kMaxGain);
}
