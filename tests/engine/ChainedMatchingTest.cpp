// Chained matching in the engine: while a chained band is selected, the comparison sound is its
// anchor's band noise at that anchor's node value, in Reference mode and as the alternation's
// first sound, under the same ceiling as every band; and it changes without a
// click or a burst.
#include "curve/CalibrationSession.h"
#include "curve/GuidedMatching.h"
#include "engine/CalibrationBalance.h"
#include "engine/NoiseAlternation.h"
#include "engine/ParameterIds.h"
#include "engine/SafetyLimiter.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

struct ChainedSession
{
    testutils::ProcessorHarness harness { kRate, kBlock };
    CalibrationBalance balance = CalibrationBalance::compute (kRate, true, 1, ListeningLevel::kModerate);
    juce::AudioBuffer<float> buffer { 2, kBlock };

    ChainedSession()
    {
        EXPECT_TRUE (harness->holdsSingleInstance());
        // White: the source feeds the filters directly, so two runs from one random key are the same
        // samples (pink carries its filter's memory from one run into the next).
        harness.set (ParameterIds::noiseColor, 1.0f);
        harness->setCalibrationBalance (balance);
    }

    /** The outermost matchable chained band on the low side: its anchor lies several bands
        above it. */
    int chainedBand() const
    {
        for (int band = 0; band < kNumBands / 2; ++band)
            if (balance.comparisonBand (band, 0, 1) >= 0 && balance.isMatchable (band, 0, 1, 0.75f))
                return band;

        return -1;
    }

    std::vector<float> run (NoiseMode mode, int band, int blocks)
    {
        harness->setNoiseBand (band);
        harness->setNoiseMode (mode);
        std::vector<float> out;

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            harness.process (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
        }

        return out;
    }

    /** Silence for a block with a band compared with the reference, so that the next comparison
        band starts from freshly cleared filters. */
    void clearComparison()
    {
        run (NoiseMode::reference, kNumBands / 2, 1);
        run (NoiseMode::off, kNumBands / 2, 1);
    }
};

double meanSquare (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;

    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];

    return sum / (double) (to - from);
}
} // namespace

TEST (ChainedMatching, TheComparisonIsTheAnchorAtItsNodeValueInBothModes)
{
    ChainedSession s;
    const int band = s.chainedBand();
    ASSERT_GE (band, 0);
    const int anchor = s.balance.comparisonBand (band, 0, 1);
    EXPECT_GT (anchor, band + 3) << "compared with its anchor, not with the band beside it";
    EXPECT_LT (s.balance.comparisonBand (anchor, 0, 1), 0);
    const float master = 0.75f;
    s.harness.set (ParameterIds::masterGain, master);

    BandGains nodes {};
    nodes[(size_t) anchor] = 2.5f;
    nodes[(size_t) band] = -4.0f;
    s.harness->setNoiseBandGains (nodes);

    // The reference button plays the reference itself, whatever band is selected.
    s.run (NoiseMode::reference, band, 2);
    EXPECT_EQ (s.harness->getNoiseGenerator().getComparisonBand(), -1);

    // Once a node was held, Reference mode with the chained band selected plays the anchor's
    // band noise, at its node value plus the chain's offset for it, over the reference scale.
    s.harness->setHeldComparison (true);
    s.clearComparison();
    s.harness->getNoiseGeneratorForTesting().setSeed (11);
    const auto plain = s.run (NoiseMode::reference, band, (int) (3.0 * kRate / kBlock));
    EXPECT_EQ (s.harness->getNoiseGenerator().getComparisonBand(), anchor);
    const double expectedDb = 20.0 * std::log10 (0.1 * master) + 2.5 + s.balance.comparisonOffsets[1][(size_t) band] + s.balance.referenceScaleDb;
    EXPECT_NEAR (10.0 * std::log10 (meanSquare (plain, (size_t) kRate / 2, plain.size())), expectedDb, 0.6);

    // A band compared with the reference plays the reference there.
    EXPECT_EQ (s.balance.comparisonBand (kNumBands / 2, 0, 1), -1);
    s.run (NoiseMode::reference, kNumBands / 2, 2);
    EXPECT_EQ (s.harness->getNoiseGenerator().getComparisonBand(), -1);

    // The alternation's first sound is the same noise, faded in and out: from the same random key and
    // fresh filters, sample for sample equal wherever the envelope is at 1.
    s.clearComparison();
    s.harness->getNoiseGeneratorForTesting().setSeed (11);
    const auto alternating = s.run (NoiseMode::alternate, band, (int) (1.2 * kRate / kBlock));
    const auto fade = (size_t) (NoiseAlternation::kFadeSeconds * kRate) + 2;
    const auto sound = (size_t) (NoiseAlternation::kSoundSeconds * kRate);
    double worst = 0.0;

    for (size_t i = fade; i + fade < sound; ++i)
        worst = std::max (worst, (double) std::abs (alternating[i] - plain[i]));

    EXPECT_LT (worst, 1e-5);
    EXPECT_GT (meanSquare (alternating, fade, sound - fade), 0.5 * meanSquare (plain, fade, sound - fade));

    // Raw levels have no chains: the reference is the reference.
    s.harness->setCalibrationBalance (CalibrationBalance::compute (kRate, false, 1, ListeningLevel::kModerate));
    s.run (NoiseMode::reference, band, 2);
    EXPECT_EQ (s.harness->getNoiseGenerator().getComparisonBand(), -1);
}

namespace
{
/** The session's sound, straight to the processor, as the window's ProcessorSound. */
struct ProcessorSoundForTest : CalibrationSession::Sound
{
    explicit ProcessorSoundForTest (ZadaruzorOvovadidedAudioProcessor& p)
        : processor (p)
    {
    }

    void setNoiseMode (NoiseMode mode) override { processor.setNoiseMode (mode); }
    void setNoiseBand (int band) override { processor.setNoiseBand (band); }
    void setNoiseBandGains (const BandGains& gains) override { processor.setNoiseBandGains (gains); }
    void setHeldComparison (bool on) override { processor.setHeldComparison (on); }
    void restartAlternation() override { processor.restartAlternation(); }
    void setAuditionBand (int) override {}
    void setAuditionActive (bool) override {}

    ZadaruzorOvovadidedAudioProcessor& processor;
};

struct CurveForTest : CalibrationSession::Curve
{
    BandGains values {};
    GuidedRecord record;

    BandGains getNoiseBandGains() const override { return values; }
    float getCorrectionLimit() const override { return 12.0f; }
    GuidedRecord& guidedRecord() override { return record; }
    void setMatchedBandValue (int band, float gainDb) override { values[(size_t) band] = gainDb; }
    void guidedStateChanged() override {}
};
} // namespace

// A guided session leads a chained band as any other: from the middle outward, so its anchor
// is matched first, and the alternation's first sound is then that anchor at the value just
// matched, at the level the chain balances it to.
TEST (ChainedMatching, AGuidedSessionComparesAChainedBandWithItsMatchedNeighbour)
{
    ChainedSession s;
    const int band = s.chainedBand();
    ASSERT_GE (band, 0);
    const int anchor = s.balance.comparisonBand (band, 0, 1);
    ProcessorSoundForTest sound (*s.harness.processor);
    CurveForTest curve;
    CalibrationSession session (sound, curve);
    GuidedMatching::BandSet bands {};
    bands[(size_t) band] = bands[(size_t) anchor] = true;
    ASSERT_TRUE (session.startGuided (GuidedRecord::Repeats::quick, 5, bands));

    EXPECT_EQ (session.getGuidedBand(), anchor);
    s.run (NoiseMode::alternate, anchor, 4);
    EXPECT_EQ (s.harness->getNoiseGenerator().getComparisonBand(), s.balance.comparisonBand (anchor, 0, 1));
    session.adjustGuided (3.0f - session.getTrialGain());
    ASSERT_TRUE (session.confirmGuided());

    // The next match is the chained band; the processor is told its band after the session
    // asked for the alternation, as the window's timer would see it.
    EXPECT_EQ (session.getGuidedBand(), band);
    EXPECT_FLOAT_EQ (curve.values[(size_t) anchor], 3.0f);
    std::vector<float> out;
    bool limiterActed = false;

    for (int b = 0; b < (int) (2.0 * kRate / kBlock); ++b)
    {
        s.buffer.clear();
        s.harness.process (s.buffer);
        out.insert (out.end(), s.buffer.getReadPointer (0), s.buffer.getReadPointer (0) + kBlock);
        limiterActed = limiterActed || s.harness->getNoiseLimiter().getLowestGain() < 1.0f;
    }

    EXPECT_EQ (s.harness->getNoiseGenerator().getComparisonBand(), anchor);
    EXPECT_EQ (s.harness->getNoiseGenerator().getBand(), band);
    EXPECT_LE (*std::max_element (out.begin(), out.end()), SafetyLimiter::kCeiling);
    EXPECT_FALSE (limiterActed);
}
