// A guided session with the model listener: the loudness model judges the generator's real
// output through each fixture headphone, and a seeded judgement error and a start-level bias
// are added to every match, which the guided session then makes from blind starts.
#include "curve/CalibrationSession.h"
#include "curve/GuidedMatching.h"
#include "support/SimulatedListener.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace testutils;

namespace
{
struct SilentSound : CalibrationSession::Sound
{
    void setNoiseMode (NoiseMode) override {}
    void setNoiseBand (int) override {}
    void setNoiseBandGains (const BandGains&) override {}
    void setHeldComparison (bool) override {}
    void restartAlternation() override {}
    void setAuditionBand (int) override {}
    void setAuditionActive (bool) override {}
};

struct PlainCurve : CalibrationSession::Curve
{
    BandGains values {};
    GuidedRecord record;

    BandGains getNoiseBandGains() const override { return values; }
    float getCorrectionLimit() const override { return 12.0f; }
    GuidedRecord& guidedRecord() override { return record; }
    void setMatchedBandValue (int band, float gainDb) override { values[(size_t) band] = gainDb; }
    void guidedStateChanged() override {}
};

/** The listener's judgement of one match: the model's exact match plus a seeded error, ending
    1 dB short of it toward where the match started, in the keys' 0.1 dB steps. */
struct Judgement
{
    std::mt19937 random;
    std::normal_distribution<double> error { 0.0, 2.0 };

    explicit Judgement (unsigned seed)
        : random (seed)
    {
    }

    float match (float start, double exact)
    {
        const double heard = exact + error (random);
        const double towardStart = start > heard ? 1.0 : (start < heard ? -1.0 : 0.0);
        return juce::jlimit (-12.0f, 12.0f, (float) (std::round ((heard + towardStart) * 10.0) / 10.0));
    }
};

struct SessionResult
{
    double sumSquares = 0.0;
    int bands = 0;
    int covered = 0, withConfidence = 0;
};

/** The perfect listener's match for every band at the default width, from captures at 0 dB. */
std::array<double, kNumBands> perfectMatches (CalibrationRig& rig, const HeadphoneResponse& headphone)
{
    const auto reference = captureNoise (rig.processor, NoiseMode::reference, 0, 20.0);
    SimulatedListener perfect (headphone, 75.0);
    std::array<double, kNumBands> exact {};

    for (int band = 0; band < kNumBands; ++band)
    {
        const double bandwidth = bandCentreFrequency (band) / bandNoiseWidthQ (BandNoiseWidth::calibration);
        const auto sound = captureNoise (rig.processor, NoiseMode::band, band, juce::jlimit (8.0, 90.0, 4000.0 / bandwidth));
        exact[(size_t) band] = perfect.gainToMatch (sound, reference);
    }

    return exact;
}
} // namespace

TEST (GuidedByEar, BlindRepeatsBeatTodaysFlowAndTheConfidenceIsHonest)
{
    CalibrationRig rig;

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    // The bands a person can match by ear here: the perfect match leaves at least 6 dB of the
    // node's travel either side.
    constexpr int kSessionsPerHeadphone = 40;
    SessionResult precise, quick, free;

    for (const auto& file : headphoneFixtures())
    {
        const auto headphone = HeadphoneResponse::load (file);
        const auto exact = perfectMatches (rig, headphone);
        GuidedMatching::BandSet matchable {};

        for (int band = 0; band < kNumBands; ++band)
            matchable[(size_t) band] = std::abs (exact[(size_t) band]) <= 6.0;

        for (unsigned s = 1; s <= (unsigned) kSessionsPerHeadphone; ++s)
        {
            for (auto repeats : { GuidedRecord::Repeats::precise, GuidedRecord::Repeats::quick })
            {
                SilentSound sound;
                PlainCurve curve;
                CalibrationSession session (sound, curve);
                Judgement listener (s * 31u + (repeats == GuidedRecord::Repeats::quick ? 7u : 0u));
                session.startGuided (repeats, s, matchable);

                while (session.isGuided())
                {
                    const auto band = session.getGuidedBand();
                    session.adjustGuided (listener.match (session.getStartGain(), exact[(size_t) band]) - session.getStartGain());
                    session.confirmGuided();
                }

                auto& result = repeats == GuidedRecord::Repeats::precise ? precise : quick;

                for (int band = 0; band < kNumBands; ++band)
                {
                    if (! matchable[(size_t) band])
                        continue;

                    const double err = curve.record.mean (band) - exact[(size_t) band];
                    result.sumSquares += err * err;
                    ++result.bands;
                    const auto c = curve.record.confidence (band);

                    if (c >= 0.0f)
                    {
                        ++result.withConfidence;
                        result.covered += std::abs (err) <= c ? 1 : 0;
                    }
                }
            }

            // Today's flow: one match per band, starting from the value the node has (0 dB).
            Judgement listener (s * 31u + 3u);

            for (int band = 0; band < kNumBands; ++band)
            {
                if (! matchable[(size_t) band])
                    continue;

                const double err = listener.match (0.0f, exact[(size_t) band]) - exact[(size_t) band];
                free.sumSquares += err * err;
                ++free.bands;
            }
        }
    }

    const auto rms = [] (const SessionResult& r) { return std::sqrt (r.sumSquares / std::max (1, r.bands)); };
    const auto coverage = (double) precise.covered / std::max (1, precise.withConfidence);
    std::printf ("model listener, sd 2 dB, 1 dB start bias, %d headphones x %d sessions, against the perfect listener's match:\n"
                 "  Precise %.2f dB, Quick %.2f dB, today's flow %.2f dB RMS; Precise bands within their confidence %.1f %%\n",
                 (int) headphoneFixtures().size(),
                 kSessionsPerHeadphone,
                 rms (precise),
                 rms (quick),
                 rms (free),
                 100.0 * coverage);

    ASSERT_GT (precise.bands, 0);
    EXPECT_LE (rms (precise), 2.0);
    EXPECT_LE (rms (quick), 2.8);
    EXPECT_GE (rms (free) - rms (precise), 0.5);
    EXPECT_GE (coverage, 0.60);
    EXPECT_LE (coverage, 0.76);
}
