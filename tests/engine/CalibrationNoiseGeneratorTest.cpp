#include "engine/CalibrationNoiseGenerator.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

struct NoiseRun
{
    CalibrationNoiseGenerator generator;
    juce::AudioBuffer<float> buffer { 2, kBlock };

    explicit NoiseRun (int mode, int colour = 0, int preparedBlock = kBlock)
    {
        generator.setSeed (1234);
        generator.setColour (colour);
        generator.prepare (kRate, preparedBlock);
        generator.setMode (mode);
    }

    /** Runs for the given time and returns the output RMS of channel 0 over the last 0.25 s. */
    double run (double seconds)
    {
        const int blocks = (int) (seconds * kRate / kBlock);
        const int measured = (int) (0.25 * kRate / kBlock);
        double sum = 0.0;
        int count = 0;

        for (int b = 0; b < blocks; ++b)
        {
            generator.process (buffer);

            if (b >= blocks - measured)
            {
                for (int i = 0; i < kBlock; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);

                count += kBlock;
            }
        }

        return std::sqrt (sum / count);
    }
};
} // namespace

TEST (CalibrationNoiseGenerator, ReferenceSettlesAtTheTargetLevelWithinASecond)
{
    struct Case
    {
        int colour;
        float level;
    };

    for (const auto c : { Case { 0, 1.0f }, Case { 1, 1.0f }, Case { 0, 0.5f }, Case { 0, 0.75f } })
    {
        NoiseRun run (noiseReference, c.colour);
        run.generator.setLevel (c.level);
        EXPECT_NEAR (run.run (1.25), 0.1 * c.level, 0.1 * c.level * 0.06) << "colour " << c.colour << " level " << c.level;
    }
}

TEST (CalibrationNoiseGenerator, BandNoiseFollowsTheBandGainWithinTheClamp)
{
    auto settledBandRms = [] (float gainDb) {
        NoiseRun run (noiseBand);
        run.generator.setBand (12);
        BandGains gains {};
        gains[12] = gainDb;
        run.generator.setBandGains (gains);
        return run.run (2.0);
    };

    const double at0 = settledBandRms (0.0f);
    EXPECT_NEAR (at0, 0.1, 0.008);
    EXPECT_NEAR (testutils::toDb (settledBandRms (6.0f) / at0), 6.0, 0.5);
    EXPECT_NEAR (testutils::toDb (settledBandRms (20.0f) / at0), 12.0, 0.5);
}

TEST (CalibrationNoiseGenerator, WhiteNoiseStaysBelowFullScaleAndChannelsAreIdentical)
{
    NoiseRun run (noiseReference, 1, 0);
    run.generator.setLevel (1.0f);

    // Prepared block size 0: every block is levelled on its own mean square, so the gain is
    // about 0.1 / (1 / sqrt 3) = 0.17 from the first block on.
    run.generator.process (run.buffer);
    const double firstBlockRms = testutils::rms (run.buffer.getReadPointer (0), kBlock);
    EXPECT_NEAR (firstBlockRms, 0.1, 0.001);
    EXPECT_NEAR (run.generator.getReferenceLeveller().getSmoothedMeanSquare(),
                 std::pow (firstBlockRms / run.generator.getReferenceLeveller().getGain(), 2.0),
                 1.0e-6);

    for (int b = 0; b < 200; ++b)
    {
        run.generator.process (run.buffer);
        const float gain = run.generator.getReferenceLeveller().getGain();

        for (int i = 0; i < kBlock; ++i)
        {
            ASSERT_EQ (run.buffer.getSample (0, i), run.buffer.getSample (1, i));
            ASSERT_LT (run.buffer.getSample (0, i) / gain, 1.0f);
            ASSERT_GE (run.buffer.getSample (0, i) / gain, -1.0f);
        }
    }
}

TEST (CalibrationNoiseGenerator, SwitchingToPinkClearsThePinkStateOnlyOnAChange)
{
    NoiseRun run (noiseReference, 0);
    run.generator.process (run.buffer);
    const auto stateAfterPink = run.generator.getPinkState();
    EXPECT_NE (stateAfterPink[0], 0.0);

    run.generator.setColour (0); // pink to pink: nothing cleared
    EXPECT_EQ (run.generator.getPinkState(), stateAfterPink);

    run.generator.setColour (1);
    run.generator.process (run.buffer); // white leaves the pink state alone
    EXPECT_EQ (run.generator.getPinkState(), stateAfterPink);

    run.generator.setColour (0);
    for (double value : run.generator.getPinkState())
        EXPECT_EQ (value, 0.0);
}

TEST (CalibrationNoiseGenerator, OffModeIsSilenceAndSettersClamp)
{
    NoiseRun run (noiseOff);
    run.buffer.clear();
    run.buffer.setSample (1, 3, 0.7f);
    run.generator.process (run.buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (run.buffer.getSample (c, i), 0.0f);

    run.generator.setLevel (3.0f);
    EXPECT_EQ (run.generator.getLevel(), 1.0f);
    run.generator.setLevel (-1.0f);
    EXPECT_EQ (run.generator.getLevel(), 0.0f);
    run.generator.setLevel (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (run.generator.getLevel(), 1.0f);
    run.generator.setBand (40);
    EXPECT_EQ (run.generator.getBand(), 23);

    BandGains gains {};
    gains[0] = -30.0f;
    gains[1] = std::numeric_limits<float>::infinity();
    run.generator.setBandGains (gains);
    EXPECT_EQ (run.generator.getBandGain (0), -12.0f);
    EXPECT_EQ (run.generator.getBandGain (1), 0.0f);
}

TEST (CalibrationNoiseGenerator, WeakRawBandNoiseSettlesBelowTargetAtTheGainClamp)
{
    NoiseRun run (noiseBand, 1);
    run.generator.setBand (0);
    run.generator.setWidth (2);
    run.generator.setBandGains (BandGains {});
    const double settled = run.run (3.0);

    EXPECT_FLOAT_EQ (run.generator.getBandLeveller().getGain(), NoiseLeveller::kMaxGain);
    EXPECT_LT (settled, 0.1);
}
