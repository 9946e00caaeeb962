#include "engine/NoiseMode.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

// Sample rates at which some band centres are not below Nyquist: the output must stay finite
// and bounded in every mode that designs a filter for such a band.
TEST (Stability, BandsAtOrAboveNyquistStayFiniteAndBounded)
{
    struct Case
    {
        const char* what;
        double rate;
        int band;
        float gainDb;
        NoiseMode noiseMode;
        bool audition;
    };

    const Case cases[] = {
        { "32 kHz, band 23 at +12", 32000.0, 23, 12.0f, NoiseMode::off, false },
        { "32 kHz, band 23 at -12", 32000.0, 23, -12.0f, NoiseMode::off, false },
        { "22.05 kHz, band 23 at +12", 22050.0, 23, 12.0f, NoiseMode::off, false },
        { "22.05 kHz, band 22 at -12", 22050.0, 22, -12.0f, NoiseMode::off, false },
        { "32 kHz, band noise of band 23", 32000.0, 23, 12.0f, NoiseMode::band, false },
        { "22.05 kHz, band noise of band 23", 22050.0, 23, 0.0f, NoiseMode::band, false },
        { "32 kHz, audition of band 23", 32000.0, 23, 12.0f, NoiseMode::off, true },
        { "1234.5678 Hz, every band at +12", 1234.5678, -1, 12.0f, NoiseMode::off, false },
        { "1234.5678 Hz, band noise of band 20", 1234.5678, 20, 12.0f, NoiseMode::band, false },
        { "1234.5678 Hz, audition of band 20", 1234.5678, 20, 12.0f, NoiseMode::off, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int block = 256;
        testutils::ProcessorHarness harness (c.rate, block);

        for (int band = 0; band < kNumBands; ++band)
            if (c.band < 0 || band == c.band)
                harness.set (ParameterIds::band (band), c.gainDb);

        BandGains gains {};
        gains.fill (c.gainDb);
        harness->setNoiseBandGains (gains);
        harness->setNoiseBand (c.band);
        harness->setNoiseMode (c.noiseMode);

        if (c.audition)
        {
            harness.set (ParameterIds::fineTuneMode, 1.0f);
            harness->setAuditionBand (c.band);
            harness->setAuditionActive (true);
        }

        juce::AudioBuffer<float> buffer (2, block);
        juce::Random random (11);
        float peak = 0.0f;
        const int blocks = (int) (10.0 * c.rate / block);

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

            harness.process (buffer);
            ASSERT_TRUE (testutils::allFinite (buffer)) << "block " << b;
            peak = std::max (peak, buffer.getMagnitude (0, block));
        }

        // A noise at 0.5 peak through at most +12 dB: measured, the worst case is every band at
        // +12 dB at 1234.5678 Hz (2.77; the curve's gain of 4 on the noise's crest), and the
        // calibration noise sits at its -1 dBFS ceiling (0.89). Anything near this bound is a
        // filter past the Nyquist frequency that rings or grows.
        EXPECT_LT (peak, 4.0f);
    }
}
