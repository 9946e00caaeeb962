/*
 * Checks how fine-tune mode blends corrected, dry and auditioned sound. The fixture tests run
 * tones through a whole processor with the mode on and compare either samples with a bare
 * equaliser or settled RMS with a level worked out by hand. The mixer tests call FineTuneMixer
 * directly in small blocks, so its ramp can be followed sample by sample. Equalisers carry filter
 * state from block to block, so a reference has to be fed the same signal, in the same order, as
 * the one it is compared with.
 */
#include "engine/FineTuneMixer.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
const double kBand13 = 992.38952060058;

struct FineTuneFixture : public ::testing::Test
{
    testutils::ProcessorHarness harness { kRate, kBlock };
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::int64 phase = 0;

    // A failed ASSERT here makes gtest skip the test body, so no test measures a processor that
    // does not hold the single instance.
    void SetUp() override
    {
        ASSERT_TRUE (harness->holdsSingleInstance());
        harness.set (ParameterIds::fineTuneMode, 1.0f);
    }

    /** Runs a sine for about a second and returns the per-channel RMS over the last half second
        (long enough that partial periods do not matter). */
    std::array<double, 2> settle (double frequency, float amplitude, bool leftOnly = false)
    {
        std::array<double, 2> sums {};
        int counted = 0;

        // 90 blocks of 512 samples last about 1.04 s. The first 45 let fades and filters settle;
        // the other 45 are summed, 23040 samples per channel.
        for (int b = 0; b < 90; ++b)
        {
            testutils::fillSine (buffer, frequency, kRate, amplitude, phase);

            if (leftOnly)
                buffer.clear (1, 0, kBlock);

            harness.process (buffer);

            if (b >= 45)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < kBlock; ++i)
                        sums[(size_t) c] += (double) buffer.getSample (c, i) * buffer.getSample (c, i);

                counted += kBlock;
            }
        }

        return { std::sqrt (sums[0] / counted), std::sqrt (sums[1] / counted) };
    }
};
} // namespace

TEST_F (FineTuneFixture, CurrentSideEqualsThePlainEqualiserPath)
{
    harness.set (ParameterIds::band (13), 9.0f);
    harness.set (ParameterIds::band (2), -4.0f);

    CorrectionEqualiser reference;
    reference.prepare (kRate, kBlock);
    // The gains are read back from the parameters rather than repeated as literals, so the
    // reference gets exactly the value the processor's parameter holds.
    reference.setBandGain (13, harness.get (ParameterIds::band (13)));
    reference.setBandGain (2, harness.get (ParameterIds::band (2)));

    juce::AudioBuffer<float> expected (2, kBlock);

    for (int b = 0; b < 8; ++b)
    {
        testutils::fillSine (buffer, 700.0, kRate, 0.3f, phase);
        // Both paths work in place, so the input must be copied before the harness overwrites it.
        expected.makeCopyOf (buffer);
        harness.process (buffer);
        reference.process (expected);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_FLOAT_EQ (buffer.getSample (c, i), expected.getSample (c, i));
    }
}

TEST (FineTuneMixer, RampLengthIsFiveMillisecondsRoundedDown)
{
    struct Case
    {
        double rate;
        int samples;
    };

    // 5 ms at 44.1 kHz is 220.5 samples and at 22.05 kHz 110.25; both lose the fraction.
    for (const auto c : { Case { 44100.0, 220 }, Case { 48000.0, 240 }, Case { 96000.0, 480 }, Case { 22050.0, 110 } })
    {
        FineTuneMixer mixer;
        mixer.prepare (c.rate, 512, 2);
        EXPECT_EQ (mixer.getRampLengthSamples(), c.samples) << c.rate;
    }
}

TEST (FineTuneMixer, BypassCrossfadesToTheDrySignalOverTheRampAndBack)
{
    // Every sample of the ramp is the crossfade a x corrected + (1 - a) x dry, with a moving
    // by 1/220 per sample (5 ms at 44.1 kHz) whatever the block size; the corrected signal
    // comes from a second, identical equaliser. Band 13 at +12 dB under a tone at its centre
    // makes corrected and dry differ by a factor of four, so a wrong mix cannot hide.
    CorrectionEqualiser eq, reference;

    for (auto* chain : { &eq, &reference })
    {
        chain->prepare (kRate, 64);
        chain->setBandGain (13, 12.0f);
    }

    FineTuneMixer mixer;
    mixer.prepare (kRate, 64, 2);
    FineTuneMixer::Settings settings;
    // Blocks of 20 samples split the 220-sample ramp over exactly 11 blocks, so a ramp that
    // restarted or jumped at a block edge would show.
    juce::AudioBuffer<float> buffer (2, 20), corrected (2, 20);
    juce::int64 phase = 0;
    int sampleInRamp = 0;

    const auto runBlock = [&] (bool towardsFlat) {
        testutils::fillSine (buffer, kBand13, kRate, 0.3f, phase);
        const juce::AudioBuffer<float> dry (buffer);
        corrected.makeCopyOf (buffer, true);
        reference.process (corrected);
        mixer.process (buffer, eq, settings);

        for (int i = 0; i < 20; ++i, ++sampleInRamp)
        {
            // The ramp has already moved at its first sample: index 0 gives 1/220, index 219 gives
            // 1, and later samples stay at 1.
            const float step = (float) juce::jmin (220, sampleInRamp + 1) / 220.0f;
            const float amount = towardsFlat ? 1.0f - step : step;

            // A failing ASSERT leaves only this lambda, not the test, so later blocks still run.
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR (buffer.getSample (c, i), amount * corrected.getSample (c, i) + (1.0f - amount) * dry.getSample (c, i), 1.0e-5f)
                    << (towardsFlat ? "to flat" : "back") << ", sample " << sampleInRamp << ", channel " << c;
        }
    };

    // Settled on the correction first, so the corrected signal is the steady +12 dB tone.
    sampleInRamp = 220;

    for (int b = 0; b < 40; ++b)
        runBlock (false);

    ASSERT_GT (testutils::rms (corrected.getReadPointer (0), 20), 3.0 * testutils::rms (buffer.getReadPointer (0), 20) / 4.0);

    settings.bypassCorrections = true;
    sampleInRamp = 0;

    // 12 blocks are 240 samples: the ramp ends with the 11th and the last one is wholly flat.
    for (int b = 0; b < 12; ++b)
        runBlock (true);

    EXPECT_EQ (mixer.getCorrectionAmount(), 0.0f);

    // Fully flat: the block comes out exactly as it went in.
    testutils::fillSine (buffer, kBand13, kRate, 0.3f, phase);
    corrected.makeCopyOf (buffer, true);
    // This output is not compared; the call keeps the reference's filter state in step for the
    // ramp back.
    reference.process (corrected);
    juce::AudioBuffer<float> dry (buffer);
    mixer.process (buffer, eq, settings);

    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (buffer.getSample (0, i), dry.getSample (0, i));

    settings.bypassCorrections = false;
    sampleInRamp = 0;

    for (int b = 0; b < 12; ++b)
        runBlock (false);

    EXPECT_EQ (mixer.getCorrectionAmount(), 1.0f);
}

// A 6 dB duck is a factor of 0.501. Solo applies it whole, emphasis goes half the way, 1 - 0.5 x
// 0.499 = 0.751, and an amount of 0 leaves exactly 1.
TEST (FineTuneMixer, RestGainWorkedValues)
{
    const float duck6 = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (FineTuneMixer::restGain (1.0f, FineTuneMixer::bandSolo, duck6), 0.501f, 0.001f);
    EXPECT_NEAR (FineTuneMixer::restGain (1.0f, FineTuneMixer::bandEmphasis, duck6), 0.751f, 0.001f);
    EXPECT_EQ (FineTuneMixer::restGain (0.0f, FineTuneMixer::bandSolo, duck6), 1.0f);
}

TEST_F (FineTuneFixture, AuditionDucksTheMixAndRaisesTheBand)
{
    struct Case
    {
        const char* what;
        // Boost and duck are choice indices, not decibels: duck 1 is 6 dB and 3 is 24 dB, boost 2
        // is +6 dB.
        int mode, boost, duck;
        bool toneInBand;
        double expectedDb;
    };

    const double solo6 = testutils::toDb (std::pow (10.0, -6.0 / 20.0));
    const double emphasis6 = testutils::toDb (1.0 - 0.5 * (1.0 - std::pow (10.0, -6.0 / 20.0)));
    // In the band, the boosted overlay and the ducked mix add as amplitudes: 1.995 + 0.063 =
    // 2.058, about 6.3 dB.
    const double bandOnTop = testutils::toDb (std::pow (10.0, 6.0 / 20.0) + std::pow (10.0, -24.0 / 20.0));

    const Case cases[] = {
        { "solo, duck 6 dB, tone away from the band", 0, 0, 1, false, solo6 },
        { "emphasis, duck 6 dB, tone away from the band", 1, 0, 1, false, emphasis6 },
        { "solo, +6 dB over a mix ducked by 24 dB, tone in the band", 0, 2, 3, true, bandOnTop },
    };

    for (const auto& c : cases)
    {
        harness->setAuditionBand (13);
        harness->setAuditionMode (c.mode);
        harness->setAuditionBoost (c.boost);
        harness->setAuditionDuck (c.duck);
        harness->setAuditionActive (true);

        const double frequency = c.toneInBand ? kBand13 : 40.0;
        const auto rms = settle (frequency, 0.2f);
        // A sine's RMS is its amplitude over the square root of 2, so this ratio is the path's
        // gain.
        EXPECT_NEAR (testutils::toDb (rms[0] / (0.2 / std::sqrt (2.0))), c.expectedDb, 0.15) << c.what;

        harness->setAuditionActive (false);
        const auto after = settle (frequency, 0.2f);
        EXPECT_NEAR (testutils::toDb (after[0] / (0.2 / std::sqrt (2.0))), 0.0, 0.05) << c.what << " (after the fade-out)";
    }
}

TEST_F (FineTuneFixture, LeftOnlyToneIsAuditionedOnBothChannels)
{
    harness->setAuditionBand (13);
    harness->setAuditionMode (FineTuneMixer::bandSolo);
    harness->setAuditionBoost (0);
    harness->setAuditionDuck (3);
    harness->setAuditionActive (true);

    const auto rms = settle (kBand13, 0.2f, true);
    const double input = 0.2 / std::sqrt (2.0);

    // The right input is silent, so what comes out there is the overlay alone, at the left tone's
    // full level. A plain average of both channels would read 6 dB lower.
    EXPECT_NEAR (testutils::toDb (rms[1] / input), 0.0, 0.3);
    // The left channel also keeps its own mix, ducked by 24 dB: 1 + 0.063, about 0.5 dB.
    EXPECT_NEAR (testutils::toDb (rms[0] / input), testutils::toDb (1.0 + std::pow (10.0, -24.0 / 20.0)), 0.3);
}
