// What the calibration noise does to a listener at the moments that used to hurt: a band
// change after another band, a width change, the first noise after preparation. Everything
// here runs through the processor.
#include "engine/NoiseMode.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kBlock = 512;

/** A prepared processor playing calibration noise, with what a block of it sounded like. */
struct NoiseSession
{
    testutils::ProcessorHarness harness;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    double rate;

    NoiseSession (double sampleRate, int colour, juce::int64 seed = 77)
        : harness (sampleRate, kBlock), rate (sampleRate)
    {
        EXPECT_TRUE (harness->holdsSingleInstance());
        harness->getNoiseGeneratorForTesting().setSeed (seed);
        harness.set (ParameterIds::noiseColor, (float) colour);
    }

    int blocksFor (double seconds) const { return (int) std::ceil (seconds * rate / kBlock); }

    void play (int mode, int band, int width, double seconds)
    {
        harness->setNoiseBand (band);
        harness->setBandNoiseWidth (width);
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
Settled settle (double rate, int colour, int mode, int band, int width)
{
    NoiseSession session (rate, colour, 5);
    session.play (mode, band, width, 1.0);
    Settled settled;
    const int blocks = session.blocksFor (3.0);

    for (int b = 0; b < blocks; ++b)
    {
        session.processBlock();
        settled.gainDb += testutils::toDb (mode == noiseBand ? session.bandGain() : session.referenceGain()) / blocks;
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
    // below it once 50 ms have passed. The output over the first 100 ms must also sit within
    // 1.5 dB of the settled output.
    struct Case
    {
        const char* what;
        int fromBand, fromWidth; // fromBand -1: straight from preparation and the reference
        int toMode, toBand, toWidth;
        double checkedSeconds;
        bool outputMeasurable; // 0.1 s of the band is enough to measure its power
    };

    // In the lowest bands the leveller's own level wanders by about 2 dB from block to block
    // even when long settled (0.3 s of a band a few hertz wide is too little to measure it
    // steadily), whatever came before. There the bound applies to the first 0.1 s, before
    // that wandering starts; the bands above it are held to it for a whole second. Their
    // output over 0.1 s (two cycles at 20 Hz) says nothing about the level, so it is not
    // compared.
    const Case cases[] = {
        { "low to high (20 Hz, then 14.8 kHz)", 0, 0, noiseBand, 22, 0, 1.0, true },
        { "high to low (14.8 kHz, then 221 Hz)", 22, 0, noiseBand, 8, 0, 1.0, true },
        { "high to lowest (14.8 kHz, then 20 Hz)", 22, 0, noiseBand, 0, 0, 0.1, false },
        { "high to lowest, 1/3 octave (14.8 kHz, then 20 Hz)", 22, 2, noiseBand, 0, 2, 0.1, false },
        { "adjacent (544 Hz, then 735 Hz)", 11, 0, noiseBand, 12, 0, 1.0, true },
        { "width change mid-band (735 Hz, Q 1.2 to 1/3 octave)", 12, 0, noiseBand, 12, 2, 1.0, true },
        { "first band after preparation (1.8 kHz)", -1, 0, noiseBand, 15, 0, 1.0, true },
        { "reference after preparation", -1, 0, noiseReference, 0, 0, 1.0, true },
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
                    session.play (noiseReference, 0, 0, 0.5);
                    session.play (noiseBand, c.fromBand, c.fromWidth, 2.5);

                    if (c.fromWidth == c.toWidth)
                        session.play (noiseReference, c.fromBand, c.fromWidth, 0.3);
                }

                session.harness->setNoiseBand (c.toBand);
                session.harness->setBandNoiseWidth (c.toWidth);
                session.harness->setNoiseMode (c.toMode);

                const int blocks = session.blocksFor (c.checkedSeconds);
                const int firstChecked = session.blocksFor (0.05);
                const int outputBlocks = session.blocksFor (0.1);
                double outputPower = 0.0;
                double highest = -100.0, lowest = 100.0;

                for (int b = 0; b < blocks; ++b)
                {
                    session.processBlock();
                    const double gainDb = testutils::toDb (c.toMode == noiseBand ? session.bandGain() : session.referenceGain()) - settled.gainDb;
                    highest = std::max (highest, gainDb);

                    if (b >= firstChecked)
                        lowest = std::min (lowest, gainDb);

                    if (b < outputBlocks)
                        outputPower += session.power() / outputBlocks;
                }
                EXPECT_LE (highest, 1.5);
                EXPECT_GE (lowest, -6.0);
                if (c.outputMeasurable)
                {
                    EXPECT_NEAR (10.0 * std::log10 (outputPower / settled.power), 0.0, 1.5);
                }
            }
        }
    }
}
