// The correction the host's audio receives is the curve the user drew: measured through the
// processor with tones at every band centre and between centres.
#include "engine/CurveCases.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

using testutils::ProcessorHarness;

namespace
{
struct Probe
{
    std::vector<double> frequencies; // centres first (band order), then geometric midpoints
};

Probe centresAndMidpoints()
{
    Probe probe;

    for (int band = 0; band < kNumBands; ++band)
        probe.frequencies.push_back (exactBandCentreFrequency (band));

    for (int band = 0; band + 1 < kNumBands; ++band)
        probe.frequencies.push_back (std::sqrt (exactBandCentreFrequency (band) * exactBandCentreFrequency (band + 1)));

    return probe;
}

void setCurve (ProcessorHarness& harness, const BandGains& gains)
{
    for (int band = 0; band < kNumBands; ++band)
        harness.set (ParameterIds::band (band), gains[(size_t) band]);
}

std::vector<double> measure (ProcessorHarness& harness, double rate, const std::vector<double>& frequencies)
{
    return testutils::measureGainsDb ([&] (auto& buffer) { harness.process (buffer); }, rate, frequencies);
}

/** Checks the centres (within 0.1 dB of the band value) and, for gentle curves, the points
    between centres (within 0.5 dB of the mean of the two neighbours). */
void expectCurveApplied (const std::vector<double>& measured, const BandGains& curve, double rate, bool checkMidpoints, const std::string& what)
{
    for (int band = 0; band < kNumBands; ++band)
    {
        if (exactBandCentreFrequency (band) < 0.45 * rate)
        {
            EXPECT_NEAR (measured[(size_t) band], curve[(size_t) band], 0.1) << what << ", band " << band << " at " << rate << " Hz";
        }
    }

    if (! checkMidpoints)
        return;

    for (int band = 0; band + 1 < kNumBands; ++band)
    {
        if (exactBandCentreFrequency (band + 1) >= 0.45 * rate)
            continue;

        const double mean = 0.5 * (curve[(size_t) band] + curve[(size_t) band + 1]);
        EXPECT_NEAR (measured[(size_t) (kNumBands + band)], mean, 0.5) << what << ", between bands " << band << " and " << band + 1 << " at " << rate << " Hz";
    }
}
} // namespace

TEST (CurveFidelity, EveryCentreGetsItsBandValueAtEveryRate)
{
    const auto probe = centresAndMidpoints();

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& curve : testutils::followableCurves())
        {
            ProcessorHarness harness (rate, 512);
            setCurve (harness, curve.gains);
            expectCurveApplied (measure (harness, rate, probe.frequencies), curve.gains, rate, curve.largestStepDb <= 3.0f, curve.name);
        }
    }
}

TEST (CurveFidelity, LowestBandIsExactAtHighRates)
{
    for (const double rate : { 192000.0, 384000.0 })
    {
        for (const float gain : { 12.0f, -12.0f })
        {
            ProcessorHarness harness (rate, 512);
            harness.set (ParameterIds::band (0), gain);
            const auto measured = measure (harness, rate, { 20.0, 1000.0 });

            EXPECT_NEAR (measured[0], gain, 0.1) << gain << " dB at " << rate;
            EXPECT_NEAR (measured[1], 0.0, 0.1) << gain << " dB at " << rate;
        }
    }
}

TEST (CurveFidelity, UnfollowableZigzagStaysFiniteAndBounded)
{
    const auto probe = centresAndMidpoints();

    for (const double rate : { 44100.0, 96000.0 })
    {
        ProcessorHarness harness (rate, 512);
        setCurve (harness, testutils::zigzagCurve());
        const auto measured = measure (harness, rate, probe.frequencies);

        for (int band = 0; band < kNumBands; ++band)
        {
            if (exactBandCentreFrequency (band) >= 0.45 * rate)
                continue;

            ASSERT_TRUE (std::isfinite (measured[(size_t) band]));
            // Measured at most 15.5 dB at the centres and midpoints; a solve that ran off to the
            // filters' +-30 dB limit would stand far above 18.
            EXPECT_LE (measured[(size_t) band], 18.0) << "band " << band;
        }

        // Ten seconds of full-scale noise through it: finite and bounded throughout (its peak
        // measured 8.5, 18.6 dB over the input's; 12 leaves 3 dB of margin).
        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random random (3);

        for (int block = 0; block < (int) (10.0 * rate / 512.0); ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            harness.process (buffer);
            ASSERT_TRUE (testutils::allFinite (buffer));
            ASSERT_LT (buffer.getMagnitude (0, 512), 12.0f);
        }
    }
}

TEST (CurveFidelity, AutomatingOneBandPerBlockAppliesTheWholeCurve)
{
    // The host moves a different band every block, as automation lanes do; each block
    // re-solves, and the curve that results is the one drawn.
    constexpr double rate = 48000.0;
    const auto& curve = testutils::followableCurves()[1].gains;
    ProcessorHarness harness (rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::int64 phase = 0;

    for (int band = 0; band < kNumBands; ++band)
    {
        harness.set (ParameterIds::band (band), curve[(size_t) band]);
        testutils::fillSine (buffer, 1000.0, rate, 0.1f, phase);
        harness.process (buffer);
        ASSERT_EQ (harness->getEqualiser().getBandGain (band), curve[(size_t) band]);
    }

    expectCurveApplied (measure (harness, rate, centresAndMidpoints().frequencies), curve, rate, true, "automated");
}

TEST (CurveFidelity, StateRestoreAppliesTheCompensatedCurveAtTheNextBlock)
{
    constexpr double rate = 48000.0;
    const auto& curve = testutils::followableCurves()[1].gains;
    juce::MemoryBlock chunk;

    {
        ProcessorHarness saving (rate, 512);
        setCurve (saving, curve);
        saving->getStateInformation (chunk);
    }

    ProcessorHarness harness (rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::int64 phase = 0;
    testutils::fillSine (buffer, 1000.0, rate, 0.1f, phase);
    harness.process (buffer);

    harness->setStateInformation (chunk.getData(), (int) chunk.getSize());
    testutils::fillSine (buffer, 1000.0, rate, 0.1f, phase);
    harness.process (buffer);

    BandInteractionSolver solver;
    solver.prepare (rate, CorrectionEqualiser::kQ);
    FilterGains expected {};
    solver.solve (curve, expected);

    for (int band = 0; band < kNumBands; ++band)
        EXPECT_NEAR (harness->getEqualiser().getFilterGain (band), expected[(size_t) band], 1.0e-9) << band;

    expectCurveApplied (measure (harness, rate, centresAndMidpoints().frequencies), curve, rate, true, "restored");
}
