// A per-ear curve through the processor: each output channel carries its ear, the host state
// gives both ears back, the calibration noise plays in the selected ear only, and Flat and the
// audition act on the selected ear.
#include "engine/CurveCases.h"
#include "engine/NoiseMode.h"
#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

using testutils::ProcessorHarness;

namespace
{
/** The shared values on the band parameters and each ear's difference from them: left is the
    headphone-like curve, right is left with +3 dB at band 16 and -2 dB at band 20. */
struct PerEarCase
{
    BandGains shared {}, leftOffsets {}, rightOffsets {};
    BandGains left {}, right {};
};

PerEarCase perEarCase()
{
    const auto ears = testutils::perEarCurves();
    PerEarCase c { ears.shared, {}, {}, ears.left, ears.right };

    // The parameters hold the mean on their grid, the offsets the rest.
    for (size_t i = 0; i < c.shared.size(); ++i)
    {
        c.leftOffsets[i] = c.left[i] - c.shared[i];
        c.rightOffsets[i] = c.right[i] - c.shared[i];
    }

    return c;
}

void applyCase (ProcessorHarness& harness, const PerEarCase& c)
{
    for (int band = 0; band < kNumBands; ++band)
        harness.set (ParameterIds::band (band), c.shared[(size_t) band]);

    harness->setEarOffsets (c.leftOffsets, c.rightOffsets, true);
}

std::vector<double> bandCentres()
{
    std::vector<double> centres;

    for (int band = 0; band < kNumBands; ++band)
        centres.push_back (exactBandCentreFrequency (band));

    return centres;
}

void expectEarsApplied (ProcessorHarness& harness, double rate, const PerEarCase& c, const std::string& what)
{
    for (int channel : { 0, 1 })
    {
        const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { harness.process (buffer); }, rate, bandCentres(), 2, 512, 0.6, 2.0, channel);
        const auto& expected = channel == 0 ? c.left : c.right;

        for (int band = 0; band < kNumBands; ++band)
        {
            if (exactBandCentreFrequency (band) < 0.45 * rate)
            {
                EXPECT_NEAR (measured[(size_t) band], expected[(size_t) band], 0.1) << what << ", channel " << channel << ", band " << band << " at " << rate << " Hz";
            }
        }
    }
}

juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

juce::MemoryBlock chunkFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

double channelRmsDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    return testutils::toDb (testutils::rms (buffer.getReadPointer (channel), buffer.getNumSamples()));
}
} // namespace

TEST (PerEarProcessor, EachOutputChannelCarriesItsEarAtEveryRate)
{
    const auto c = perEarCase();

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ProcessorHarness harness (rate, 512);
        applyCase (harness, c);
        expectEarsApplied (harness, rate, c, "per-ear");

        // A host moving a band parameter moves both ears together.
        harness.set (ParameterIds::band (5), c.shared[5] + 2.0f);
        auto moved = c;
        moved.left[5] += 2.0f;
        moved.right[5] += 2.0f;
        expectEarsApplied (harness, rate, moved, "band 5 automated");
    }
}

TEST (PerEarProcessor, TheProjectStateGivesBothEarsBackAndALinkedStateIsUnchanged)
{
    const auto c = perEarCase();
    juce::MemoryBlock linkedChunk, perEarChunk;
    {
        ProcessorHarness harness;

        for (int band = 0; band < kNumBands; ++band)
            harness.set (ParameterIds::band (band), c.shared[(size_t) band]);

        linkedChunk = stateOf (*harness);
        harness->setEarOffsets (c.leftOffsets, c.rightOffsets, true);
        perEarChunk = stateOf (*harness);

        // Back to linked: the record goes, and the chunk is the linked one byte for byte.
        harness->setEarOffsets ({}, {}, false);
        EXPECT_EQ (stateOf (*harness), linkedChunk);
    }

    const auto linkedXml = xmlOf (linkedChunk);
    ASSERT_NE (linkedXml, nullptr);
    EXPECT_FALSE (linkedXml->hasAttribute ("leftEarOffsets"));
    EXPECT_FALSE (linkedXml->hasAttribute ("rightEarOffsets"));

    ProcessorHarness harness (48000.0, 512);
    harness->setStateInformation (perEarChunk.getData(), (int) perEarChunk.getSize());

    for (int ear : { 0, 1 })
    {
        const auto offsets = harness->getEarOffsets (earOfChannel (ear));
        const auto& expected = ear == 0 ? c.leftOffsets : c.rightOffsets;

        for (size_t i = 0; i < offsets.size(); ++i)
            EXPECT_NEAR (offsets[i], expected[i], 1.0e-4f) << "ear " << ear << ", band " << i;
    }

    // Saved again, the same bytes; and the ears are what is heard.
    EXPECT_EQ (stateOf (*harness), perEarChunk);
    expectEarsApplied (harness, 48000.0, c, "restored");

    // A linked project restored over it leaves no ear behind.
    harness->setStateInformation (linkedChunk.getData(), (int) linkedChunk.getSize());
    EXPECT_EQ (harness->getEarOffsets (Ear::left), BandGains {});
    EXPECT_EQ (harness->getEarOffsets (Ear::right), BandGains {});
    EXPECT_EQ (stateOf (*harness), linkedChunk);
}

TEST (PerEarProcessor, ADamagedEarRecordRestoresALinkedCurve)
{
    const auto c = perEarCase();
    juce::MemoryBlock chunk;
    {
        ProcessorHarness harness;
        harness->setEarOffsets (c.leftOffsets, c.rightOffsets, true);
        chunk = stateOf (*harness);
    }

    const auto xml = xmlOf (chunk);
    ASSERT_NE (xml, nullptr);
    const auto validLeft = xml->getStringAttribute ("leftEarOffsets");

    struct Damage
    {
        const char* what;
        juce::String left, right;
    };

    const Damage cases[] = {
        { "right missing", validLeft, {} },
        { "not a number", validLeft.replaceFirstOccurrenceOf ("0", "x"), xml->getStringAttribute ("rightEarOffsets") },
        { "nan", "nan," + validLeft.fromFirstOccurrenceOf (",", false, false), xml->getStringAttribute ("rightEarOffsets") },
        { "23 values", validLeft.fromFirstOccurrenceOf (",", false, false), xml->getStringAttribute ("rightEarOffsets") },
        { "25 values", validLeft + ",1", xml->getStringAttribute ("rightEarOffsets") },
        { "inf", validLeft, "1e999," + xml->getStringAttribute ("rightEarOffsets").fromFirstOccurrenceOf (",", false, false) },
    };

    ProcessorHarness harness;

    for (const auto& damage : cases)
    {
        auto damaged = std::make_unique<juce::XmlElement> (*xml);
        damaged->setAttribute ("leftEarOffsets", damage.left);

        if (damage.right.isEmpty())
            damaged->removeAttribute ("rightEarOffsets");
        else
            damaged->setAttribute ("rightEarOffsets", damage.right);

        harness->setEarOffsets (c.leftOffsets, c.rightOffsets, true);
        const auto damagedChunk = chunkFromXml (*damaged);
        harness->setStateInformation (damagedChunk.getData(), (int) damagedChunk.getSize());

        EXPECT_EQ (harness->getEarOffsets (Ear::left), BandGains {}) << damage.what;
        EXPECT_EQ (harness->getEarOffsets (Ear::right), BandGains {}) << damage.what;
        EXPECT_FALSE (harness->getValueTreeState().state.hasProperty ("leftEarOffsets")) << damage.what;
        EXPECT_FALSE (harness->isPerEar()) << damage.what;

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        harness.process (buffer);
        EXPECT_TRUE (testutils::allFinite (buffer)) << damage.what;
    }

    // Offsets beyond any two band values are held to the band range's width.
    BandGains huge {};
    huge.fill (1000.0f);
    harness->setEarOffsets (huge, {}, true);
    EXPECT_EQ (harness->getEarOffsets (Ear::left)[3], 2.0f * ParameterIds::kBandGainLimitDb);
}

TEST (PerEarProcessor, CalibrationNoisePlaysInTheSelectedEarOnly)
{
    ProcessorHarness harness (48000.0, 512);
    auto& p = *harness;
    juce::AudioBuffer<float> buffer (2, 512);

    for (auto mode : { NoiseMode::reference, NoiseMode::band })
    {
        p.setNoiseBand (12);
        p.setNoiseMode (mode);

        for (int ear : { 0, 1, 2 })
        {
            p.setSelectedEar (earFromIndex (ear));
            constexpr int kSkipped = 6, kHeardBlocks = 375; // 4 s: a second of pink noise varies by more than 0.5 dB
            juce::AudioBuffer<float> heard (2, kHeardBlocks * 512);

            for (int b = 0; b < kSkipped + kHeardBlocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.3f, 512);

                harness.process (buffer);

                if (b >= kSkipped)
                    for (int c = 0; c < 2; ++c)
                        heard.copyFrom (c, (b - kSkipped) * 512, buffer, c, 0, 512);
            }

            const std::string what = (mode == NoiseMode::reference ? "reference" : "band") + std::string (", ear ") + std::to_string (ear);
            const double expectedDb = -22.5; // Master Gain 0.75, band gains 0

            for (int c = 0; c < 2; ++c)
            {
                const bool silent = (ear == 1 && c == 1) || (ear == 2 && c == 0);

                if (silent)
                {
                    EXPECT_EQ (heard.getMagnitude (c, 0, heard.getNumSamples()), 0.0f) << what << ", channel " << c;
                }
                else
                {
                    EXPECT_NEAR (channelRmsDb (heard, c), expectedDb, 0.5) << what << ", channel " << c;
                }
            }
        }
    }
}

TEST (PerEarProcessor, FlatAndTheAuditionActOnTheSelectedEar)
{
    // Band 13 at +12 dB under a tone at its centre, fine-tune mode, Flat on: the selected ear
    // hears the tone as it came, the other ear keeps its correction. An audition of band 13
    // in the right ear adds to the right channel only.
    constexpr double kRate = 48000.0;
    const double centre = exactBandCentreFrequency (13);
    ProcessorHarness harness (kRate, 512);
    auto& p = *harness;
    harness.set (ParameterIds::band (13), 12.0f);
    harness.set (ParameterIds::fineTuneMode, 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::int64 phase = 0;
    const auto settle = [&] {
        for (int b = 0; b < 40; ++b)
        {
            testutils::fillSine (buffer, centre, kRate, 0.05f, phase);
            harness.process (buffer);
        }
    };

    const double dryDb = testutils::toDb (0.05 / std::sqrt (2.0));

    p.setBypassCorrections (true);
    p.setSelectedEar (Ear::left);
    settle();
    EXPECT_NEAR (channelRmsDb (buffer, 0), dryDb, 0.2);
    EXPECT_NEAR (channelRmsDb (buffer, 1), dryDb + 12.0, 0.2);

    p.setSelectedEar (Ear::right);
    settle();
    EXPECT_NEAR (channelRmsDb (buffer, 0), dryDb + 12.0, 0.2);
    EXPECT_NEAR (channelRmsDb (buffer, 1), dryDb, 0.2);

    p.setSelectedEar (Ear::both);
    settle();
    EXPECT_NEAR (channelRmsDb (buffer, 0), dryDb, 0.2);
    EXPECT_NEAR (channelRmsDb (buffer, 1), dryDb, 0.2);

    // Audition, band solo, in the right ear: the left channel is untouched by it.
    p.setBypassCorrections (false);
    settle();
    const double correctedDb = channelRmsDb (buffer, 0);
    p.setSelectedEar (Ear::right);
    p.setAuditionBand (13);
    p.setAuditionMode (0);
    p.setAuditionBoost (2);
    p.setAuditionActive (true);
    settle();
    EXPECT_NEAR (channelRmsDb (buffer, 0), correctedDb, 0.05);
    EXPECT_GT (channelRmsDb (buffer, 1), correctedDb + 3.0);
}
