// A guided session with the model listener: the loudness model judges the generator's real
// output through each fixture headphone, and a reproducible random judgement error and a start-level bias
// are added to every match, which the guided session then makes from blind starts.
#include "curve/CalibrationSession.h"
#include "curve/GuidedMatching.h"
#include "curve/MatchableBands.h"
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

/** The listener's judgement of one match: the model's exact match plus a reproducible random error, ending
    1 dB short of it toward where the match started (never back past the start), in the keys'
    0.1 dB steps. */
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
        // Short of the match, never back past the start: a match that begins within 1 dB of
        // where the listener hears it ends where it began.
        const double shortBy = std::min (1.0, std::abs ((double) start - heard));
        const double towardStart = start > heard ? shortBy : -shortBy;
        return juce::jlimit (-12.0f, 12.0f, (float) (std::round ((heard + towardStart) * 10.0) / 10.0));
    }
};

/** Sums over bands of many sessions: squared errors and how often a band's error lay inside
    its shown confidence (widened in quadrature by `foldedDb` for the folded figure). */
struct Tally
{
    double sumSquares = 0.0;
    int bands = 0;
    std::vector<std::pair<double, float>> withConfidence;

    void add (double error, float confidence)
    {
        sumSquares += error * error;
        ++bands;

        if (confidence >= 0.0f)
            withConfidence.push_back ({ error, confidence });
    }

    void add (const Tally& other)
    {
        sumSquares += other.sumSquares;
        bands += other.bands;
        withConfidence.insert (withConfidence.end(), other.withConfidence.begin(), other.withConfidence.end());
    }

    double rms() const { return std::sqrt (sumSquares / std::max (1, bands)); }

    double coverage (double foldedDb = 0.0) const
    {
        int covered = 0;

        for (const auto& [error, confidence] : withConfidence)
            covered += std::abs (error) <= std::sqrt ((double) confidence * confidence + foldedDb * foldedDb) ? 1 : 0;

        return (double) covered / (double) std::max<size_t> (1, withConfidence.size());
    }
};

/** One headphone's figures, against the truth and against the perfect listener's match. */
struct Figures
{
    std::string name;
    double systematic = 0.0;
    Tally precise, quick, free, preciseVsPerfect, quickVsPerfect, freeVsPerfect;
};

constexpr float kDefaultMaster = 0.75f;

/** The default calibration: Harman target, moderate level, default width, pink. */
CalibrationBalance defaultBalance()
{
    return CalibrationBalance::compute (44100.0, true, HeadphoneTarget::kHarmanOverEar2018, ListeningLevel::kModerate);
}

/** The reference and every band the session guides, each once at 0 dB on its node. What the
    listener hears does not depend on the headphone, only how it is judged, so one set serves
    every fixture. */
struct Captures
{
    NoiseCapture reference;
    std::array<NoiseCapture, kNumBands> bands;
};

Captures captureGuidedBands (CalibrationRig& rig, const MatchableBands::Mask& guided)
{
    Captures captures;
    rig.processor.setCalibrationBalance (defaultBalance());
    rig.processor.setBandNoiseWidth (BandNoiseWidth::calibration);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    captures.reference = captureNoise (rig.processor, NoiseMode::reference, 0, 20.0);

    for (int band = 0; band < kNumBands; ++band)
    {
        if (! guided[(size_t) band])
            continue;

        const double bandwidth = bandCentreFrequency (band) / bandNoiseWidthQ (BandNoiseWidth::calibration);
        captures.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, juce::jlimit (8.0, 90.0, 4000.0 / bandwidth));
    }

    return captures;
}

/** A curve's error against the truth in each band, both normalised over bands 8 to 18 as the
    truth is, with the bands the session left out filled as the window fills them. */
BandGains errorAgainstTruth (const BandGains& values, const MatchableBands::Mask& guided, const BandGains& truth)
{
    const auto curve = normalisedOverMidrange (MatchableBands::fillFromNeighbours (values, guided));
    const auto reference = normalisedOverMidrange (truth);
    BandGains error {};

    for (size_t band = 0; band < (size_t) kNumBands; ++band)
        error[band] = curve[band] - reference[band];

    return error;
}
} // namespace

// Every fixture headphone at the default target, level and width, 40 sessions each (200 in
// all): Precise and Quick guided sessions against today's free flow (one match from the node's
// current value, no hidden number, no random start), scored against the truth over the bands
// the session guides, and against the perfect listener's own match (the part repeats can
// reveal, which the confidence describes).
TEST (GuidedByEar, BlindRepeatsBeatTodaysFlowAndTheConfidenceIsHonest)
{
    CalibrationRig rig;
    // The bands matched against the reference. A chained band's match leans on its neighbour's
    // value as the session has it at that moment, which a fixed perfect match per band cannot
    // stand for; ChainedMatching covers how a session leads those.
    const auto balance = defaultBalance();
    auto guided = MatchableBands::matchedByEar (balance, 0, 0, kDefaultMaster);

    for (int band = 0; band < kNumBands; ++band)
        guided[(size_t) band] = guided[(size_t) band] && balance.comparisonBand (band, 0, 0) < 0;

    ASSERT_GT (MatchableBands::count (guided), 0);
    const auto captures = captureGuidedBands (rig, guided);

    constexpr int kSessionsPerHeadphone = 40;
    std::vector<Figures> perHeadphone;

    for (const auto& file : headphoneFixtures())
    {
        const auto headphone = HeadphoneResponse::load (file);
        const auto truth = truthCurve (headphone, HeadphoneTarget::kHarmanOverEar2018);
        SimulatedListener perfect (headphone, ListeningLevel::referenceSpl (ListeningLevel::kModerate));
        std::array<double, kNumBands> exact {};
        BandGains perfectNodes {};

        for (int band = 0; band < kNumBands; ++band)
        {
            if (guided[(size_t) band])
            {
                exact[(size_t) band] = perfect.gainToMatch (captures.bands[(size_t) band], captures.reference);
                perfectNodes[(size_t) band] = (float) exact[(size_t) band];
            }
        }

        Figures figures;
        figures.name = headphone.name;
        // What no number of repeats removes: the perfect listener's own error (the band's width,
        // the model).
        figures.systematic = rmsDifference (MatchableBands::fillFromNeighbours (perfectNodes, guided), truth, guided);

        for (unsigned s = 1; s <= (unsigned) kSessionsPerHeadphone; ++s)
        {
            for (auto repeats : { GuidedRecord::Repeats::precise, GuidedRecord::Repeats::quick })
            {
                SilentSound sound;
                PlainCurve curve;
                CalibrationSession session (sound, curve);
                Judgement listener (s * 31u + (repeats == GuidedRecord::Repeats::quick ? 7u : 0u));
                session.startGuided (repeats, s, guided);

                while (session.isGuided())
                {
                    const auto band = session.getGuidedBand();
                    session.adjustGuided (listener.match (session.getStartGain(), exact[(size_t) band]) - session.getStartGain());
                    session.confirmGuided();
                }

                const bool precise = repeats == GuidedRecord::Repeats::precise;
                BandGains means {};

                for (int band = 0; band < kNumBands; ++band)
                    if (guided[(size_t) band])
                        means[(size_t) band] = curve.record.mean (band);

                const auto error = errorAgainstTruth (means, guided, truth);

                for (int band = 0; band < kNumBands; ++band)
                {
                    if (! guided[(size_t) band])
                        continue;

                    const auto c = curve.record.confidence (band);
                    (precise ? figures.precise : figures.quick).add (error[(size_t) band], c);
                    (precise ? figures.preciseVsPerfect : figures.quickVsPerfect).add (curve.record.mean (band) - exact[(size_t) band], c);
                }
            }

            // Today's flow: one match per band, starting from the value the node has (0 dB).
            Judgement listener (s * 31u + 3u);
            BandGains nodes {};

            for (int band = 0; band < kNumBands; ++band)
            {
                if (guided[(size_t) band])
                {
                    nodes[(size_t) band] = listener.match (0.0f, exact[(size_t) band]);
                    figures.freeVsPerfect.add (nodes[(size_t) band] - exact[(size_t) band], -1.0f);
                }
            }

            const auto error = errorAgainstTruth (nodes, guided, truth);

            for (int band = 0; band < kNumBands; ++band)
                if (guided[(size_t) band])
                    figures.free.add (error[(size_t) band], -1.0f);
        }

        perHeadphone.push_back (std::move (figures));
    }

    Figures all;
    double systematicSquares = 0.0;
    std::printf ("guided sessions, model listener (sd 2 dB, 1 dB start bias), Harman, moderate, default width, %d guided bands, %d sessions per headphone\n",
                 MatchableBands::count (guided),
                 kSessionsPerHeadphone);
    std::printf ("%-22s | vs truth: perfect | Precise | Quick | free | vs perfect: Precise | Quick | free | covered vs perfect | vs truth\n", "headphone");

    for (const auto& f : perHeadphone)
    {
        std::printf ("%-22s | %17.2f | %7.2f | %5.2f | %4.2f | %19.2f | %5.2f | %4.2f | %17.1f%% | %7.1f%%\n",
                     f.name.c_str(),
                     f.systematic,
                     f.precise.rms(),
                     f.quick.rms(),
                     f.free.rms(),
                     f.preciseVsPerfect.rms(),
                     f.quickVsPerfect.rms(),
                     f.freeVsPerfect.rms(),
                     100.0 * f.preciseVsPerfect.coverage(),
                     100.0 * f.precise.coverage());

        systematicSquares += f.systematic * f.systematic;

        for (auto [part, total] : { std::make_pair (&f.precise, &all.precise), std::make_pair (&f.quick, &all.quick), std::make_pair (&f.free, &all.free), std::make_pair (&f.preciseVsPerfect, &all.preciseVsPerfect), std::make_pair (&f.quickVsPerfect, &all.quickVsPerfect), std::make_pair (&f.freeVsPerfect, &all.freeVsPerfect) })
            total->add (*part);

        EXPECT_LE (f.precise.rms(), 2.0) << f.name;
        EXPECT_LE (f.quick.rms(), 2.8) << f.name;
    }

    const double systematic = std::sqrt (systematicSquares / (double) std::max<size_t> (1, perHeadphone.size()));
    std::printf ("all %d sessions, vs truth: Precise %.2f, Quick %.2f, free %.2f dB RMS; vs the perfect listener: Precise %.2f, Quick %.2f, free %.2f dB\n",
                 kSessionsPerHeadphone * (int) perHeadphone.size(),
                 all.precise.rms(),
                 all.quick.rms(),
                 all.free.rms(),
                 all.preciseVsPerfect.rms(),
                 all.quickVsPerfect.rms(),
                 all.freeVsPerfect.rms());
    std::printf ("Precise bands within their shown confidence: %.1f %% of the perfect listener's value, %.1f %% of the truth; "
                 "%.1f %% of the truth with the fixtures' systematic %.2f dB RMS folded in in quadrature (not shown in the window)\n",
                 100.0 * all.preciseVsPerfect.coverage(),
                 100.0 * all.precise.coverage(),
                 100.0 * all.precise.coverage (systematic),
                 systematic);

    ASSERT_GT (all.precise.bands, 0);
    EXPECT_LE (all.precise.rms(), 2.0);
    EXPECT_LE (all.quick.rms(), 2.8);
    // With balanced bands the free flow starts where a headphone on its target would be
    // matched, so its start bias pulls every match toward a good guess (measured 1.39 dB
    // against the perfect listener's value where the error alone would give 2.2), and the
    // systematic part both share narrows the gap against the truth: Precise measured 0.32 dB
    // better. Blind repeats must keep that lead.
    EXPECT_GE (all.free.rms() - all.precise.rms(), 0.25);
    EXPECT_GE (all.freeVsPerfect.rms() - all.preciseVsPerfect.rms(), 0.25);
    EXPECT_GE (all.preciseVsPerfect.coverage(), 0.60);
    EXPECT_LE (all.preciseVsPerfect.coverage(), 0.76);
}
