#include "curve/CalibrationSession.h"
#include "curve/GuidedMatching.h"
#include "engine/NoiseMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace
{
/** The processor's noise controls as the session last set them. */
struct FakeSound : CalibrationSession::Sound
{
    NoiseMode mode = NoiseMode::off;
    int band = -1;
    BandGains gains {};
    int restarts = 0;
    int auditionBand = -1;
    bool auditionActive = false;
    bool heldComparison = false;

    void setHeldComparison (bool on) override { heldComparison = on; }
    void setNoiseMode (NoiseMode m) override { mode = m; }
    void setNoiseBand (int b) override { band = b; }
    void setNoiseBandGains (const BandGains& g) override { gains = g; }
    void restartAlternation() override { ++restarts; }
    void setAuditionBand (int b) override { auditionBand = b; }
    void setAuditionActive (bool a) override { auditionActive = a; }
};

/** The curve: working values on the 0.1 dB grid and the guided record. */
struct FakeCurve : CalibrationSession::Curve
{
    CalibrationSession* session = nullptr;
    BandGains values {};
    float limit = 12.0f;
    GuidedRecord record;
    int matchedEdits = 0;
    int changes = 0;

    BandGains getNoiseBandGains() const override { return values; }
    float getCorrectionLimit() const override { return limit; }
    GuidedRecord& guidedRecord() override { return record; }
    void guidedStateChanged() override { ++changes; }

    void setMatchedBandValue (int band, float gainDb) override
    {
        ++matchedEdits;
        values[(size_t) band] = gainDb;

        // As the document does for every edit.
        if (session != nullptr)
            session->curveValuesChanged();
    }
};

struct Fixture
{
    FakeSound sound;
    FakeCurve curve;
    CalibrationSession session { sound, curve };

    Fixture() { curve.session = &session; }
};
} // namespace

TEST (CalibrationSession, FreeCalibrationPlaysTheReferenceAndTheHeldBand)
{
    Fixture f;
    f.curve.values[4] = 2.5f;

    // No node plays before the reference does.
    f.session.holdBand (4);
    EXPECT_EQ (f.sound.mode, NoiseMode::off);
    EXPECT_EQ (f.session.getPlaying(), CalibrationSession::Playing::nothing);

    f.session.playReference();
    EXPECT_EQ (f.sound.mode, NoiseMode::reference);
    EXPECT_TRUE (f.session.isReferencePlaying());
    EXPECT_FALSE (f.sound.heldComparison) << "the reference button plays the reference itself";

    f.session.holdBand (4);
    EXPECT_TRUE (f.sound.heldComparison) << "from the first hold a chained band is compared with its neighbour";
    EXPECT_EQ (f.sound.mode, NoiseMode::band);
    EXPECT_EQ (f.sound.band, 4);
    EXPECT_EQ (f.sound.gains[4], 2.5f);
    EXPECT_EQ (f.session.getHeldBand(), 4);
    EXPECT_TRUE (f.session.isReferencePlaying());

    // A drag moves the value; the band noise follows.
    f.curve.values[4] = 3.0f;
    f.session.curveValuesChanged();
    EXPECT_EQ (f.sound.gains[4], 3.0f);

    f.session.releaseBand();
    EXPECT_EQ (f.sound.mode, NoiseMode::reference);
    EXPECT_EQ (f.session.getHeldBand(), -1);
    EXPECT_TRUE (f.sound.heldComparison);
    f.session.playReference();
    EXPECT_FALSE (f.sound.heldComparison);

    f.session.stop();
    EXPECT_EQ (f.sound.mode, NoiseMode::off);
    EXPECT_FALSE (f.session.isReferencePlaying());

    // Fine-tune: the audition lasts as long as its gesture.
    f.session.startAudition (30);
    EXPECT_TRUE (f.sound.auditionActive);
    EXPECT_EQ (f.sound.auditionBand, kNumBands - 1);
    f.session.endAudition();
    EXPECT_FALSE (f.sound.auditionActive);
}

TEST (CalibrationSession, AGuidedMatchAlternatesTheSoundsAndHidesTheTrialInTheBandNoiseOnly)
{
    Fixture f;
    f.curve.values[12] = 1.0f;
    ASSERT_TRUE (f.session.startGuided (GuidedRecord::Repeats::quick, 5, GuidedMatching::allBands()));

    EXPECT_TRUE (f.session.isGuided());
    EXPECT_EQ (f.session.getGuidedBand(), 12);
    EXPECT_EQ (f.sound.mode, NoiseMode::alternate);
    EXPECT_EQ (f.sound.band, 12);
    EXPECT_EQ (f.sound.restarts, 1);

    const auto start = f.session.getStartGain();
    EXPECT_GE (std::abs (start - 1.0f), 3.0f);
    EXPECT_LE (std::abs (start - 1.0f), 6.0f);
    EXPECT_EQ (f.sound.gains[12], start);

    // The trial moves the band noise, not the curve; an edit elsewhere keeps the trial.
    f.session.adjustGuided (0.5f);
    f.session.adjustGuided (-0.1f);
    EXPECT_NEAR (f.sound.gains[12], start + 0.4f, 1.0e-5f);
    EXPECT_EQ (f.curve.values[12], 1.0f);
    f.curve.values[3] = -2.0f;
    f.session.curveValuesChanged();
    EXPECT_NEAR (f.sound.gains[12], start + 0.4f, 1.0e-5f);
    EXPECT_EQ (f.sound.gains[3], -2.0f);

    // The trial never leaves the node range.
    f.session.adjustGuided (100.0f);
    EXPECT_EQ (f.session.getTrialGain(), 12.0f);
    f.session.adjustGuided (-11.0f);

    // Return: the match is kept, the band takes the mean, the next band starts afresh.
    EXPECT_TRUE (f.session.confirmGuided());
    EXPECT_EQ (f.curve.record.getNumMatches (12), 1);
    EXPECT_FLOAT_EQ (f.curve.record.matches[12][0], 1.0f);
    EXPECT_EQ (f.curve.values[12], 1.0f);
    EXPECT_EQ (f.session.getGuidedBand(), 11);
    EXPECT_EQ (f.sound.band, 11);
    EXPECT_EQ (f.sound.restarts, 2);
    EXPECT_EQ (f.sound.gains[12], 1.0f);
    EXPECT_EQ (f.session.getMatchesLeft(), kNumBands - 1);
}

TEST (CalibrationSession, ALeftSessionResumesWhereItStoppedAndEndsInSilence)
{
    Fixture f;
    ASSERT_TRUE (f.session.startGuided (GuidedRecord::Repeats::precise, 8, GuidedMatching::allBands()));

    for (int i = 0; i < 30; ++i)
        f.session.confirmGuided();

    const auto band = f.session.getGuidedBand();
    const auto left = f.session.getMatchesLeft();

    // Play, fine-tune and stop all leave the session; the record keeps the plan.
    f.session.playReference();
    EXPECT_FALSE (f.session.isGuided());
    EXPECT_EQ (f.sound.mode, NoiseMode::reference);
    EXPECT_EQ (f.curve.record.planLength, left);

    // What a file keeps is enough to carry on with the same choices.
    const auto kept = f.curve.record;
    Fixture later;
    later.curve.record = kept;
    later.curve.values = f.curve.values;
    ASSERT_TRUE (later.session.resumeGuided());
    EXPECT_EQ (later.session.getGuidedBand(), band);

    ASSERT_TRUE (f.session.resumeGuided());
    EXPECT_EQ (f.session.getStartGain(), later.session.getStartGain());

    while (later.session.confirmGuided())
    {
    }

    EXPECT_FALSE (later.session.isGuided());
    EXPECT_EQ (later.sound.mode, NoiseMode::off);
    EXPECT_FALSE (later.session.resumeGuided());

    for (int b = 0; b < kNumBands; ++b)
        EXPECT_GE (later.curve.record.getNumMatches (b), 3) << b;
}

//==============================================================================
namespace
{
/** A listener who matches by ear with a reproducible random judgement error and stops short of the true
    match toward where they started, adjusting in the arrow keys' 0.5 dB steps. */
struct ModelListener
{
    std::mt19937 random;
    double errorSd = 2.0;
    double startBiasDb = 1.0;
    std::normal_distribution<double> error { 0.0, 1.0 };

    explicit ModelListener (uint32_t seed)
        : random (seed)
    {
    }

    /** Where the listener ends up from `start` for a band whose true match is `truth`. */
    float match (float start, float truth)
    {
        const double heard = truth + errorSd * error (random);
        const double direction = start > heard ? 1.0 : (start < heard ? -1.0 : 0.0);
        const double aim = heard + direction * startBiasDb;
        return (float) (start + std::round ((aim - start) / 0.5) * 0.5);
    }
};

struct Figures
{
    double rms = 0.0;
    double coverage = 0.0; // share of bands within their confidence of the perfect value
};

BandGains truthFor (uint32_t seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> spread (-6.0f, 6.0f);
    BandGains truth {};

    for (auto& t : truth)
        t = spread (random);

    return truth;
}

Figures guidedSession (GuidedRecord::Repeats repeats, uint32_t seed)
{
    Fixture f;
    ModelListener listener (seed * 7 + 1);
    const auto truth = truthFor (seed);
    f.session.startGuided (repeats, seed, GuidedMatching::allBands());

    while (f.session.isGuided())
    {
        const auto band = f.session.getGuidedBand();
        const auto target = listener.match (f.session.getStartGain(), truth[(size_t) band]);
        const auto steps = (int) std::lround ((target - f.session.getStartGain()) / 0.5f);

        for (int s = 0; s < std::abs (steps); ++s)
            f.session.adjustGuided (steps > 0 ? 0.5f : -0.5f);

        f.session.confirmGuided();
    }

    Figures figures;
    int covered = 0, counted = 0;

    for (int band = 0; band < kNumBands; ++band)
    {
        const double error = f.curve.record.mean (band) - truth[(size_t) band];
        figures.rms += error * error / kNumBands;
        const auto c = f.curve.record.confidence (band);

        if (c >= 0.0f)
        {
            ++counted;
            covered += std::abs (error) <= c ? 1 : 0;
        }
    }

    figures.rms = std::sqrt (figures.rms);
    figures.coverage = counted > 0 ? (double) covered / counted : 0.0;
    return figures;
}

/** Today's flow: one match per band from the value it has, numbers in view. */
double freeSession (uint32_t seed)
{
    ModelListener listener (seed * 7 + 1);
    const auto truth = truthFor (seed);
    double sum = 0.0;

    for (int band = 0; band < kNumBands; ++band)
    {
        const double error = listener.match (0.0f, truth[(size_t) band]) - truth[(size_t) band];
        sum += error * error / kNumBands;
    }

    return std::sqrt (sum);
}
} // namespace

TEST (CalibrationSession, BlindRepeatsCancelTheStartBiasAndTheConfidenceIsHonest)
{
    // The listener's judgement alone, through the session: the loudness model's own figures are
    // the business of the listener tests built on it.
    constexpr int kSessions = 200;
    double precise = 0.0, quick = 0.0, free = 0.0, coverage = 0.0;

    for (uint32_t seed = 1; seed <= (uint32_t) kSessions; ++seed)
    {
        const auto p = guidedSession (GuidedRecord::Repeats::precise, seed);
        precise += p.rms * p.rms / kSessions;
        coverage += p.coverage / kSessions;
        const auto q = guidedSession (GuidedRecord::Repeats::quick, seed);
        quick += q.rms * q.rms / kSessions;
        const auto r = freeSession (seed);
        free += r * r / kSessions;
    }

    precise = std::sqrt (precise);
    quick = std::sqrt (quick);
    free = std::sqrt (free);
    std::printf ("listener sd 2 dB, bias 1 dB: Precise %.2f dB, Quick %.2f dB, free %.2f dB RMS; Precise bands within their confidence %.1f %%\n",
                 precise,
                 quick,
                 free,
                 100.0 * coverage);

    EXPECT_LE (precise, 1.5);
    EXPECT_LE (quick, 2.8);
    EXPECT_GE (free - precise, 0.5);
    EXPECT_GE (coverage, 0.60);
    EXPECT_LE (coverage, 0.76);
}

// After a session the bands play through the correction at 0 dB on their nodes, one by one
// from the middle; the steps to "same" are each band's residual, and a band over the tolerance
// can be matched again at once.
TEST (CalibrationSession, AVerificationFindsEachBandsResidualAndAFailedBandIsRematchedAtOnce)
{
    Fixture f;
    f.curve.values.fill (3.0f);
    std::array<bool, kNumBands> bands {};
    bands[11] = bands[12] = bands[13] = true;

    ASSERT_TRUE (f.session.startVerification (bands));
    EXPECT_TRUE (f.session.isVerifying());
    EXPECT_TRUE (f.session.isMatching());
    EXPECT_FALSE (f.session.isGuided());
    EXPECT_EQ (f.sound.mode, NoiseMode::verify);
    EXPECT_EQ (f.session.getChecksLeft(), 3);

    // The answers per band: 12 sounds right at once, 11 needs 1.0 dB less, 13 needs 2.0 dB more.
    const std::map<int, std::vector<CalibrationSession::Answer>> answers {
        { 12, { CalibrationSession::Answer::same } },
        { 11, { CalibrationSession::Answer::louder, CalibrationSession::Answer::louder, CalibrationSession::Answer::same } },
        { 13, { CalibrationSession::Answer::softer, CalibrationSession::Answer::softer, CalibrationSession::Answer::softer, CalibrationSession::Answer::softer, CalibrationSession::Answer::same } },
    };
    std::vector<int> order;

    while (f.session.isVerifying())
    {
        const int band = f.session.getVerifiedBand();
        order.push_back (band);
        EXPECT_EQ (f.sound.band, band);

        // Every node plays at 0 dB (the correction carries the curve) but for the residual tried.
        for (int b = 0; b < kNumBands; ++b)
        {
            if (b != band)
            {
                EXPECT_EQ (f.sound.gains[(size_t) b], 0.0f) << b;
            }
        }

        for (const auto answer : answers.at (band))
            f.session.answerGuided (answer, 0.5f);
    }

    EXPECT_EQ (order, (std::vector<int> { 12, 11, 13 }));
    EXPECT_EQ (f.sound.mode, NoiseMode::off);
    EXPECT_FLOAT_EQ (f.session.getResidual (12), 0.0f);
    EXPECT_FLOAT_EQ (f.session.getResidual (11), -1.0f);
    EXPECT_FLOAT_EQ (f.session.getResidual (13), 2.0f);
    EXPECT_TRUE (std::isnan (f.session.getResidual (0)));
    EXPECT_FALSE (f.session.hasFailed (11));
    EXPECT_TRUE (f.session.hasFailed (13));
    EXPECT_FALSE (f.session.hasFailed (0));
    // The verification changes nothing in the curve.
    EXPECT_EQ (f.curve.matchedEdits, 0);
    EXPECT_EQ (f.curve.values[13], 3.0f);

    // A residual belongs to the value checked: once the band holds another (an edit, another
    // curve opened) nothing is known of it; back at the value checked, the finding holds again.
    f.curve.values[11] = 3.5f;
    EXPECT_TRUE (std::isnan (f.session.getResidual (11)));
    EXPECT_FALSE (f.session.hasFailed (11));
    f.curve.values[11] = 3.0f;
    EXPECT_FLOAT_EQ (f.session.getResidual (11), -1.0f);

    // The failed band again, blind: a guided match of that band alone.
    ASSERT_TRUE (f.session.rematchBand (13));
    EXPECT_TRUE (f.session.isGuided());
    EXPECT_EQ (f.session.getGuidedBand(), 13);
    EXPECT_EQ (f.sound.mode, NoiseMode::alternate);
    EXPECT_GE (std::abs (f.session.getStartGain() - 3.0f), 3.0f - 1.0e-4f);
    f.session.adjustGuided (5.0f - f.session.getTrialGain());
    EXPECT_FALSE (f.session.confirmGuided());
    EXPECT_EQ (f.curve.values[13], 5.0f);
    EXPECT_EQ (f.curve.record.getNumMatches (13), 1);
    EXPECT_TRUE (std::isnan (f.session.getResidual (13)));
    EXPECT_FALSE (f.session.hasFailed (13));

    // Nothing to check, or a guided session still unfinished: no verification.
    EXPECT_FALSE (f.session.startVerification ({}));
    f.session.startGuided (GuidedRecord::Repeats::quick, 5, bands);
    f.session.pauseGuided();
    EXPECT_FALSE (f.session.startVerification (bands));
    EXPECT_FALSE (f.session.rematchBand (12));
}

TEST (CalibrationSession, LeavingAVerificationKeepsItsResidualsAndThePlayingStateIsConsistent)
{
    Fixture f;
    std::array<bool, kNumBands> bands {};
    bands[12] = bands[13] = true;
    ASSERT_TRUE (f.session.startVerification (bands));
    f.session.adjustGuided (-1.5f);
    EXPECT_EQ (f.sound.gains[12], -1.5f);
    f.session.confirmGuided();
    EXPECT_EQ (f.session.getVerifiedBand(), 13);

    // A node selected meanwhile does not change the band being checked; an edit elsewhere
    // keeps the nodes at 0 dB.
    f.session.bandSelected (3);
    EXPECT_EQ (f.sound.band, 13);
    f.curve.values[13] = 4.0f;
    f.session.curveValuesChanged();
    EXPECT_EQ (f.sound.gains[13], 0.0f);

    // Play, Escape or the fine-tune switch leave it; what was found stays.
    f.session.playReference();
    EXPECT_FALSE (f.session.isVerifying());
    EXPECT_EQ (f.sound.mode, NoiseMode::reference);
    EXPECT_FLOAT_EQ (f.session.getResidual (12), -1.5f);
    EXPECT_FALSE (f.session.hasFailed (12));
    EXPECT_TRUE (std::isnan (f.session.getResidual (13)));
}
