#include "engine/CorrectionEqualiser.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 44100.0;

/** Steady-state gain in dB of the chain for a sine, measured after the filters settle. */
double measureGainDb (CorrectionEqualiser& eq, double frequency, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, 4096);
    juce::int64 phase = 0;
    double lastRms = 0.0;

    for (int block = 0; block < 16; ++block)
    {
        testutils::fillSine (buffer, frequency, kRate, 0.25f, phase);
        eq.process (buffer);
        lastRms = testutils::rms (buffer.getReadPointer (0), buffer.getNumSamples());
    }

    return testutils::toDb (lastRms / (0.25 / std::sqrt (2.0)));
}
} // namespace

TEST (CorrectionEqualiser, FlatChainIsTransparent)
{
    CorrectionEqualiser eq;
    eq.prepare (kRate, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> original (buffer);
    eq.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (c, i), original.getSample (c, i), 1.0e-5f);
}

TEST (CorrectionEqualiser, BandMatchesTheCookbookPeakingResponse)
{
    struct Case
    {
        int band;
        float gainDb;
        double frequencyRatio; // measurement frequency relative to the band centre
    };

    const Case cases[] = {
        { 13, 12.0f, 1.0 },
        { 13, 12.0f, 1.6 },
        { 13, 12.0f, 0.5 },
        { 5, -12.0f, 1.0 },
        { 20, 6.0f, 1.0 },
    };

    for (const auto& c : cases)
    {
        CorrectionEqualiser eq;
        eq.prepare (kRate, 4096);
        eq.setBandGain (c.band, c.gainDb);

        const double centre = CorrectionEqualiser::bandCentreFrequency (c.band);
        const double frequency = centre * c.frequencyRatio;
        const double expected = testutils::rbjPeakResponseDb (kRate, centre, 1.2, c.gainDb, frequency);

        EXPECT_NEAR (measureGainDb (eq, frequency), expected, 0.1)
            << "band " << c.band << " at " << frequency << " Hz";
    }
}

TEST (CorrectionEqualiser, RebuildsOnlyForChangesOfAtLeastOneHundredthDb)
{
    CorrectionEqualiser eq;
    eq.prepare (kRate, 512);

    eq.setBandGain (4, 3.0f);
    const auto before = eq.getBandCoefficients (4).coefficients;

    eq.setBandGain (4, 3.005f);
    EXPECT_FLOAT_EQ (eq.getBandGain (4), 3.0f);
    EXPECT_EQ (eq.getBandCoefficients (4).coefficients, before);

    eq.setBandGain (4, 3.011f);
    EXPECT_FLOAT_EQ (eq.getBandGain (4), 3.011f);
    EXPECT_NE (eq.getBandCoefficients (4).coefficients, before);

    eq.setBandGain (-1, 5.0f); // ignored
    eq.setBandGain (24, 5.0f); // ignored
}

TEST (CorrectionEqualiser, ChannelCountChangeResetsStateAndKeepsGains)
{
    CorrectionEqualiser eq;
    eq.prepare (kRate, 4096);
    eq.setBandGain (13, 12.0f);
    ASSERT_EQ (eq.getNumChannels(), 2);

    // A mono buffer after a stereo preparation switches every band to one filter, with the
    // band's gain intact.
    EXPECT_NEAR (measureGainDb (eq, CorrectionEqualiser::bandCentreFrequency (13), 1), 12.0, 0.1);
    EXPECT_EQ (eq.getNumChannels(), 1);

    // Wider than prepared: still correct on every channel.
    juce::AudioBuffer<float> wide (4, 4096);
    juce::int64 phase = 0;

    for (int block = 0; block < 16; ++block)
    {
        testutils::fillSine (wide, 992.38952060058, kRate, 0.25f, phase);
        eq.process (wide);
    }

    EXPECT_EQ (eq.getNumChannels(), 4);

    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR (testutils::toDb (testutils::rms (wide.getReadPointer (c), 4096) / (0.25 / std::sqrt (2.0))), 12.0, 0.1);
}

TEST (CorrectionEqualiser, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    for (const float poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        CorrectionEqualiser eq;
        eq.prepare (kRate, 256);
        eq.setBandGain (3, 6.0f);
        eq.setBandGain (15, -6.0f);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::int64 phase = 0;
        testutils::fillSine (buffer, 440.0, kRate, 0.5f, phase);
        buffer.setSample (0, 100, poison);
        eq.process (buffer);

        for (int block = 0; block < 4; ++block)
        {
            testutils::fillSine (buffer, 440.0, kRate, 0.5f, phase);
            eq.process (buffer);
            EXPECT_TRUE (testutils::allFinite (buffer)) << "block " << block << " after " << poison;
        }
    }
}

TEST (CorrectionEqualiser, PrepareReturnsEveryBandToZeroDb)
{
    CorrectionEqualiser eq;
    eq.prepare (kRate, 512);
    eq.setBandGain (7, 9.0f);
    eq.prepare (0.0, 512);

    EXPECT_EQ (eq.getSampleRate(), 44100.0);
    EXPECT_EQ (eq.getBandGain (7), 0.0f);
    EXPECT_EQ (eq.getNumChannels(), 2);
}
