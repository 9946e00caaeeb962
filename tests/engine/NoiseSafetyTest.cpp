// What the calibration noise does to a listener at the moments that used to hurt: a band
// change after another band, a width change, the first noise after preparation, and bands
// boosted to the limit at full master level. Everything here runs through the processor.
#include "engine/NoiseMode.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kBlock = 512;
const float kMinusOneDbfs = std::pow (10.0f, -1.0f / 20.0f);

/** A prepared processor playing calibration noise, with what a block of it sounded like. */
struct NoiseSession
{
    testutils::ProcessorHarness harness;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    double rate;

    NoiseSession (double sampleRate, int colour, juce::int64 seed = 77)
        : harness (sampleRate, kBlock)
        , rate (sampleRate)
    {
        EXPECT_TRUE (harness->holdsSingleInstance());
        harness->getNoiseGeneratorForTesting().setSeed (seed);
        harness.set (ParameterIds::noiseColor, (float) colour);
    }

    int blocksFor (double seconds) const { return (int) std::ceil (seconds * rate / kBlock); }

    void play (NoiseMode mode, int band, int width, double seconds)
    {
        harness->setNoiseBand (band);
        harness->setBandNoiseWidth (bandNoiseWidthFromIndex (width));
        harness->setNoiseMode (mode);

        for (int b = 0; b < blocksFor (seconds); ++b)
            processBlock();
    }

    void processBlock()
    {
        buffer.clear();
        harness.process (buffer);
    }

    float bandGain() const { return harness.processor->getNoiseGenerator().getBandLeveller().getGain(); }
    float referenceGain() const { return harness.processor->getNoiseGenerator().getReferenceLeveller().getGain(); }
    double power() const { return std::pow (testutils::rms (buffer.getReadPointer (0), kBlock), 2.0); }
};

struct Settled
{
    double gainDb = 0.0; // the leveller's gain, averaged in dB over three settled seconds
    double power = 0.0;  // mean square of the output over the same time
};

/** The new band's settled level: the band played on its own for four seconds. */
Settled settle (double rate, int colour, NoiseMode mode, int band, int width)
{
    NoiseSession session (rate, colour, 5);
    session.play (mode, band, width, 1.0);
    Settled settled;
    const int blocks = session.blocksFor (3.0);

    for (int b = 0; b < blocks; ++b)
    {
        session.processBlock();
        settled.gainDb += testutils::toDb (mode == NoiseMode::band ? session.bandGain() : session.referenceGain()) / blocks;
        settled.power += session.power() / blocks;
    }

    return settled;
}
} // namespace

TEST (NoiseSafety, EveryBandChangeStartsAtTheNewBandsSettledLevel)
{
    // The editor's sequence: reference, a node held, released to the reference, the next node
    // pressed. The level of a block is the gain the leveller applied to it (the noise itself
    // varies from block to block, most in narrow low bands, whatever the gain); after the
    // change no block may sit more than 1.5 dB above the settled level, nor more than 6 dB
    // below it once 50 ms have passed. The output from the change on must also sit within 1.5 dB
    // of the settled output, measured over a window long enough for the band's own noise to
    // say something about its level: 0.1 s for the reference and the bands from 1.8 kHz up,
    // 0.5 s for the bands of a few hundred hertz (0.1 s of the 221 Hz band alone spreads by
    // about 1.2 dB from one stretch of noise to the next).
    struct Case
    {
        const char* what;
        int fromBand, fromWidth; // fromBand -1: straight from preparation and the reference
        NoiseMode toMode;
        int toBand, toWidth;
        double checkedSeconds;
        double outputSeconds; // the window the output level is compared over; 0: not compared
    };

    // In the lowest bands the leveller's own level wanders by about 2 dB from block to block
    // even when long settled (0.3 s of a band a few hertz wide is too little to measure it
    // steadily), whatever came before. There the bound applies to the first 0.1 s, before
    // that wandering starts; the bands above it are held to it for a whole second. Their
    // output over 0.1 s (two cycles at 20 Hz) says nothing about the level, so it is not
    // compared.
    const Case cases[] = {
        { "low to high (20 Hz, then 14.8 kHz)", 0, 0, NoiseMode::band, 22, 0, 1.0, 0.1 },
        { "high to low (14.8 kHz, then 221 Hz)", 22, 0, NoiseMode::band, 8, 0, 1.0, 0.5 },
        { "high to lowest (14.8 kHz, then 20 Hz)", 22, 0, NoiseMode::band, 0, 0, 0.1, 0.0 },
        { "high to lowest, 1/3 octave (14.8 kHz, then 20 Hz)", 22, 2, NoiseMode::band, 0, 2, 0.1, 0.0 },
        { "adjacent (544 Hz, then 735 Hz)", 11, 0, NoiseMode::band, 12, 0, 1.0, 0.5 },
        { "width change mid-band (735 Hz, Q 1.2 to 1/3 octave)", 12, 0, NoiseMode::band, 12, 2, 1.0, 0.5 },
        { "first band after preparation (1.8 kHz)", -1, 0, NoiseMode::band, 15, 0, 1.0, 0.1 },
        { "reference after preparation", -1, 0, NoiseMode::reference, 0, 0, 1.0, 0.1 },
    };

    for (const double rate : { 48000.0, 96000.0 })
    {
        for (const int colour : { 0, 1 })
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.what) + (colour == 0 ? ", pink, " : ", white, ") + juce::String (rate / 1000.0) + " kHz");
                const auto settled = settle (rate, colour, c.toMode, c.toBand, c.toWidth);

                NoiseSession session (rate, colour);

                if (c.fromBand >= 0)
                {
                    session.play (NoiseMode::reference, 0, 0, 0.5);
                    session.play (NoiseMode::band, c.fromBand, c.fromWidth, 2.5);

                    if (c.fromWidth == c.toWidth)
                        session.play (NoiseMode::reference, c.fromBand, c.fromWidth, 0.3);
                }

                session.harness->setNoiseBand (c.toBand);
                session.harness->setBandNoiseWidth (bandNoiseWidthFromIndex (c.toWidth));
                session.harness->setNoiseMode (c.toMode);

                const int blocks = session.blocksFor (c.checkedSeconds);
                const int firstChecked = session.blocksFor (0.05);
                const int outputBlocks = session.blocksFor (c.outputSeconds);
                double outputPower = 0.0;
                double highest = -100.0, lowest = 100.0;

                for (int b = 0; b < blocks; ++b)
                {
                    session.processBlock();
                    const double gainDb = testutils::toDb (c.toMode == NoiseMode::band ? session.bandGain() : session.referenceGain()) - settled.gainDb;
                    highest = std::max (highest, gainDb);

                    if (b >= firstChecked)
                        lowest = std::min (lowest, gainDb);

                    if (b < outputBlocks)
                        outputPower += session.power() / outputBlocks;
                }
                EXPECT_LE (highest, 1.5);
                EXPECT_GE (lowest, -6.0);
                if (c.outputSeconds > 0.0)
                {
                    EXPECT_NEAR (10.0 * std::log10 (outputPower / settled.power), 0.0, 1.5);
                }
            }
        }
    }
}

TEST (NoiseSafety, NothingLeavesAboveMinusOneDbfsWithEveryBandAtTwelveDbAndFullLevel)
{
    for (const int colour : { 1, 0 })
    {
        SCOPED_TRACE (colour == 0 ? "pink" : "white");
        NoiseSession session (48000.0, colour);
        session.harness.set (ParameterIds::masterGain, 1.0f);
        BandGains gains {};
        gains.fill (12.0f);
        session.harness->setNoiseBandGains (gains);
        float peak = 0.0f;

        auto playAndMeasure = [&] (NoiseMode mode, int band, int width, double seconds) {
            session.harness->setNoiseBand (band);
            session.harness->setBandNoiseWidth (bandNoiseWidthFromIndex (width));
            session.harness->setNoiseMode (mode);

            for (int b = 0; b < session.blocksFor (seconds); ++b)
            {
                session.processBlock();
                peak = std::max (peak, session.buffer.getMagnitude (0, kBlock)); // all channels
            }
        };

        for (int band = 0; band < kNumBands; ++band)
        {
            playAndMeasure (NoiseMode::band, band, band % 3, 0.4);
            playAndMeasure (NoiseMode::reference, band, band % 3, 0.1);
        }

        EXPECT_LE (peak, kMinusOneDbfs);

        // White band noise 12 dB up at full level peaks well above the ceiling: the limiter
        // must have worked for that result.
        if (colour == 1)
        {
            EXPECT_LT (session.harness->getNoiseLimiter().getLowestGain(), 0.9f);
        }
    }
}

TEST (NoiseSafety, TheCeilingNeverActsAtTheDefaultLevelWithFlatBands)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        for (const int colour : { 0, 1 })
        {
            NoiseSession session (rate, colour);
            ASSERT_FLOAT_EQ (session.harness.get (ParameterIds::masterGain), ParameterIds::kMasterGainDefault);

            for (int band = 0; band < kNumBands; ++band)
            {
                session.play (NoiseMode::band, band, band % 3, 0.2);
                session.play (NoiseMode::reference, band, band % 3, 0.05);
            }

            EXPECT_EQ (session.harness->getNoiseLimiter().getLowestGain(), 1.0f) << "colour " << colour << " at " << rate;
        }
    }
}

TEST (NoiseSafety, AuditionIsHeldUnderTheCeilingAndLeavesNoTraceAfterwards)
{
    // A loud tone in the auditioned band with the strongest overlay: Band Solo, +6 dB boost,
    // the mildest duck. The overlay alone would take it to about 2.7 times its level.
    constexpr double kRate = 48000.0;
    testutils::ProcessorHarness harness (kRate, kBlock);
    harness.set (ParameterIds::fineTuneMode, 1.0f);
    harness->setAuditionBand (12);
    harness->setAuditionMode (0);
    harness->setAuditionBoost (2);
    harness->setAuditionDuck (0);

    CorrectionEqualiser plain;
    plain.prepare (kRate, kBlock);

    juce::AudioBuffer<float> buffer (2, kBlock), expected (2, kBlock);
    juce::int64 phase = 0;
    float peakWhileAuditioning = 0.0f;
    bool matchedAfterwards = false;

    for (int b = 0; b < 250; ++b)
    {
        const bool auditioning = b >= 20 && b < 80;
        harness->setAuditionActive (auditioning);
        testutils::fillSine (buffer, bandCentreFrequency (12), kRate, 0.5f, phase);
        expected.makeCopyOf (buffer);
        harness.process (buffer);
        plain.process (expected);

        if (b >= 20 && b < 100)
            peakWhileAuditioning = std::max (peakWhileAuditioning, buffer.getMagnitude (0, kBlock)); // all channels

        // Once the overlay has faded and the limiter has released (within about a second), the
        // output is the plain corrected signal again, sample for sample.
        if (b >= 200)
        {
            matchedAfterwards = true;

            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ (buffer.getSample (0, i), expected.getSample (0, i)) << "block " << b;
        }
    }

    EXPECT_LE (peakWhileAuditioning, kMinusOneDbfs);
    EXPECT_GT (peakWhileAuditioning, 0.8f); // limited, not muted
    EXPECT_TRUE (matchedAfterwards);
}
