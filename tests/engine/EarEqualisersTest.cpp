// Each ear's correction: the left channel runs the left curve and the right channel the right
// one, and a linked curve sounds exactly as the single two-channel chain did.
#include "engine/EarEqualisers.h"
#include "engine/CurveCases.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

namespace
{
const BandGains& headphoneCurve()
{
    for (const auto& curve : testutils::followableCurves())
        if (juce::String (curve.name) == "headphone-like correction")
            return curve.gains;

    static const BandGains none {};
    ADD_FAILURE() << "no headphone-like curve";
    return none;
}

std::vector<double> bandCentres()
{
    std::vector<double> centres;

    for (int band = 0; band < kNumBands; ++band)
        centres.push_back (exactBandCentreFrequency (band));

    return centres;
}
} // namespace

TEST (EarEqualisers, EachChannelGetsItsOwnEarAtEveryCentre)
{
    const auto curves = testutils::perEarCurves();
    const auto& left = curves.left;
    const auto& right = curves.right;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        EarEqualisers ears;
        ears.prepare (rate, 512);

        for (int band = 0; band < kNumBands; ++band)
        {
            ears.setBandGain (Ear::left, band, left[(size_t) band]);
            ears.setBandGain (Ear::right, band, right[(size_t) band]);
        }

        for (int channel : { 0, 1 })
        {
            // Each measurement runs its own pass of the same chains; the curve is steady.
            const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { ears.process (buffer); }, rate, bandCentres(), 2, 512, 0.6, 2.0, channel);
            const auto& expected = channel == 0 ? left : right;

            for (int band = 0; band < kNumBands; ++band)
            {
                if (exactBandCentreFrequency (band) < 0.45 * rate)
                {
                    EXPECT_NEAR (measured[(size_t) band], expected[(size_t) band], 0.1) << "channel " << channel << ", band " << band << " at " << rate << " Hz";
                }
            }
        }
    }
}

TEST (EarEqualisers, ALinkedCurveIsTheSingleChainSampleForSample)
{
    // The right chain takes the left one's solve instead of solving again; nothing of that may
    // be heard: through changes, glides and a flat band ringing out, both channels come out
    // as one chain running both of them would give.
    CorrectionEqualiser single;
    EarEqualisers ears;
    single.prepare (48000.0, 256, 2);
    ears.prepare (48000.0, 256);

    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    juce::Random random (7);
    const auto curve = headphoneCurve();

    for (int block = 0; block < 60; ++block)
    {
        if (block % 15 == 0)
        {
            for (int band = 0; band < kNumBands; ++band)
            {
                const float gain = (block / 15) % 2 == 0 ? curve[(size_t) band] : (band == 8 ? 6.0f : 0.0f);
                single.setBandGain (band, gain);
                ears.setBandGain (Ear::left, band, gain);
                ears.setBandGain (Ear::right, band, gain);
            }
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                a.setSample (c, i, random.nextFloat() - 0.5f);

        b.makeCopyOf (a, true);
        single.process (a);
        ears.process (b);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << ", channel " << c << ", sample " << i;
    }

    for (int band = 0; band < kNumBands; ++band)
        EXPECT_EQ (ears.ear (Ear::right).getFilterGain (band), single.getFilterGain (band)) << band;
}

TEST (EarEqualisers, AMonoBufferRunsTheLeftChain)
{
    EarEqualisers ears;
    ears.prepare (48000.0, 512);
    ears.setBandGain (Ear::left, 12, 6.0f);
    ears.setBandGain (Ear::right, 12, -6.0f);

    const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { ears.process (buffer); }, 48000.0, { exactBandCentreFrequency (12) }, 1);
    EXPECT_NEAR (measured[0], 6.0, 0.1);
}
