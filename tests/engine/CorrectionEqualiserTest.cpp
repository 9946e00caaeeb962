#include "engine/CorrectionEqualiser.h"
#include "engine/CurveCases.h"
#include "support/AudioTestUtils.h"
#include "support/ResponseMeasurement.h"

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

TEST (CorrectionEqualiser, RealisesTheCookbookChainAtEveryRate)
{
    // The chain on the audio must be the analytic cascade of its designed bells, within
    // 0.05 dB, from 22.05 to 384 kHz; the lowest bell at the highest rates is the hard case
    // (float coefficients lost over 3 dB of band 0 at 384 kHz).
    BandGains lowestUp {}, lowestDown {};
    lowestUp[0] = 12.0f;
    lowestDown[0] = -12.0f;

    struct Case
    {
        const char* name;
        BandGains curve;
    };

    const Case cases[] = {
        { "headphone-like", testutils::followableCurves()[1].gains },
        { "band 0 at +12 dB", lowestUp },
        { "band 0 at -12 dB", lowestDown },
    };

    std::vector<double> frequencies;

    for (int band = 0; band < kNumBands; ++band)
    {
        frequencies.push_back (CorrectionEqualiser::bandCentreFrequency (band));

        if (band + 1 < kNumBands)
            frequencies.push_back (std::sqrt (CorrectionEqualiser::bandCentreFrequency (band) * CorrectionEqualiser::bandCentreFrequency (band + 1)));
    }

    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const auto& c : cases)
        {
            CorrectionEqualiser eq;
            eq.prepare (rate, 512);

            for (int band = 0; band < kNumBands; ++band)
                eq.setBandGain (band, c.curve[(size_t) band]);

            const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { eq.process (buffer); }, rate, frequencies);

            for (size_t i = 0; i < frequencies.size(); ++i)
            {
                if (frequencies[i] >= 0.45 * rate)
                    continue;

                double expected = 0.0;

                for (int band = 0; band < kNumBands; ++band)
                    if (eq.getFilterGain (band) != 0.0)
                        expected += testutils::rbjPeakResponseDb (rate, CorrectionEqualiser::bandCentreFrequency (band), testutils::bandwidthMatchedQ (rate, CorrectionEqualiser::bandCentreFrequency (band), 1.2), eq.getFilterGain (band), frequencies[i]);

                EXPECT_NEAR (measured[i], expected, 0.05) << c.name << " at " << frequencies[i] << " Hz, rate " << rate;
            }
        }
    }
}

TEST (CorrectionEqualiser, RebuildsOnlyForChangesOfAtLeastOneHundredthDb)
{
    CorrectionEqualiser eq;
    eq.prepare (kRate, 512);

    eq.setBandGain (4, 3.0f);
    eq.updateFilters();
    const auto before = eq.getFilterGains();
    const int solvesBefore = eq.getLastSolve().evaluations;
    ASSERT_GT (solvesBefore, 0);

    eq.setBandGain (4, 3.005f);
    eq.updateFilters();
    EXPECT_FLOAT_EQ (eq.getBandGain (4), 3.0f);
    EXPECT_EQ (eq.getFilterGains(), before);

    eq.setBandGain (4, 3.011f);
    eq.updateFilters();
    EXPECT_FLOAT_EQ (eq.getBandGain (4), 3.011f);
    EXPECT_NE (eq.getFilterGains(), before);

    eq.setBandGain (-1, 5.0f);                                   // ignored
    eq.setBandGain (24, 5.0f);                                   // ignored
    eq.setBandGain (2, std::numeric_limits<float>::quiet_NaN()); // ignored
    EXPECT_EQ (eq.getBandGain (2), 0.0f);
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
        // The same chain fed the same tone without the bad sample: once the poisoned one has
        // recovered, both play the tone at the same level. Finite alone would let a chain that
        // went silent for good pass.
        CorrectionEqualiser eq, clean;

        for (auto* chain : { &eq, &clean })
        {
            chain->prepare (kRate, 256);
            chain->setBandGain (3, 6.0f);
            chain->setBandGain (15, -6.0f);
        }

        juce::AudioBuffer<float> buffer (2, 256), reference (2, 256);
        juce::int64 phase = 0, referencePhase = 0;
        testutils::fillSine (buffer, 440.0, kRate, 0.5f, phase);
        testutils::fillSine (reference, 440.0, kRate, 0.5f, referencePhase);
        buffer.setSample (0, 100, poison);
        eq.process (buffer);
        clean.process (reference);

        for (int block = 0; block < 16; ++block)
        {
            testutils::fillSine (buffer, 440.0, kRate, 0.5f, phase);
            testutils::fillSine (reference, 440.0, kRate, 0.5f, referencePhase);
            eq.process (buffer);
            clean.process (reference);
            EXPECT_TRUE (testutils::allFinite (buffer)) << "block " << block << " after " << poison;
        }

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto level = testutils::rms (buffer.getReadPointer (channel), 256);
            const auto expected = testutils::rms (reference.getReadPointer (channel), 256);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (level / expected), 0.0, 0.1) << "channel " << channel << " after " << poison;
        }
    }
}

TEST (CorrectionEqualiser, ABandThatGoesFlatRingsOutAndNeverReplaysItLater)
{
    // Bands turned flat mid-signal keep running until what they hold has died away: the chain
    // is not cut (a click), and a band that drops out of the chain holds nothing it could
    // replay when it comes back.
    CorrectionEqualiser eq;
    eq.prepare (kRate, 256);
    const auto& curve = testutils::followableCurves()[1].gains;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::int64 phase = 0;

    for (int band = 0; band < kNumBands; ++band)
        eq.setBandGain (band, curve[(size_t) band]);

    for (int block = 0; block < 40; ++block)
    {
        testutils::fillSine (buffer, 60.0, kRate, 0.8f, phase);
        eq.process (buffer);
    }

    for (int band = 0; band < kNumBands; ++band)
        eq.setBandGain (band, 0.0f);

    testutils::fillSine (buffer, 60.0, kRate, 0.8f, phase);
    eq.process (buffer);

    // Silence after the tone: the lowest bells' ringing is heard first, then exact zeros.
    buffer.clear();
    eq.process (buffer);
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 1.0e-4f);

    int silentFrom = -1;

    for (int block = 1; block < 400 && silentFrom < 0; ++block)
    {
        buffer.clear();
        eq.process (buffer);

        if (buffer.getMagnitude (0, 0, 256) == 0.0f && buffer.getMagnitude (1, 0, 256) == 0.0f)
            silentFrom = block;
    }

    ASSERT_GT (silentFrom, 0) << "the flat chain kept ringing for 2.3 s";

    for (int band = 0; band < kNumBands; ++band)
        eq.setBandGain (band, curve[(size_t) band]);

    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        eq.process (buffer);
        ASSERT_EQ (buffer.getMagnitude (0, 0, 256), 0.0f) << "block " << block;
        ASSERT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f) << "block " << block;
    }
}

TEST (CorrectionEqualiser, ACurveChangeGlidesOverTwentyMillisecondsThenHoldsExactly)
{
    // Band 12 from +12 to -12 dB under a tone of exactly one period per block (near the
    // band's centre), so each block's RMS is the level. The -12 dB bell is the exact inverse
    // of the +12 dB one, so the level it settles at is the negative of the first. The first
    // change after prepare applies at once (there is nothing to glide from); later ones move
    // the level steadily over the glide, never past either end, then hold it exactly.
    CorrectionEqualiser eq;
    eq.prepare (kRate, 64);
    const double tone = kRate / 64.0;
    juce::AudioBuffer<float> buffer (1, 64);
    juce::int64 phase = 0;
    const double inputRms = 0.25 / std::sqrt (2.0);

    const auto blockDb = [&] {
        testutils::fillSine (buffer, tone, kRate, 0.25f, phase);
        eq.process (buffer);
        return testutils::toDb (testutils::rms (buffer.getReadPointer (0), 64) / inputRms);
    };

    eq.setBandGain (12, 12.0f);
    std::vector<double> start;

    for (int block = 0; block < 100; ++block)
        start.push_back (blockDb());

    const double raised = start.back();
    ASSERT_GT (raised, 9.0);
    EXPECT_NEAR (start[4], raised, 0.5) << "the first curve after prepare waited for a glide";

    eq.setBandGain (12, -12.0f);
    std::vector<double> levels;
    const int glideBlocks = (int) std::ceil (CorrectionEqualiser::kGlideSeconds * kRate / 64.0);

    for (int block = 0; block < glideBlocks + 40; ++block)
        levels.push_back (blockDb());

    EXPECT_GT (levels.front(), raised - 6.0) << "the change was applied at once";

    // Moving filters ring a little (a tenth of a dB here), which is all the glide may add.
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_LT (levels[i], levels[i - 1] + 0.2) << "block " << i;

    for (auto l : levels)
        EXPECT_GT (l, -raised - 0.2);

    EXPECT_NEAR (levels[(size_t) glideBlocks + 4], -raised, 0.5);
    EXPECT_NEAR (levels.back(), -raised, 0.01);
}

TEST (CorrectionEqualiser, OnlyACurveBeforeTheFirstBlockAppliesAtOnce)
{
    // Before the first block the filters hold nothing, so the first curve may switch in; once
    // audio has passed through the flat chain, switching would click, so it glides.
    for (const int flatBlocksFirst : { 0, 1, 50 })
    {
        CorrectionEqualiser eq;
        eq.prepare (kRate, 64);
        const double tone = kRate / 64.0;
        juce::AudioBuffer<float> buffer (1, 64);
        juce::int64 phase = 0;
        const double inputRms = 0.25 / std::sqrt (2.0);

        const auto blockDb = [&] {
            testutils::fillSine (buffer, tone, kRate, 0.25f, phase);
            eq.process (buffer);
            return testutils::toDb (testutils::rms (buffer.getReadPointer (0), 64) / inputRms);
        };

        for (int block = 0; block < flatBlocksFirst; ++block)
            EXPECT_NEAR (blockDb(), 0.0, 0.01);

        // Five blocks on (a third of the glide), a switched-in curve has settled (its filters
        // started from rest); a glide is still on its way.
        eq.setBandGain (12, 12.0f);
        std::vector<double> levels;

        for (int block = 0; block < 100; ++block)
            levels.push_back (blockDb());

        const double raised = levels.back();
        ASSERT_GT (raised, 9.0);

        if (flatBlocksFirst == 0)
            EXPECT_NEAR (levels[4], raised, 0.5) << "the first curve before any audio waited for a glide";
        else
            EXPECT_LT (levels[4], raised - 3.0) << "the first curve after " << flatBlocksFirst << " flat blocks switched in at once";
    }
}

TEST (CorrectionEqualiser, TheGlideTakesItsTimeAtEveryRate)
{
    // The same move as above at 22.05, 44.1, 96 and 192 kHz, with a tone of one period per
    // block at each rate: half way through the glide's time the level is half way, and the
    // curve has settled well within 40 ms. A glide counted in samples for one rate would be
    // twice as long at half the rate and over long before half its time at twice the rate.
    struct Level
    {
        double before, halfWay, afterGlide, settled;
    };

    const auto glideAt = [] (double rate) {
        const int block = juce::roundToInt (64.0 * rate / 44100.0);
        CorrectionEqualiser eq;
        eq.prepare (rate, block);
        juce::AudioBuffer<float> buffer (1, block);
        juce::int64 phase = 0;
        const double inputRms = 0.25 / std::sqrt (2.0);

        const auto blockDb = [&] {
            testutils::fillSine (buffer, rate / block, rate, 0.25f, phase);
            eq.process (buffer);
            return testutils::toDb (testutils::rms (buffer.getReadPointer (0), block) / inputRms);
        };

        eq.setBandGain (12, 12.0f);
        double before = 0.0;

        for (int b = 0; b < 100; ++b)
            before = blockDb();

        eq.setBandGain (12, -12.0f);
        std::vector<double> levels;

        for (double t = 0.0; t < 0.04; t += block / rate)
            levels.push_back (blockDb());

        const auto at = [&] (double seconds) { return levels[(size_t) juce::jmin ((int) levels.size() - 1, (int) (seconds * rate / block))]; };
        return Level { before, at (0.5 * CorrectionEqualiser::kGlideSeconds), at (1.5 * CorrectionEqualiser::kGlideSeconds), levels.back() };
    };

    // The glide's steps are whole multiples of a few samples, so at some rates it ends a
    // little early (17 ms at 44.1 kHz): half way is near, not at, the middle level.
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        const auto level = glideAt (rate);
        ASSERT_GT (level.before, 9.0) << rate << " Hz";
        EXPECT_NEAR (level.halfWay, 0.5 * (level.before + level.settled), 2.5) << rate << " Hz, half way through the glide";
        EXPECT_NEAR (level.afterGlide, level.settled, 0.3) << rate << " Hz, after the glide";
        EXPECT_NEAR (level.settled, -level.before, 0.1) << rate << " Hz, 40 ms after the change";
    }
}

TEST (CorrectionEqualiser, PreparingAgainGivesAFreshChainsImpulseResponse)
{
    // Whatever the chain held before (a loud signal, a glide under way, another rate), a new
    // preparation starts it from rest: the impulse response then matches a chain that was
    // never used, sample for sample.
    const auto& curve = testutils::followableCurves()[1].gains;

    const auto impulseResponse = [&] (CorrectionEqualiser& eq) {
        for (int band = 0; band < kNumBands; ++band)
            eq.setBandGain (band, curve[(size_t) band]);

        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, -0.5f);
        eq.process (buffer);
        return buffer;
    };

    for (const double firstRate : { 48000.0, 96000.0 })
    {
        CorrectionEqualiser used;
        used.prepare (firstRate, 512);
        juce::AudioBuffer<float> noise (2, 512);
        juce::Random random (11);

        for (int block = 0; block < 20; ++block)
        {
            if (block == 15)
                for (int band = 0; band < kNumBands; ++band)
                    used.setBandGain (band, band % 2 == 0 ? 12.0f : -12.0f);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    noise.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            used.process (noise);
        }

        used.prepare (48000.0, 512);
        CorrectionEqualiser fresh;
        fresh.prepare (48000.0, 512);

        const auto expected = impulseResponse (fresh);
        const auto got = impulseResponse (used);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (got.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i << ", first prepared at " << firstRate;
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

TEST (CorrectionEqualiser, AfterAutomationStopsTheCurveSettlesWithin40Milliseconds)
{
    // The host sweeps band 12 at 12 dB a second (in the parameter's 0.1 dB steps, so some
    // blocks bring no move) for a third of a second, then stops: while it moves the chain solves
    // less often, and still 40 ms after the last move the level is the settled one. The tone
    // near the band's centre has whole periods in the 10 ms the level is measured over.
    for (const double rate : { 44100.0, 96000.0 })
    {
        for (const int block : { 64, 512 })
        {
            CorrectionEqualiser eq;
            eq.prepare (rate, block);
            juce::AudioBuffer<float> buffer (1, block);
            juce::int64 phase = 0;
            const double frequency = 100.0 * std::round (CorrectionEqualiser::bandCentreFrequency (12) / 100.0);
            const double inputRms = 0.25 / std::sqrt (2.0);

            const auto run = [&] (int blocks) {
                std::vector<float> output;

                for (int b = 0; b < blocks; ++b)
                {
                    testutils::fillSine (buffer, frequency, rate, 0.25f, phase);
                    eq.process (buffer);
                    output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
                }

                return output;
            };

            const auto blocksFor = [&] (double seconds) { return juce::jmax (1, (int) std::ceil (seconds * rate / block)); };

            const auto levelDb = [&] (const std::vector<float>& output) {
                const int window = juce::roundToInt (0.01 * rate);
                return testutils::toDb (testutils::rms (output.data() + output.size() - (size_t) window, window) / inputRms);
            };

            eq.setBandGain (12, -6.0f);
            const double before = levelDb (run (blocksFor (0.2)));
            const int sweepBlocks = blocksFor (0.33);

            for (int b = 1; b <= sweepBlocks; ++b)
            {
                const double value = -6.0 + 12.0 * b * block / rate; // 12 dB a second
                eq.setBandGain (12, (float) std::round (value * 10.0) / 10.0f);
                run (1);
            }

            // Then on until a block that solves, and a last move of 1 dB right after it: the
            // move that waits longest for its solve.
            for (auto solved = eq.getFilterGains(); eq.getFilterGains() == solved;)
            {
                eq.setBandGain (12, eq.getBandGain (12) + 0.1f);
                run (1);
            }

            eq.setBandGain (12, eq.getBandGain (12) + 1.0f);

            // From the start of the block that brought the last move: the 10 ms from 40 ms on.
            const auto afterLastMove = run (blocksFor (0.05));
            const int window = juce::roundToInt (0.01 * rate);
            const double fortyMsOn = testutils::toDb (testutils::rms (afterLastMove.data() + juce::roundToInt (0.04 * rate), window) / inputRms);
            const double settled = levelDb (run (blocksFor (0.2)));
            const std::string where = std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (block);
            ASSERT_GT (settled - before, 1.0) << where << ": the automation moved the level";
            EXPECT_NEAR (fortyMsOn, settled, 0.1) << where << ", 40 ms after the last move";
        }
    }
}
