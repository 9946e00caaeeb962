#include "engine/BandPassFilter.h"
#include "engine/BandLayout.h"
#include "engine/CorrectionEqualiser.h"
#include "engine/NoiseMode.h"
#include "engine/NoisePower.h"
#include "support/AudioTestUtils.h"
#include "support/BandAudibility.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
double sectionsResponseDb (const FilterDesign::BandPassSections& sections, double sampleRate, double frequency)
{
    const auto z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    double power = 1.0;

    for (const auto& c : sections)
        power *= std::norm ((c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1));

    return 10.0 * std::log10 (power);
}

/** A sixth-order Butterworth band-pass after the bilinear transform prewarped at the centre:
    |H|^2 = 1 / (1 + x^6) with x = Q (t / t0 - t0 / t), t = tan(pi f / rate). */
double butterworthDb (double sampleRate, double centre, double q, double frequency)
{
    const double t = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const double t0 = std::tan (juce::MathConstants<double>::pi * centre / sampleRate);
    const double x = q * (t / t0 - t0 / t);
    return -10.0 * std::log10 (1.0 + std::pow (x, 6.0));
}

/** Mean square of uniform white noise in [-1, 1) through this impulse response. */
double impulseEnergy (const std::vector<double>& response)
{
    double sum = 0.0;

    for (double h : response)
        sum += h * h;

    return sum / 3.0;
}

/** The impulse response of the generator's pink filter (Paul Kellet's refined filter as a sum
    of one-pole sections, plus its direct and delayed taps). */
std::vector<double> pinkImpulse (size_t length)
{
    const double poles[] = { 0.99886, 0.99332, 0.969, 0.8665, 0.55, -0.7616 };
    const double weights[] = { 0.0555179, 0.0750759, 0.153852, 0.3104856, 0.5329522, -0.016898 };
    std::vector<double> h (length, 0.0);

    for (int k = 0; k < 6; ++k)
    {
        double p = 1.0;

        for (size_t n = 0; n < length; ++n, p *= poles[k])
            h[n] += weights[k] * p;
    }

    h[0] += 0.5362;
    h[1] += 0.115926;
    return h;
}
} // namespace

TEST (BandPassFilter, EveryBandIsASixthOrderButterworthWithTheCookbookBandwidth)
{
    // For every rate, band and width: 0 dB at the centre, -3 dB exactly where the cookbook
    // band-pass of the same Q has its edges (so the widths keep their bandwidth), and the
    // Butterworth magnitude everywhere else, down to -100 dB.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int band = 0; band < kNumBands; ++band)
        {
            for (int width = 0; width < 3; ++width)
            {
                SCOPED_TRACE ("band " + std::to_string (band) + ", width " + std::to_string (width) + ", " + std::to_string ((int) rate) + " Hz");
                const double centre = bandCentreFrequency (band);
                const double q = bandNoiseWidthQ (bandNoiseWidthFromIndex (width));
                const auto sections = FilterDesign::bandPassSections (rate, centre, q);
                const auto [low, high] = testutils::bandPassEdges (rate, centre, q);

                EXPECT_NEAR (sectionsResponseDb (sections, rate, centre), 0.0, 1.0e-6);
                EXPECT_NEAR (sectionsResponseDb (sections, rate, low), -3.0103, 1.0e-4);
                EXPECT_NEAR (sectionsResponseDb (sections, rate, high), -3.0103, 1.0e-4);

                for (double ratio = 1.0 / 16.0; ratio < 16.0; ratio *= 1.25)
                {
                    const double f = centre * ratio;

                    if (f < 0.499 * rate && butterworthDb (rate, centre, q, f) > -100.0)
                    {
                        ASSERT_NEAR (sectionsResponseDb (sections, rate, f), butterworthDb (rate, centre, q, f), 0.01) << f << " Hz";
                    }
                }
            }
        }
    }
}

TEST (BandPassFilter, NoisePowerFromTheSpectrumMatchesTheImpulseResponse)
{
    // Two exact routes to the band noise's mean square: NoisePower integrates |H|^2 over
    // frequency; here the filter itself answers an impulse and its response is summed. The
    // cases include the narrowest lowest band at the highest rate (poles within 1e-4 of z = 1)
    // and a band squeezed against Nyquist.
    struct Case
    {
        double rate;
        double centre;
        int width;
    };

    const Case cases[] = {
        { 48000.0, 20.0, 0 },
        { 48000.0, 20.0, 2 },
        { 192000.0, 20.0, 2 },
        { 48000.0, 735.0, 1 },
        { 44100.0, 20000.0, 0 },
        { 44100.0, 20000.0, 2 },
        { 96000.0, 8123.0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.centre) + " Hz, width " + std::to_string (c.width) + ", " + std::to_string ((int) c.rate) + " Hz");
        const auto sections = FilterDesign::bandPassSections (c.rate, c.centre, bandNoiseWidthQ (bandNoiseWidthFromIndex (c.width)));
        const size_t length = (size_t) (4.0 * c.rate);

        for (const int colour : { 1, 0 })
        {
            auto input = colour == 0 ? pinkImpulse (length) : std::vector<double> (length, 0.0);

            if (colour == 1)
                input[0] = 1.0;

            // Double precision all the way, so the sum measures the design, not float rounding.
            std::array<std::array<double, 2>, FilterDesign::kBandPassSections> state {};

            for (auto& x : input)
            {
                for (size_t k = 0; k < sections.size(); ++k)
                {
                    const auto& s = sections[k];
                    const double y = s.b0 * x + state[k][0];
                    state[k][0] = s.b1 * x - s.a1 * y + state[k][1];
                    state[k][1] = s.b2 * x - s.a2 * y;
                    x = y;
                }
            }

            EXPECT_NEAR (10.0 * std::log10 (NoisePower::bandMeanSquare (sections, noiseColourFromIndex (colour)) / impulseEnergy (input)), 0.0, 0.001)
                << (colour == 0 ? "pink" : "white");
        }
    }
}

TEST (BandPassFilter, FiltersAsDesignedAndRecoversFromANonFiniteInput)
{
    // A sine at the centre passes at unity once settled; one at four times the upper edge
    // comes out at the Butterworth attenuation.
    constexpr double rate = 48000.0;
    const double centre = CorrectionEqualiser::bandCentreFrequency (6);
    const double q = bandNoiseWidthQ (BandNoiseWidth::calibration);
    const auto [low, high] = testutils::bandPassEdges (rate, centre, q);
    juce::ignoreUnused (low);

    for (const double f : { centre, 4.0 * high })
    {
        BandPassFilter filter;
        filter.setSections (FilterDesign::bandPassSections (rate, centre, q));
        juce::AudioBuffer<float> buffer (1, 48000);
        juce::int64 phase = 0;
        testutils::fillSine (buffer, f, rate, 0.5f, phase);
        filter.process (buffer.getWritePointer (0), buffer.getNumSamples());
        const double settledRms = testutils::rms (buffer.getReadPointer (0, 24000), 24000);
        EXPECT_NEAR (testutils::toDb (settledRms / (0.5 / std::sqrt (2.0))), butterworthDb (rate, centre, q, f), 0.05) << f << " Hz";
    }

    BandPassFilter filter;
    filter.setSections (FilterDesign::bandPassSections (rate, centre, q));
    float block[64] {};
    block[3] = std::numeric_limits<float>::quiet_NaN();
    filter.process (block, 64);
    std::fill (std::begin (block), std::end (block), 0.25f);
    filter.process (block, 64);

    for (float x : block)
        ASSERT_TRUE (std::isfinite (x));
}
