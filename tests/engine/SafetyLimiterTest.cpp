#include "engine/SafetyLimiter.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
} // namespace

TEST (SafetyLimiter, PassesEverythingBelowTheCeilingBitForBit)
{
    SafetyLimiter limiter;
    limiter.prepare (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock), original (2, kBlock);
    juce::Random random (3);

    for (int b = 0; b < 50; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, SafetyLimiter::kCeiling * (2.0f * random.nextFloat() - 1.0f));

        original.makeCopyOf (buffer);
        limiter.process (buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));
    }

    EXPECT_EQ (limiter.getLowestGain(), 1.0f);
}

TEST (SafetyLimiter, ScalesLoudSignalsUnderTheCeilingWithoutFlatteningThem)
{
    // A tone that jumps from -6 to +12 dBFS, in blocks of several sizes (one longer than
    // prepared). The output never passes -1 dBFS. Once the gain has come down it is the tone
    // scaled by an almost steady gain: clipping would leave the peaks at a quarter of the gain
    // of the flanks. Both channels share the gain.
    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);

    for (const int blockSize : { 64, 512, 1500 })
    {
        SCOPED_TRACE (blockSize);
        SafetyLimiter limiter;
        limiter.prepare (kRate, kBlock);
        juce::AudioBuffer<float> buffer (2, blockSize), input (2, blockSize);
        juce::int64 index = 0;
        float peak = 0.0f, lowestRatio = 2.0f, highestRatio = 0.0f;

        while (index < 30000)
        {
            for (int i = 0; i < blockSize; ++i, ++index)
            {
                const float amplitude = index < 10000 ? 0.5f : 4.0f;
                const float value = amplitude * (float) std::sin (0.05 * (double) index);
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, -0.5f * value);
            }

            input.makeCopyOf (buffer);
            limiter.process (buffer);
            peak = std::max (peak, buffer.getMagnitude (0, blockSize)); // all channels

            for (int i = 0; i < blockSize; ++i)
            {
                const float in = input.getSample (0, i);
                const float gain = buffer.getSample (0, i) / in;
                const juce::int64 at = index - blockSize + i;

                if (std::abs (in) < 0.5f)
                    continue;

                ASSERT_NEAR (buffer.getSample (1, i), -0.5f * in * gain, 1.0e-6f);

                if (at < 10000)
                {
                    ASSERT_EQ (gain, 1.0f) << "below the ceiling";
                }

                if (at > 15000)
                {
                    lowestRatio = std::min (lowestRatio, gain);
                    highestRatio = std::max (highestRatio, gain);
                }
            }
        }

        EXPECT_LE (peak, ceiling);
        EXPECT_GT (peak, 0.85f);
        EXPECT_LT (highestRatio / lowestRatio, 1.1f);
    }
}
