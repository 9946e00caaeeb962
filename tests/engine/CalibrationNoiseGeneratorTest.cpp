#include "engine/CalibrationNoiseGenerator.h"
#include "engine/FilterDesign.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

struct NoiseRun
{
    CalibrationNoiseGenerator generator;
    juce::AudioBuffer<float> buffer { 2, kBlock };

    explicit NoiseRun (NoiseMode mode, int colour = 0, int preparedBlock = kBlock)
    {
        generator.setSeed (1234);
        generator.setColour (noiseColourFromIndex (colour));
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
        NoiseRun run (NoiseMode::reference, c.colour);
        run.generator.setLevel (c.level);
        EXPECT_NEAR (run.run (1.25), 0.1 * c.level, 0.1 * c.level * 0.06) << "colour " << c.colour << " level " << c.level;
    }
}

TEST (CalibrationNoiseGenerator, BandNoiseFollowsTheBandGainWithinTheClamp)
{
    auto settledBandRms = [] (float gainDb) {
        NoiseRun run (NoiseMode::band);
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
    NoiseRun run (NoiseMode::reference, 1, 0);
    run.generator.setLevel (1.0f);

    // The gain comes from white noise's known mean square (1/3), so it is 0.1 x sqrt 3 from
    // the first block on, whatever the prepared block size.
    run.generator.process (run.buffer);
    EXPECT_NEAR (run.generator.getReferenceLeveller().getGain(), 0.1 * std::sqrt (3.0), 1.0e-6);
    EXPECT_NEAR (testutils::rms (run.buffer.getReadPointer (0), kBlock), 0.1, 0.006);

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

TEST (CalibrationNoiseGenerator, LongRunsSitAtTheTargetLevel)
{
    // Long enough runs of wide enough noise that the measured RMS is good to about 0.02 dB:
    // the level must be 0.1 x output level x band factor within 0.05 dB.
    struct Case
    {
        const char* what;
        NoiseMode mode;
        int colour, band, width;
        float level, bandGainDb;
    };

    const Case cases[] = {
        { "reference, pink", NoiseMode::reference, 0, 0, 0, 1.0f, 0.0f },
        { "reference, white, output level 0.75", NoiseMode::reference, 1, 0, 0, 0.75f, 0.0f },
        { "band 18 (4.5 kHz), pink", NoiseMode::band, 0, 18, 0, 1.0f, 0.0f },
        { "band 18, octave, white, +6 dB", NoiseMode::band, 1, 18, 1, 1.0f, 6.0f },
        { "band 21 (11 kHz), pink, -4.5 dB, output level 0.5", NoiseMode::band, 0, 21, 0, 0.5f, -4.5f },
        { "band 23 (20 kHz), 1/3 octave, white", NoiseMode::band, 1, 23, 2, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        CalibrationNoiseGenerator generator;
        generator.setSeed (99);
        generator.setColour (noiseColourFromIndex (c.colour));
        generator.prepare (48000.0, kBlock);
        generator.setLevel (c.level);
        generator.setBand (c.band);
        generator.setWidth (bandNoiseWidthFromIndex (c.width));
        BandGains gains {};
        gains[(size_t) c.band] = c.bandGainDb;
        generator.setBandGains (gains);
        generator.setMode (c.mode);

        juce::AudioBuffer<float> buffer (1, kBlock);
        double sum = 0.0;
        const int blocks = (int) (40.0 * 48000.0 / kBlock);

        for (int b = 0; b < blocks + 20; ++b)
        {
            generator.process (buffer);

            if (b >= 20)
                for (int i = 0; i < kBlock; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }

        const double expected = 0.1 * c.level * std::pow (10.0, c.bandGainDb / 20.0);
        EXPECT_NEAR (testutils::toDb (std::sqrt (sum / ((double) blocks * kBlock)) / expected), 0.0, 0.05) << c.what;
    }
}

TEST (CalibrationNoiseGenerator, BandsTooWeakForTheTargetKeepTheLevelTheyHadThroughTheSecondOrderBandPass)
{
    // White noise in the narrowest lowest bands is too weak to reach the target within the
    // gain clamp. Those bands keep the level they had when the band-pass was one cookbook
    // biquad with a clamp of 6: min(0.1, 6 x its raw RMS), the raw RMS summed here from the
    // biquad's impulse response.
    struct Case
    {
        double rate;
        int band, width;
    };

    const Case cases[] = { { 44100.0, 0, 2 }, { 44100.0, 3, 2 }, { 48000.0, 0, 0 }, { 48000.0, 0, 1 }, { 48000.0, 4, 2 }, { 96000.0, 0, 0 }, { 96000.0, 2, 1 }, { 96000.0, 6, 2 }, { 96000.0, 12, 2 } };

    for (const auto& c : cases)
    {
        CalibrationNoiseGenerator generator;
        generator.setColour (NoiseColour::white);
        generator.prepare (c.rate, kBlock);
        generator.setBand (c.band);
        generator.setWidth (bandNoiseWidthFromIndex (c.width));
        generator.setBandGains (BandGains {});
        generator.setMode (NoiseMode::band);
        juce::AudioBuffer<float> buffer (1, kBlock);
        generator.process (buffer);
        const double level = generator.getBandLeveller().getGain() * std::sqrt (generator.getExpectedBandMeanSquare());

        const auto raw = FilterDesign::bandPass (c.rate, bandCentreFrequency (c.band), bandNoiseWidthQ (bandNoiseWidthFromIndex (c.width)));
        const double b0 = raw[0] / raw[3], b2 = raw[2] / raw[3], a1 = raw[4] / raw[3], a2 = raw[5] / raw[3];
        double s1 = 0.0, s2 = 0.0, energy = 0.0;

        for (int n = 0; n < (int) (10.0 * c.rate); ++n)
        {
            const double x = n == 0 ? 1.0 : 0.0;
            const double y = b0 * x + s1;
            s1 = -a1 * y + s2;
            s2 = b2 * x - a2 * y;
            energy += y * y;
        }

        const double before = std::min (0.1, 6.0 * std::sqrt (energy / 3.0));
        EXPECT_NEAR (testutils::toDb (level / before), 0.0, 0.05) << "band " << c.band << ", width " << c.width << " at " << c.rate;
    }
}

TEST (CalibrationNoiseGenerator, TheLowestBandIsAsSteadyAsItsNoiseAtAFixedGain)
{
    // The RMS of successive half-second windows of the 20 Hz band wanders, because a band a few
    // hertz wide changes its power slowly. The generator may add nothing to that: its output
    // must be the same noise, made here from the same random draws, at one fixed gain, window
    // for window. (A leveller that measured the band and chased its envelope moved its gain
    // over a range of 4 to 7 dB while long settled; its windows even wandered a little less
    // than the noise's, but the level a listener matched kept moving.)
    constexpr double rate = 48000.0;
    constexpr juce::int64 seed = 31;
    const int window = (int) (0.5 * rate);
    const int windows = 120;

    for (const int width : { 0, 2 })
    {
        SCOPED_TRACE ("width " + std::to_string (width));
        CalibrationNoiseGenerator generator;
        generator.setSeed (seed);
        generator.setColour (NoiseColour::pink);
        generator.prepare (rate, kBlock);
        generator.setBand (0);
        generator.setWidth (bandNoiseWidthFromIndex (width));
        generator.setBandGains (BandGains {});
        generator.setMode (NoiseMode::band);

        juce::Random random (seed);
        std::array<double, 7> b {};
        BandPassFilter fixed;
        fixed.setSections (generator.getBandPassSections());

        auto spread = [] (const std::vector<double>& levelsDb) {
            double mean = 0.0, square = 0.0;

            for (double l : levelsDb)
                mean += l / (double) levelsDb.size();

            for (double l : levelsDb)
                square += (l - mean) * (l - mean) / (double) levelsDb.size();

            return std::sqrt (square);
        };

        std::vector<double> generatorDb, fixedDb;
        juce::AudioBuffer<float> buffer (1, kBlock);
        double generatorSum = 0.0, fixedSum = 0.0;
        const int skip = 2 * window;

        for (int n = 0, inBlock = kBlock; n < skip + windows * window; ++n, ++inBlock)
        {
            if (inBlock == kBlock)
            {
                generator.process (buffer);
                inBlock = 0;
            }

            // Paul Kellet's refined pink filter, as the generator runs it.
            const double w = 2.0f * random.nextFloat() - 1.0f;
            b[0] = 0.99886 * b[0] + 0.0555179 * w;
            b[1] = 0.99332 * b[1] + 0.0750759 * w;
            b[2] = 0.969 * b[2] + 0.153852 * w;
            b[3] = 0.8665 * b[3] + 0.3104856 * w;
            b[4] = 0.55 * b[4] + 0.5329522 * w;
            b[5] = -0.7616 * b[5] - 0.016898 * w;
            const double pinkSample = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * w;
            b[6] = 0.115926 * w;
            const double y = fixed.processSample ((float) pinkSample);

            if (n >= skip)
            {
                generatorSum += (double) buffer.getSample (0, inBlock) * buffer.getSample (0, inBlock);
                fixedSum += y * y;

                if ((n - skip + 1) % window == 0)
                {
                    generatorDb.push_back (10.0 * std::log10 (generatorSum / window));
                    fixedDb.push_back (10.0 * std::log10 (fixedSum / window));
                    generatorSum = fixedSum = 0.0;
                }
            }
        }

        const double generatorSpread = spread (generatorDb), fixedSpread = spread (fixedDb);
        std::printf ("20 Hz band, width %d: spread (standard deviation) of 0.5 s window RMS %.2f dB, at a fixed gain %.2f dB\n",
                     width,
                     generatorSpread,
                     fixedSpread);
        EXPECT_GT (fixedSpread, 0.5); // the measure sees the noise's own wandering
        EXPECT_LE (generatorSpread, fixedSpread + 0.01);

        double lowest = 100.0, highest = -100.0;

        for (size_t i = 0; i < generatorDb.size(); ++i)
        {
            lowest = std::min (lowest, generatorDb[i] - fixedDb[i]);
            highest = std::max (highest, generatorDb[i] - fixedDb[i]);
        }

        EXPECT_LT (highest - lowest, 0.01) << "the gain moved";
    }
}

TEST (CalibrationNoiseGenerator, PinkStartsFromRestOnlyWhenTheColourChangesToIt)
{
    // Two generators with the same seed draw the same white noise, so their outputs differ
    // only by the pink filter's state and the levelling.
    auto expectSameOutput = [] (NoiseRun& a, NoiseRun& b, int blocks, const char* what) {
        for (int block = 0; block < blocks; ++block)
        {
            a.generator.process (a.buffer);
            b.generator.process (b.buffer);

            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ (a.buffer.getSample (0, i), b.buffer.getSample (0, i)) << what << ", block " << block << " sample " << i;
        }
    };

    {
        // The processor sets the colour every block: pink set again while pink must carry on
        // the same noise, not restart the filter (which would thin the bass at every block).
        NoiseRun told (NoiseMode::reference, 0), untold (NoiseMode::reference, 0);

        for (int block = 0; block < 40; ++block)
        {
            SCOPED_TRACE ("after " + std::to_string (block) + " blocks");
            told.generator.setColour (NoiseColour::pink);
            expectSameOutput (told, untold, 1, "pink set again while pink");
        }
    }

    {
        // White back to pink sounds exactly like pink freshly started: the filter builds up from
        // silence, with none of the state left from the pink played before the white.
        NoiseRun switched (NoiseMode::reference, 0), fresh (NoiseMode::reference, 0);

        for (int block = 0; block < 20; ++block)
            switched.generator.process (switched.buffer);

        switched.generator.setColour (NoiseColour::white);
        switched.generator.process (switched.buffer);

        switched.generator.setSeed (99);
        fresh.generator.setSeed (99);
        switched.generator.setColour (NoiseColour::pink);
        expectSameOutput (switched, fresh, 20, "white to pink");
    }
}

TEST (CalibrationNoiseGenerator, OffModeIsSilenceAndSettersClamp)
{
    NoiseRun run (NoiseMode::off);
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
    // White noise (variance 1/3) through the 1/3-octave band at 20 Hz is too weak for the
    // target: the gain stops at its clamp, and the band plays at the clamp times its raw RMS.
    // The raw power follows from the band's noise bandwidth alone: a sixth-order Butterworth
    // band-pass passes (f0 / Q) x (pi / 6) / sin (pi / 6) hertz of noise. A minute of the band
    // (4.6 Hz wide) measures its level within about 0.3 dB.
    NoiseRun run (NoiseMode::band, 1);
    run.generator.setBand (0);
    run.generator.setWidth (BandNoiseWidth::thirdOctave);
    run.generator.setBandGains (BandGains {});

    double sum = 0.0;
    long count = 0;

    for (int b = 0; b < (int) (61.0 * kRate / kBlock); ++b)
    {
        run.generator.process (run.buffer);

        if (b * kBlock >= (int) kRate)
        {
            for (int i = 0; i < kBlock; ++i)
                sum += (double) run.buffer.getSample (0, i) * run.buffer.getSample (0, i);

            count += kBlock;
        }
    }

    const double pi = juce::MathConstants<double>::pi;
    const double noiseBandwidth = exactBandCentreFrequency (0) / 4.318 * (pi / 6.0) / std::sin (pi / 6.0);
    const double rawRms = std::sqrt ((1.0 / 3.0) * 2.0 * noiseBandwidth / kRate);

    EXPECT_FLOAT_EQ (run.generator.getBandLeveller().getGain(), NoiseLeveller::kMaxGain);
    EXPECT_NEAR (testutils::toDb (std::sqrt (sum / (double) count) / (NoiseLeveller::kMaxGain * rawRms)), 0.0, 0.5);
    EXPECT_LT (std::sqrt (sum / (double) count), 0.1);
}

TEST (CalibrationNoiseGenerator, PreparingAgainAtAnotherRateKeepsEveryBandAtItsLevel)
{
    // A generator that has played every band at one rate and is then prepared at another must
    // play each band as loud as a generator prepared only at the new rate: nothing worked out
    // for the old rate (the filters' power, the levellers) may survive the preparation. The
    // same noise sequence goes into both, so the two levels differ only by what survived.
    struct Case
    {
        double from, to;
    };

    for (const auto c : { Case { 44100.0, 96000.0 }, Case { 96000.0, 44100.0 } })
    {
        for (const auto colour : { NoiseColour::pink, NoiseColour::white })
        {
            CalibrationNoiseGenerator moved;
            moved.setColour (colour);
            moved.prepare (c.from, kBlock);
            moved.setMode (NoiseMode::band);
            moved.setBandGains ({});
            juce::AudioBuffer<float> buffer (1, kBlock);

            for (int band = 0; band < kNumBands; ++band)
            {
                moved.setBand (band);
                moved.process (buffer);
            }

            moved.prepare (c.to, kBlock);

            for (int band = 0; band < kNumBands; ++band)
            {
                CalibrationNoiseGenerator fresh;
                fresh.setColour (colour);
                fresh.prepare (c.to, kBlock);
                fresh.setMode (NoiseMode::band);
                fresh.setBandGains ({});

                const auto bandRms = [&] (CalibrationNoiseGenerator& generator) {
                    generator.setBand (band);
                    generator.setSeed (99);
                    double sum = 0.0;

                    for (int b = 0; b < 40; ++b)
                    {
                        generator.process (buffer);

                        for (int i = 0; i < kBlock; ++i)
                            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                    }

                    return std::sqrt (sum / (40.0 * kBlock));
                };

                const double expected = bandRms (fresh);
                ASSERT_GT (expected, 0.0);
                EXPECT_NEAR (testutils::toDb (bandRms (moved) / expected), 0.0, 0.2)
                    << "band " << band << ", colour " << (colour == NoiseColour::pink ? "pink" : "white") << ", prepared at " << c.from << " then " << c.to;
            }
        }
    }
}
