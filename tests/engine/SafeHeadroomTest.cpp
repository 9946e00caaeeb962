// "Safe headroom": the output lowered by the curve's largest boost, so that a full-scale sine
// comes out no louder than it went in, gliding to every new gain, and the plug-in exactly as
// before while it is off.
#include "engine/SafeHeadroom.h"
#include "engine/BandInteractionSolver.h"
#include "engine/CorrectionEqualiser.h"
#include "engine/CurveCases.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <optional>

using testutils::ProcessorHarness;

namespace
{
struct HeadroomCurve
{
    std::string name;
    BandGains shared, leftOffsets, rightOffsets;
    bool perEar = false;
};

/** The curves the fidelity tests play, the measured-style one and a per-ear curve. */
std::vector<HeadroomCurve> headroomCurves()
{
    std::vector<HeadroomCurve> curves;

    for (const auto& curve : testutils::followableCurves())
        curves.push_back ({ curve.name, curve.gains, {}, {}, false });

    curves.push_back ({ "measured-style", testutils::measuredStyleCurve(), {}, {}, false });

    const auto ears = testutils::perEarCurves();
    HeadroomCurve perEar { "per-ear", ears.shared, {}, {}, true };

    for (size_t i = 0; i < ears.shared.size(); ++i)
    {
        perEar.leftOffsets[i] = ears.left[i] - ears.shared[i];
        perEar.rightOffsets[i] = ears.right[i] - ears.shared[i];
    }

    curves.push_back (perEar);
    return curves;
}

BandGains earCurve (const HeadroomCurve& curve, bool right)
{
    auto gains = curve.shared;

    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] += right ? curve.rightOffsets[i] : curve.leftOffsets[i];

    return gains;
}

void setCurve (ProcessorHarness& harness, const HeadroomCurve& curve)
{
    for (int band = 0; band < kNumBands; ++band)
        harness.set (ParameterIds::band (band), curve.shared[(size_t) band]);

    harness->setEarOffsets (curve.leftOffsets, curve.rightOffsets, curve.perEar);
}

/** The chain's largest response, found independently of SafeHeadroom: a brute-force grid
    twice as dense, from 1 Hz to Nyquist. */
double bruteForcePeakDb (const BandGains& gains, double rate)
{
    BandInteractionSolver solver;
    solver.prepare (rate, CorrectionEqualiser::kQ, true);
    FilterGains filters {};
    solver.solve (gains, filters);
    double peak = 0.0;
    const int points = 60000;

    for (int i = 0; i < points; ++i)
        peak = std::max (peak, solver.chainResponseDb (filters, std::pow (0.4999 * rate, (double) i / (points - 1))));

    return peak;
}

/** Peak per window of 1 ms, in dB, of channel `channel`. */
struct Envelope
{
    std::vector<double> levelsDb;

    void add (const juce::AudioBuffer<float>& buffer, int channel, int window)
    {
        for (int start = 0; start + window <= buffer.getNumSamples(); start += window)
            levelsDb.push_back (testutils::toDb ((double) buffer.getMagnitude (channel, start, window) + 1.0e-12));
    }
};
} // namespace

TEST (SafeHeadroom, TheGainCancelsTheLargestBoostAtAnyFrequencyToTheNextTenth)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& curve : headroomCurves())
        {
            for (const bool right : { false, true })
            {
                const auto gains = earCurve (curve, right);
                const double peak = bruteForcePeakDb (gains, rate);
                const double gain = SafeHeadroom::gainDb (gains, rate);
                SCOPED_TRACE (curve.name + (right ? ", right" : ", left") + " at " + std::to_string ((int) rate) + " Hz");

                EXPECT_LE (peak + gain, 1.0e-5);
                EXPECT_GT (peak + gain, -0.1 - 1.0e-5);
                EXPECT_NEAR (SafeHeadroom::largestBoostDb (gains, rate), peak, 1.0e-4);
                EXPECT_EQ (gain, std::round (gain * 10.0) / 10.0);
            }
        }
    }

    // Cuts only: nothing to cancel, and the figure is 0, not -0.
    BandGains cuts {};
    cuts.fill (-3.0f);
    EXPECT_EQ (SafeHeadroom::gainDb (cuts, 48000.0), 0.0);
    EXPECT_FALSE (std::signbit (SafeHeadroom::gainDb (cuts, 48000.0)));
    EXPECT_EQ (SafeHeadroom::gainDb ({}, 48000.0), 0.0);
    EXPECT_EQ (SafeHeadroom::gainDb (cuts, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST (SafeHeadroom, AFullScaleSineAtEveryBandCentreAndBetweenNeverComesOutAboveFullScale)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 480;
    std::vector<double> frequencies;

    for (int band = 0; band < kNumBands; ++band)
        frequencies.push_back (exactBandCentreFrequency (band));

    for (int band = 0; band + 1 < kNumBands; ++band)
        frequencies.push_back (std::sqrt (exactBandCentreFrequency (band) * exactBandCentreFrequency (band + 1)));

    // Where the neighbour-steps curve peaks, above the top band's centre.
    frequencies.push_back (21700.0);

    for (const auto& curve : headroomCurves())
    {
        SCOPED_TRACE (curve.name);
        ProcessorHarness harness (kRate, kBlock);
        setCurve (harness, curve);
        harness->setSafeHeadroom (true);

        const double expectedGain = curve.perEar ? SafeHeadroom::gainDb (earCurve (curve, false), earCurve (curve, true), kRate)
                                                 : SafeHeadroom::gainDb (curve.shared, kRate);
        EXPECT_EQ (harness->getHeadroomGainDb(), (float) expectedGain);

        double loudestDb = -100.0;
        juce::AudioBuffer<float> buffer (2, kBlock);

        for (const double frequency : frequencies)
        {
            juce::int64 phase = 0;

            // 0.3 s to settle (the 20 Hz bell's ringing is down by far more than 100 dB), then
            // 0.1 s measured.
            for (int block = 0; block < 40; ++block)
            {
                testutils::fillSine (buffer, frequency, kRate, 1.0f, phase);
                harness.process (buffer);

                if (block >= 30)
                    for (int channel = 0; channel < 2; ++channel)
                        loudestDb = std::max (loudestDb, testutils::toDb (buffer.getMagnitude (channel, 0, kBlock)));
            }
        }

        // Within float rounding of full scale. Rounding the gain up to a tenth leaves the peak
        // up to 0.1 dB below it, and the peak may lie between the frequencies played (the
        // ramp's, at 19.3 kHz, is 0.07 dB above the response at 20 kHz), but no more than that:
        // the gain lowers no further than the boost needs.
        EXPECT_LE (loudestDb, 1.0e-4);
        EXPECT_GT (loudestDb, expectedGain < 0.0 ? -0.25 : -100.0);
        std::printf ("%-28s gain %5.1f dB, loudest full-scale sine out at %8.4f dBFS\n", curve.name.c_str(), expectedGain, loudestDb);
    }
}

TEST (SafeHeadroom, OffIsSampleForSampleTheOutputWithout)
{
    // The same music through a processor that never had the switch on, and through one whose
    // switch went on and off again: once the gain has glided back the two are identical, and
    // a fresh processor stores nothing for the switch.
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;
    constexpr int kBlocks = 120;
    const auto curve = headroomCurves()[1];
    std::vector<juce::AudioBuffer<float>> plain;

    auto input = [] (int block, juce::AudioBuffer<float>& buffer) {
        juce::Random random (block + 1);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));
    };

    {
        ProcessorHarness harness (kRate, kBlock);
        setCurve (harness, curve);
        EXPECT_FALSE (harness->isSafeHeadroomOn());
        EXPECT_EQ (harness->getHeadroomGainDb(), 0.0f);

        for (int block = 0; block < kBlocks; ++block)
        {
            juce::AudioBuffer<float> buffer (2, kBlock);
            input (block, buffer);
            harness.process (buffer);
            plain.push_back (buffer);
        }
    }

    ProcessorHarness harness (kRate, kBlock);
    setCurve (harness, curve);
    int differing = 0;

    for (int block = 0; block < kBlocks; ++block)
    {
        if (block == 10)
            harness->setSafeHeadroom (true);

        if (block == 30)
            harness->setSafeHeadroom (false);

        juce::AudioBuffer<float> buffer (2, kBlock);
        input (block, buffer);
        harness.process (buffer);

        bool same = true;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kBlock; ++i)
                same = same && buffer.getSample (channel, i) == plain[(size_t) block].getSample (channel, i);

        // The glide back takes 20 ms, under 4 blocks.
        if (block < 10 || block >= 34)
            EXPECT_TRUE (same) << "block " << block;
        else
            differing += same ? 0 : 1;
    }

    EXPECT_EQ (differing, 24) << "on, the output is lowered";
}

TEST (SafeHeadroom, SwitchingAndCurveChangesUnderItNeverStepByMoreThan1Db)
{
    // A 1 kHz sine at the boosted band (band 13, 992 Hz), measured per cycle (1 ms). Switching
    // the gain in and out, and changing the curve under it (by the window, which has the gain
    // worked out at once, or by the host's automation, which the message thread catches up
    // with only later), moves the level in steps under 1 dB, and never above the louder of
    // the settled levels on either side of the change by more than 1 dB.
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 480;
    constexpr int kWindow = 48;
    ProcessorHarness harness (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::int64 phase = 0;

    auto setBand13 = [&] (float gainDb) { harness.set (ParameterIds::band (13), gainDb); };

    auto run = [&] (int blocks) {
        Envelope envelope;

        for (int block = 0; block < blocks; ++block)
        {
            testutils::fillSine (buffer, 1000.0, kRate, 0.5f, phase);
            harness.process (buffer);
            envelope.add (buffer, 0, kWindow);
        }

        return envelope.levelsDb;
    };

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };

    const Change changes[] = {
        { "switched on under +6 dB", [&] { harness->setSafeHeadroom (true); } },
        { "the window raises the band to +12 dB", [&] { setBand13 (12.0f); harness->refreshHeadroom(); } },
        { "the window lowers it to +3 dB", [&] { setBand13 (3.0f); harness->refreshHeadroom(); } },
        { "automation raises it to +12 dB", [&] { setBand13 (12.0f); } },
        { "automation lowers it to 0 dB", [&] { setBand13 (0.0f); } },
        { "automation raises it to +9 dB", [&] { setBand13 (9.0f); } },
        { "switched off under +9 dB", [&] { harness->setSafeHeadroom (false); } },
        { "switched on under +9 dB", [&] { harness->setSafeHeadroom (true); } },
    };

    setBand13 (6.0f);
    auto before = run (20);

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.apply();
        const auto during = run (10);

        // The message thread's check, as its timer makes it a few times a second.
        harness->refreshHeadroom();
        const auto after = run (10);
        const double settledBefore = before.back(), settledAfter = after.back();
        const double ceiling = std::max (settledBefore, settledAfter) + 1.0;
        double previous = settledBefore, largestStep = 0.0, loudest = -100.0;

        for (const auto& levels : { during, after })
        {
            for (const double level : levels)
            {
                largestStep = std::max (largestStep, std::abs (level - previous));
                loudest = std::max (loudest, level);
                previous = level;
            }
        }

        EXPECT_LT (largestStep, 1.0);
        EXPECT_LE (loudest, ceiling);
        std::printf ("%-40s settled %6.2f -> %6.2f dB, largest step %.2f dB, loudest %6.2f dB\n", change.what, settledBefore, settledAfter, largestStep, loudest);

        before = after;
    }

    // With it on, the band's boost is cancelled: the 0.5 sine comes out at -6 dB again.
    EXPECT_NEAR (before.back(), testutils::toDb (0.5), 0.15);
}

TEST (SafeHeadroom, KeptInTheProjectOnlyWhileOn)
{
    const auto curve = headroomCurves()[1];
    juce::MemoryBlock fresh, on, offAgain;

    {
        ProcessorHarness harness;
        setCurve (harness, curve);
        harness->getStateInformation (fresh);
        harness->setSafeHeadroom (true);
        harness->getStateInformation (on);
        harness->setSafeHeadroom (false);
        harness->getStateInformation (offAgain);
    }

    // Off, the chunk is the one a processor without the switch writes, byte for byte.
    EXPECT_EQ (offAgain, fresh);
    const auto freshXml = juce::AudioProcessor::getXmlFromBinary (fresh.getData(), (int) fresh.getSize());
    const auto onXml = juce::AudioProcessor::getXmlFromBinary (on.getData(), (int) on.getSize());
    ASSERT_NE (freshXml, nullptr);
    ASSERT_NE (onXml, nullptr);
    EXPECT_FALSE (freshXml->hasAttribute (ZadaruzorOvovadidedAudioProcessor::kSafeHeadroomKey));
    EXPECT_EQ (onXml->getStringAttribute (ZadaruzorOvovadidedAudioProcessor::kSafeHeadroomKey), "1");

    ProcessorHarness harness (48000.0, 512);
    harness->setStateInformation (on.getData(), (int) on.getSize());
    EXPECT_TRUE (harness->isSafeHeadroomOn());
    EXPECT_EQ (harness->getHeadroomGainDb(), (float) SafeHeadroom::gainDb (curve.shared, 48000.0));
    EXPECT_LT (harness->getHeadroomGainDb(), -3.0f);

    harness->setStateInformation (fresh.getData(), (int) fresh.getSize());
    EXPECT_FALSE (harness->isSafeHeadroomOn());
    EXPECT_EQ (harness->getHeadroomGainDb(), 0.0f);

    // A hand-edited or damaged value leaves it off.
    for (const char* damaged : { "yes", "2", "nan", "" })
    {
        auto xml = std::make_unique<juce::XmlElement> (*onXml);
        xml->setAttribute ("safeHeadroom", damaged);
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        harness->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_FALSE (harness->isSafeHeadroomOn()) << damaged;
    }
}

TEST (SafeHeadroom, FollowsTheRateTheHostPreparesFor)
{
    ProcessorHarness harness (44100.0, 512);
    setCurve (harness, headroomCurves()[4]); // neighbour steps, whose peak moves with the rate
    harness->setSafeHeadroom (true);
    EXPECT_EQ (harness->getHeadroomGainDb(), (float) SafeHeadroom::gainDb (headroomCurves()[4].shared, 44100.0));

    harness->prepareToPlay (96000.0, 512);
    harness->refreshHeadroom();
    EXPECT_EQ (harness->getHeadroomGainDb(), (float) SafeHeadroom::gainDb (headroomCurves()[4].shared, 96000.0));
    EXPECT_NE (SafeHeadroom::gainDb (headroomCurves()[4].shared, 44100.0), SafeHeadroom::gainDb (headroomCurves()[4].shared, 96000.0));
}
