// The verification noise: the guided alternation with the band through the correction
// equaliser, against the same alternation with the correction on the band's node instead, from
// the same random key; then the noise-safety rules with a strong correction.
#include "engine/CalibrationBalance.h"
#include "engine/NoiseAlternation.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

struct Played
{
    std::vector<float> left;
    std::vector<int> sound; // NoiseAlternation::Sound of each block
};

/** `seconds` of the processor's noise in `mode` on `band`, with `correction` (dB) on every band
    parameter and `node` (dB) on every node, channel 0, with each block's sound; the levels are
    raw or, given one, from `balance`. */
Played play (NoiseMode mode, int band, float correction, float node, double seconds, float master = 0.75f, const CalibrationBalance* balance = nullptr)
{
    testutils::ProcessorHarness harness (kRate, kBlock);
    EXPECT_TRUE (harness->holdsSingleInstance());
    harness.set (ParameterIds::masterGain, master);

    if (balance != nullptr)
        harness->setCalibrationBalance (*balance);

    for (int b = 0; b < kNumBands; ++b)
        harness.set (ParameterIds::band (b), correction);

    BandGains nodes {};
    nodes.fill (node);
    harness->setNoiseBandGains (nodes);
    harness->getNoiseGeneratorForTesting().setSeed (37);
    harness->setNoiseBand (band);
    harness->setNoiseMode (mode);
    juce::AudioBuffer<float> buffer (2, kBlock);
    Played played;

    for (int b = 0; b < (int) (seconds * kRate) / kBlock; ++b)
    {
        buffer.clear();
        harness.process (buffer);
        played.sound.push_back (harness->getControlBlock().alternationSound.load());
        played.left.insert (played.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
    }

    return played;
}

/** RMS in dB of the blocks of `sound` that lie wholly inside it, after the first round. */
double settledDb (const Played& played, int sound)
{
    double sum = 0.0;
    size_t count = 0;

    for (size_t b = 1; b + 1 < played.sound.size(); ++b)
    {
        if ((double) b * kBlock < 2.6 * kRate || played.sound[b - 1] != sound || played.sound[b] != sound || played.sound[b + 1] != sound)
            continue;

        for (int i = 0; i < kBlock; ++i)
            sum += (double) played.left[b * kBlock + (size_t) i] * played.left[b * kBlock + (size_t) i];

        count += (size_t) kBlock;
    }

    return count > 0 ? 10.0 * std::log10 (sum / (double) count + 1.0e-30) : -300.0;
}
} // namespace

TEST (NoiseVerification, TheBandIsCorrectedByTheEqualiserAndTheReferenceIsNot)
{
    // A flat +6 dB correction, which the equaliser realises everywhere: the band through it is
    // the band at +6 on its node, and the reference is the plain alternation's, sample for sample.
    for (const int band : { 3, 12, 20 })
    {
        SCOPED_TRACE (band);
        const auto verified = play (NoiseMode::verify, band, 6.0f, 0.0f, 8.0);
        const auto matched = play (NoiseMode::alternate, band, 0.0f, 6.0f, 8.0);
        const auto uncorrected = play (NoiseMode::alternate, band, 0.0f, 0.0f, 8.0);
        ASSERT_EQ (verified.sound, matched.sound);

        EXPECT_NEAR (settledDb (verified, NoiseAlternation::band), settledDb (matched, NoiseAlternation::band), 0.3);
        EXPECT_NEAR (settledDb (verified, NoiseAlternation::band) - settledDb (uncorrected, NoiseAlternation::band), 6.0, 0.3);

        for (size_t b = 0; b < verified.sound.size(); ++b)
        {
            if (verified.sound[b] != NoiseAlternation::reference)
                continue;

            for (int i = 0; i < kBlock; ++i)
            {
                // What the equaliser still rings of the band after the gap: about 1e-8.
                ASSERT_NEAR (verified.left[b * kBlock + (size_t) i], matched.left[b * kBlock + (size_t) i], 1.0e-6f) << "block " << b;
            }
        }
    }
}

TEST (NoiseVerification, KeepsTheNoiseSafetyRulesUnderTheStrongestCorrection)
{
    // Every band +12 dB and the master at full. No 0.1 s stretch sits above the settled sound
    // plus 1.5 dB (the fades and the equaliser's ringing add nothing; 0.1 s is long enough to
    // measure the bands from a few hundred hertz up), and nothing passes -1 dBFS in any band.
    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);

    for (const int band : { 0, 12, 20, 23 })
    {
        SCOPED_TRACE (band);
        const auto played = play (NoiseMode::verify, band, 12.0f, 0.0f, 8.0, 1.0f);
        float peak = 0.0f;

        for (float x : played.left)
            peak = std::max (peak, std::abs (x));

        EXPECT_LE (peak, ceiling);

        if (band != 12 && band != 20)
            continue;

        const double settled = std::max (settledDb (played, NoiseAlternation::band), settledDb (played, NoiseAlternation::reference));
        const int window = (int) (0.1 * kRate);
        double highest = -300.0;

        for (size_t start = 0; start + (size_t) window <= played.left.size(); start += (size_t) kBlock)
            highest = std::max (highest, testutils::toDb (testutils::rms (played.left.data() + start, window)));

        EXPECT_LE (highest - settled, 1.5);
    }
}

// A chained band is checked against its neighbour, as it was matched. The match set the band
// as loud as the neighbour at the neighbour's value, so in the check both go through the
// correction: each then sounds as it would on the target. A flat correction on every band
// moves the pair together, as the same value on every node does in a match.
TEST (NoiseVerification, AChainedBandIsCheckedAgainstItsNeighbourThroughTheCorrection)
{
    const auto balance = CalibrationBalance::compute (kRate, true, 1, ListeningLevel::kModerate);
    int chained = -1;

    for (int band = kNumBands / 2; band >= 0 && chained < 0; --band)
        if (balance.comparisonBand (band, 0, 0) >= 0)
            chained = band;

    ASSERT_GE (chained, 0);
    const float master = 0.4f;
    const auto verified = play (NoiseMode::verify, chained, 4.0f, 0.0f, 8.0, master, &balance);
    const auto matched = play (NoiseMode::alternate, chained, 0.0f, 4.0f, 8.0, master, &balance);
    const auto plain = play (NoiseMode::alternate, chained, 0.0f, 0.0f, 8.0, master, &balance);
    ASSERT_EQ (verified.sound, matched.sound);

    // The first sound is the neighbour's band noise, 4 dB up, not the reference.
    EXPECT_NEAR (settledDb (matched, NoiseAlternation::reference) - settledDb (plain, NoiseAlternation::reference), 4.0, 0.1);
    EXPECT_NEAR (settledDb (verified, NoiseAlternation::reference), settledDb (matched, NoiseAlternation::reference), 0.3);
    EXPECT_NEAR (settledDb (verified, NoiseAlternation::band), settledDb (matched, NoiseAlternation::band), 0.3);
}
