#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/ProcessorHarness.h"
#include "support/StateChunkInput.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <cmath>

using testutils::ProcessorHarness;

namespace
{
std::unique_ptr<juce::XmlElement> chunkXml (juce::AudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

juce::MemoryBlock chunkFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), chunk);
    return chunk;
}

void restore (juce::AudioProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}
} // namespace

TEST (HostState, FreshChunkHoldsTheParametersAndNoProperties)
{
    ProcessorHarness harness;
    juce::MemoryBlock chunk;
    harness->getStateInformation (chunk);

    // The framework's binary wrapper: magic, byte count, XML text, a terminating zero.
    ASSERT_GT (chunk.getSize(), 8u);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    auto xml = chunkXml (*harness);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 28);

    juce::StringArray ids;

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));

        if (ids.strings.getLast() == "masterGain")
        {
            EXPECT_NEAR (child->getDoubleAttribute ("value"), 0.75, 1.0e-6);
        }
    }

    for (auto* parameter : harness->getParameters())
        EXPECT_TRUE (ids.contains (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()));
}

TEST (HostState, RoundTripCarriesParametersAndProperties)
{
    juce::MemoryBlock chunk;
    {
        ProcessorHarness harness;
        harness.set ("band5", 4.5f);
        harness.set ("noiseColor", 1.0f);
        harness->getValueTreeState().state.setProperty ("prefShowGuideLine", true, nullptr);
        harness->getValueTreeState().state.setProperty ("activeCurveName", "Studio Cans", nullptr);
        harness->getStateInformation (chunk);
    }

    ProcessorHarness harness;
    harness->getValueTreeState().state.setProperty ("staleProperty", 1, nullptr);
    restore (*harness, chunk);

    EXPECT_FLOAT_EQ (harness.get ("band5"), 4.5f);
    EXPECT_FLOAT_EQ (harness.get ("noiseColor"), 1.0f);
    const auto& state = harness->getValueTreeState().state;
    EXPECT_TRUE ((bool) state.getProperty ("prefShowGuideLine"));
    EXPECT_EQ (state.getProperty ("activeCurveName").toString(), "Studio Cans");
    EXPECT_FALSE (state.hasProperty ("staleProperty")); // properties become exactly the restored ones

    // The equaliser carries the restored gain at the next block.
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    harness.process (buffer);
    EXPECT_FLOAT_EQ (harness->getEqualiser().getBandGain (5), 4.5f);
}

TEST (HostState, GarbageChangesNothingButStillAppliesTheNoiseLevel)
{
    ProcessorHarness harness;
    harness.set ("band2", -3.0f);
    harness.set ("masterGain", 0.3f);
    EXPECT_FLOAT_EQ (harness->getNoiseGenerator().getLevel(), 0.75f); // not yet handed over

    const char garbage[] = "this is not a state chunk at all";
    harness->setStateInformation (garbage, (int) sizeof (garbage));
    harness->setStateInformation (nullptr, 0);

    juce::MemoryBlock truncated;
    harness->getStateInformation (truncated);
    truncated.setSize (truncated.getSize() / 2);
    restore (*harness, truncated);

    EXPECT_FLOAT_EQ (harness.get ("band2"), -3.0f);
    EXPECT_NEAR (harness.get ("masterGain"), 0.3f, 1.0e-6f);
    EXPECT_NEAR (harness->getNoiseGenerator().getLevel(), 0.3f, 1.0e-6f);
}

TEST (HostState, NonNumericStoredValuesBecomeDefaults)
{
    struct Case
    {
        const char* id;
        const char* stored;
        float expected;
    };

    const Case cases[] = {
        { "band3", "nan", 0.0f },
        { "band4", "inf", 0.0f },
        { "band5", "1e999", 0.0f },
        { "masterGain", "-nan", 0.75f },
        { "band6", "loud", 0.0f },
        { "band7", "4.5", 4.5f },
        { "band8", "25", 12.0f }, // finite values are clamped by the parameter range
    };

    ProcessorHarness harness;

    for (const auto& c : cases)
    {
        harness.set (c.id, juce::String (c.id) == "masterGain" ? 0.2f : -7.0f);
        const juce::String xml = juce::String ("<PARAMETERS><PARAM id=\"") + c.id + "\" value=\"" + c.stored + "\"/></PARAMETERS>";
        restore (*harness, chunkFromXml (xml));
        EXPECT_FLOAT_EQ (harness.get (c.id), c.expected) << c.id << " = " << c.stored;
    }

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    harness.process (buffer);
    EXPECT_TRUE (testutils::allFinite (buffer));
}

TEST (HostState, DeeplyNestedOrOversizedChunkIsRefusedWithoutReachingTheParser)
{
    // A project file from anywhere: 50,000 nested elements used to overflow the stack inside
    // the framework's recursive parser; a flat chunk of many megabytes is no state of ours.
    juce::String deep;
    deep << "<PARAMETERS>" << juce::String::repeatedString ("<a>", 50000) << juce::String::repeatedString ("</a>", 50000) << "</PARAMETERS>";
    const auto huge = "<PARAMETERS x=\"" + juce::String::repeatedString ("0", 4 * 1024 * 1024) + "\"/>";

    for (const auto& text : { deep, huge })
    {
        ProcessorHarness harness;
        harness.set ("band2", -3.0f);

        juce::MemoryBlock chunk;
        chunk.append ("VC2!", 4);
        const auto length = (juce::uint32) text.getNumBytesAsUTF8() + 1;
        chunk.append (&length, 4);
        chunk.append (text.toRawUTF8(), length);
        restore (*harness, chunk);

        EXPECT_FLOAT_EQ (harness.get ("band2"), -3.0f);
        EXPECT_EQ (harness->getValueTreeState().state.getNumChildren(), 28);
    }
}

// Chunks that once hung the host: a byte the UTF-8 repair turns into '?' right after a '<'
// made a processing instruction inside an element, on which the framework's parser looped
// forever. Every saved fuzz finding is restored here as a project file would be, with a
// watchdog, so a reader that loops again fails this test in seconds rather than at the suite's
// time limit, and a refused chunk still leaves a working processor.
TEST (HostState, EverySavedFuzzFindingRestoresPromptlyToFiniteParameters)
{
    const auto folder = juce::File (SONVEL_FUZZ_REGRESSIONS_DIR).getChildFile ("state_chunk");
    const auto inputs = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (inputs.size(), 8);

    ProcessorHarness harness;

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));

        const auto chunk = testutils::stateChunkFromFuzzInput (bytes.getData(), bytes.getSize());
        const auto name = input.getFileName();
        {
            const testutils::Watchdog watchdog ("restoring " + name, std::chrono::seconds (10));
            restore (*harness, chunk);
        }

        for (auto* parameter : harness->getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << name << ": " << parameter->getName (64);

        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        harness.process (buffer);
        EXPECT_TRUE (testutils::allFinite (buffer)) << name;
    }
}

TEST (HostState, TogglesHoldExactlyZeroOrOneAfterAnySetAndAnyRestore)
{
    ProcessorHarness harness;
    auto& p = *harness;

    struct Case
    {
        float sent, reads;
    };

    const Case cases[] = { { 0.34f, 0.0f }, { 0.7f, 1.0f }, { 0.5f, 1.0f }, { 0.4999f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } };

    for (const auto* id : { ParameterIds::fineTuneMode, ParameterIds::instructionsVisible })
    {
        for (const auto& c : cases)
        {
            auto& toggle = harness.parameter (id);
            toggle.setValueNotifyingHost (c.sent);
            EXPECT_EQ (toggle.getValue(), c.reads) << id << " sent " << c.sent;
            EXPECT_EQ (harness.get (id), c.reads) << id << " sent " << c.sent;
        }
    }

    // A host reads every value, saves, sends random values and restores: it must read back
    // exactly what it read before saving.
    harness.parameter (ParameterIds::fineTuneMode).setValueNotifyingHost (0.7f);
    harness.parameter (ParameterIds::instructionsVisible).setValueNotifyingHost (0.34f);
    std::vector<float> saved;

    for (auto* parameter : p.getParameters())
        saved.push_back (parameter->getValue());

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    juce::Random random (11);

    for (int round = 0; round < 8; ++round)
    {
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        restore (p, chunk);

        for (int i = 0; i < p.getParameters().size(); ++i)
            EXPECT_NEAR (p.getParameters()[i]->getValue(), saved[(size_t) i], 1.0e-6f) << "round " << round << ", parameter " << i;

        EXPECT_EQ (harness.parameter (ParameterIds::fineTuneMode).getValue(), 1.0f);
        EXPECT_EQ (harness.parameter (ParameterIds::instructionsVisible).getValue(), 0.0f);
    }

    // A chunk written by hand with an in-between value restores as a clean toggle too.
    restore (p, chunkFromXml ("<PARAMETERS><PARAM id=\"fineTuneMode\" value=\"0.34\"/><PARAM id=\"instructionsVisible\" value=\"0.7\"/></PARAMETERS>"));
    EXPECT_EQ (harness.parameter (ParameterIds::fineTuneMode).getValue(), 0.0f);
    EXPECT_EQ (harness.parameter (ParameterIds::instructionsVisible).getValue(), 1.0f);
}

TEST (HostState, NonNumericValueUnderAnyTagBecomesTheDefault)
{
    // Found by the state-chunk fuzzer: the framework finds a parameter's child by its "id"
    // whatever the child's tag, so only checking "PARAM" children let NaN into band 3.
    ProcessorHarness harness;
    harness.set ("band3", -7.0f);
    restore (*harness, chunkFromXml (R"(<PARAMETERS><PAM id="band3" value="nan"/></PARAMETERS>)"));

    EXPECT_TRUE (std::isfinite (harness->getParameters()[2]->getValue()));
    EXPECT_FLOAT_EQ (harness.get ("band3"), 0.0f);
}
