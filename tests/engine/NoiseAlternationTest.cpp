// The guided match's alternation: its timeline and fades on their own, then the generator's
// output against the plain modes' output from the same seed, which shows exactly what gain
// each sample got, then the processor's noise-safety rules with the alternation playing.
#include "engine/NoiseAlternation.h"
#include "engine/CalibrationNoiseGenerator.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
struct Span
{
    NoiseAlternation::Sound sound;
    int samples;
};

/** The segments the alternation walks through from its start, with their lengths. */
std::vector<Span> walk (NoiseAlternation& alternation, int totalSamples, std::vector<float>* gains = nullptr)
{
    std::vector<Span> spans;

    for (int i = 0; i < totalSamples; ++i)
    {
        const auto sound = alternation.getSound();

        if (spans.empty() || spans.back().sound != sound)
            spans.push_back ({ sound, 0 });

        ++spans.back().samples;
        const float gain = sound == NoiseAlternation::silence ? 0.0f : alternation.nextGain();

        if (sound == NoiseAlternation::silence)
            alternation.advance (1);

        if (gains != nullptr)
            gains->push_back (gain);
    }

    return spans;
}

/** The largest sample-to-sample change of a gain curve. */
float largestStep (const std::vector<float>& gains)
{
    float largest = 0.0f;

    for (size_t i = 1; i < gains.size(); ++i)
        largest = std::max (largest, std::abs (gains[i] - gains[i - 1]));

    return largest;
}
} // namespace

TEST (NoiseAlternation, ReferenceGapBandGapRoundAndRoundWithFadesThatNeverOvershoot)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        NoiseAlternation alternation;
        alternation.prepare (rate);
        std::vector<float> gains;
        const auto spans = walk (alternation, (int) (2.5 * 2.6 * rate), &gains);

        const auto sound = (int) std::lround (NoiseAlternation::kSoundSeconds * rate);
        const auto gap = (int) std::lround (NoiseAlternation::kGapSeconds * rate);
        const NoiseAlternation::Sound expected[] = { NoiseAlternation::reference, NoiseAlternation::silence, NoiseAlternation::band, NoiseAlternation::silence };

        ASSERT_GE (spans.size(), 8u);

        for (size_t s = 0; s + 1 < spans.size(); ++s)
        {
            EXPECT_EQ (spans[s].sound, expected[s % 4]) << "segment " << s;
            EXPECT_EQ (spans[s].samples, spans[s].sound == NoiseAlternation::silence ? gap : sound) << "segment " << s;
        }

        // Each sound rises from nothing to full and back to nothing within its fade, is held at
        // exactly full between, and no sample's gain is above full.
        const auto fade = alternation.getFadeSamples();
        EXPECT_EQ (fade, (int) std::lround (NoiseAlternation::kFadeSeconds * rate));
        EXPECT_LT (gains.front(), 1.0e-4f);
        EXPECT_FLOAT_EQ (gains[(size_t) fade], 1.0f);
        EXPECT_FLOAT_EQ (gains[(size_t) (sound - fade - 1)], 1.0f);
        EXPECT_EQ (gains[(size_t) (sound - 1)], 0.0f);
        EXPECT_LE (*std::max_element (gains.begin(), gains.end()), 1.0f);

        // A smoothstep over the fade: its steepest step is 1.5 times a straight ramp's.
        EXPECT_LE (largestStep (gains), 1.5f / (float) fade + 1.0e-5f);
    }
}

TEST (NoiseAlternation, ARestartFadesOutFromWhereTheSoundIsAndStartsAgainWithTheReference)
{
    constexpr double kRate = 48000.0;

    struct Case
    {
        const char* what;
        double restartAtSeconds;
    };

    const Case cases[] = {
        { "in the reference's fade-in", 0.005 },
        { "in the held reference", 0.5 },
        { "in the gap after the reference", 1.1 },
        { "in the held band", 1.8 },
        { "in the band's fade-out", 2.29 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        NoiseAlternation alternation;
        alternation.prepare (kRate);
        std::vector<float> gains;
        walk (alternation, (int) (c.restartAtSeconds * kRate), &gains);
        const auto soundBefore = alternation.getSound();

        alternation.restart();
        const auto spans = walk (alternation, (int) (3.0 * kRate), &gains);

        EXPECT_LE (largestStep (gains), 1.5f / (float) alternation.getFadeSamples() + 1.0e-5f);

        // What was sounding ends within one fade; a gap follows; then the reference, whole.
        size_t next = 0;

        if (soundBefore != NoiseAlternation::silence)
        {
            EXPECT_EQ (spans[0].sound, soundBefore);
            EXPECT_LE (spans[0].samples, alternation.getFadeSamples());
            next = 1;
        }

        ASSERT_GT (spans.size(), next + 1);
        EXPECT_EQ (spans[next].sound, NoiseAlternation::silence);
        EXPECT_EQ (spans[next + 1].sound, NoiseAlternation::reference);
        EXPECT_EQ (spans[next + 1].samples, alternation.getSoundSamples());
    }
}

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

struct Generator
{
    CalibrationNoiseGenerator generator;
    juce::AudioBuffer<float> buffer { 1, kBlock };

    Generator (NoiseMode mode, int colour, int band, int width)
    {
        generator.setSeed (99);
        generator.setColour (noiseColourFromIndex (colour));
        generator.prepare (kRate, kBlock);
        generator.setBand (band);
        generator.setWidth (bandNoiseWidthFromIndex (width));
        generator.setBandGains ({});
        generator.setMode (mode);
    }

    const float* next()
    {
        generator.process (buffer);
        return buffer.getReadPointer (0);
    }
};
} // namespace

TEST (NoiseAlternation, EachSoundIsThePlainModesNoiseUnderTheEnvelopeAndNeverLouder)
{
    // The alternation draws the same noise as the plain modes from the same seed, so the ratio
    // of its output to theirs is the gain it gave each sample relative to the settled sound.
    // Every segment lasts a whole number of these blocks, so a block's first sample says which
    // sound the whole block is.
    for (const int colour : { 0, 1 })
    {
        for (const int band : { 0, 12, 23 })
        {
            SCOPED_TRACE (juce::String (colour == 0 ? "pink" : "white") + ", band " + juce::String (band));
            Generator reference (NoiseMode::reference, colour, band, 0);
            Generator bandNoise (NoiseMode::band, colour, band, 0);
            Generator alternating (NoiseMode::alternate, colour, band, 0);
            NoiseAlternation timeline;
            timeline.prepare (kRate);
            std::vector<float> expectedGains;
            walk (timeline, 6 * (int) kRate, &expectedGains);
            timeline.prepare (kRate);

            double worstDb = -100.0;
            int compared = 0;

            for (int b = 0; b < 6 * (int) kRate / kBlock; ++b)
            {
                const auto* ref = reference.next();
                const auto* bnd = bandNoise.next();
                const auto sound = alternating.generator.getAlternationSound();
                const auto* alt = alternating.next();

                for (int i = 0; i < kBlock; ++i)
                {
                    const auto index = (size_t) (b * kBlock + i);
                    const float plain = sound == NoiseAlternation::band ? bnd[i] : ref[i];
                    const float expected = plain * expectedGains[index];
                    ASSERT_NEAR (alt[i], expected, 1.0e-5f * std::max (1.0f, std::abs (plain)) + 1.0e-7f) << "sample " << index;

                    if (std::abs (plain) > 1.0e-3f && expectedGains[index] > 0.0f)
                    {
                        worstDb = std::max (worstDb, testutils::toDb (std::abs (alt[i] / plain)));
                        ++compared;
                    }
                }
            }

            EXPECT_GT (compared, 0);
            EXPECT_LE (worstDb, 0.01);
        }
    }
}

TEST (NoiseAlternation, ANewBandWaitsForTheSoundingBandToFadeOut)
{
    Generator alternating (NoiseMode::alternate, 0, 12, 0);

    // Into the held band: 1.3 s of reference and gap, then 0.2 s of band.
    for (int b = 0; b < (int) (1.5 * kRate) / kBlock; ++b)
        alternating.next();

    ASSERT_EQ (alternating.generator.getAlternationSound(), NoiseAlternation::band);
    alternating.generator.setBand (3);
    EXPECT_EQ (alternating.generator.getBand(), 12);

    float previous = 1.0f;
    double largestDrop = 0.0;
    auto& timeline = alternating.generator.getAlternation();

    while (timeline.getSound() == NoiseAlternation::band)
    {
        alternating.next();
        largestDrop = std::max (largestDrop, (double) (previous - timeline.getEnvelope()));
        previous = timeline.getEnvelope();
    }

    EXPECT_LE (largestDrop, (double) kBlock / (double) timeline.getFadeSamples() + 1.0e-6);
    alternating.next();
    EXPECT_EQ (alternating.generator.getBand(), 3);
}

namespace
{
const float kMinusOneDbfs = std::pow (10.0f, -1.0f / 20.0f);

/** The processor playing the alternation for `seconds` on `band`, with the loudest sample. */
float playAlternation (testutils::ProcessorHarness& harness, int band, int width, double seconds)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    harness->setNoiseBand (band);
    harness->setBandNoiseWidth (bandNoiseWidthFromIndex (width));
    harness->setNoiseMode (NoiseMode::alternate);
    harness->restartAlternation();
    float peak = 0.0f;

    for (int b = 0; b < (int) (seconds * kRate) / kBlock; ++b)
    {
        buffer.clear();
        harness.process (buffer);
        peak = std::max (peak, buffer.getMagnitude (0, kBlock));
    }

    return peak;
}
} // namespace

TEST (NoiseAlternation, KeepsTheNoiseCeilingAndNeedsNoLimiterAtTheDefaultLevel)
{
    for (const int colour : { 0, 1 })
    {
        SCOPED_TRACE (colour == 0 ? "pink" : "white");
        {
            testutils::ProcessorHarness harness (kRate, kBlock);
            ASSERT_TRUE (harness->holdsSingleInstance());
            harness.set (ParameterIds::noiseColor, (float) colour);
            harness->setNoiseBandGains ({});

            for (int band = 0; band < kNumBands; band += 3)
                playAlternation (harness, band, band % 3, 2.7);

            EXPECT_EQ (harness->getNoiseLimiter().getLowestGain(), 1.0f);
        }

        testutils::ProcessorHarness harness (kRate, kBlock);
        harness.set (ParameterIds::noiseColor, (float) colour);
        harness.set (ParameterIds::masterGain, 1.0f);
        BandGains gains {};
        gains.fill (12.0f);
        harness->setNoiseBandGains (gains);
        float peak = 0.0f;

        for (int band = 0; band < kNumBands; band += 2)
            peak = std::max (peak, playAlternation (harness, band, band % 3, 2.7));

        EXPECT_LE (peak, kMinusOneDbfs);
    }
}
