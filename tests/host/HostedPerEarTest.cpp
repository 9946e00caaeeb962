// A per-ear curve through the built VST3 and LV2, as a host restores it from a project: each
// output channel carries its own ear at every band centre, at the common rates.
#include "HostTestSupport.h"
#include "engine/CurveCases.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

namespace
{
juce::String offsetList (const BandGains& ear, const BandGains& shared)
{
    juce::StringArray items;

    for (size_t i = 0; i < ear.size(); ++i)
        items.add (juce::String (ear[i] - shared[i], 3));

    return items.joinIntoString (",");
}

/** The plug-in's own chunk with the per-ear curve written into it: the band parameters hold
    the shared values, the two properties each ear's difference from them. */
juce::MemoryBlock withPerEarCurve (const juce::MemoryBlock& pluginChunk, const testutils::EarCurves& c)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (pluginChunk.getData(), (int) pluginChunk.getSize());

    if (xml == nullptr)
        return {};

    xml->setAttribute ("leftEarOffsets", offsetList (c.left, c.shared));
    xml->setAttribute ("rightEarOffsets", offsetList (c.right, c.shared));

    for (auto* param : xml->getChildIterator())
        for (int band = 0; band < kNumBands; ++band)
            if (param->getStringAttribute ("id") == "band" + juce::String (band))
                param->setAttribute ("value", (double) c.shared[(size_t) band]);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    return chunk;
}

/** Whether `text` is the plug-in's chunk in the framework's base64 form. */
std::optional<juce::MemoryBlock> pluginChunkFrom (const juce::String& text)
{
    juce::MemoryBlock chunk;

    if (! chunk.fromBase64Encoding (text))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());

    if (xml == nullptr || ! xml->hasTagName ("PARAMETERS"))
        return std::nullopt;

    return chunk;
}

/** The host's saved state with the plug-in's chunk inside it passed through `change`. The VST3
    host keeps the chunk base64-encoded in its "IComponent" element, the LV2 host as a quoted
    base64 string in the Turtle of its state. */
template <typename Change>
juce::MemoryBlock changePluginChunk (const juce::MemoryBlock& hostState, Change&& change)
{
    if (auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        auto* component = hostXml->getChildByName ("IComponent");

        if (component == nullptr)
            return {};

        const auto chunk = pluginChunkFrom (component->getAllSubText().trim());

        if (! chunk.has_value())
            return {};

        component->deleteAllTextElements();
        component->addTextElement (change (*chunk).toBase64Encoding());
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*hostXml, changed);
        return changed;
    }

    const auto turtle = hostState.toString();

    for (int open = turtle.indexOfChar ('"'); open >= 0;)
    {
        const int close = turtle.indexOfChar (open + 1, '"');

        if (close < 0)
            break;

        if (const auto chunk = pluginChunkFrom (turtle.substring (open + 1, close)))
        {
            const auto changed = turtle.substring (0, open + 1) + change (*chunk).toBase64Encoding() + turtle.substring (close);
            return juce::MemoryBlock (changed.toRawUTF8(), changed.getNumBytesAsUTF8());
        }

        open = turtle.indexOfChar (close + 1, '"');
    }

    return {};
}

std::vector<double> bandCentres()
{
    std::vector<double> centres;

    for (int band = 0; band < kNumBands; ++band)
        centres.push_back (exactBandCentreFrequency (band));

    return centres;
}

template <typename Format>
void expectEachChannelCarriesItsEar (Format& format, const char* formatName)
{
    const auto c = testutils::perEarCurves();

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto instance = hosttest::instantiate (format, rate, 512);
        ASSERT_NE (instance, nullptr) << formatName;

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        const auto project = changePluginChunk (saved, [&] (const juce::MemoryBlock& chunk) { return withPerEarCurve (chunk, c); });
        ASSERT_GT (project.getSize(), 0u) << formatName << ": no plug-in chunk found in the host's state";

        instance->setStateInformation (project.getData(), (int) project.getSize());
        hosttest::exchangeParameters (*instance);

        juce::MidiBuffer midi;

        for (int channel : { 0, 1 })
        {
            const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { instance->processBlock (buffer, midi); }, rate, bandCentres(), 2, 512, 0.6, 2.0, channel);
            const auto& ear = channel == 0 ? c.left : c.right;

            for (int band = 0; band < kNumBands; ++band)
            {
                if (exactBandCentreFrequency (band) < 0.45 * rate)
                {
                    EXPECT_NEAR (measured[(size_t) band], ear[(size_t) band], 0.1) << formatName << " at " << rate << " Hz, channel " << channel << ", band " << band;
                }
            }
        }

        // The host reads the shared values on the band parameters.
        auto* band16 = hosttest::findParameter (*instance, "Band 16");
        ASSERT_NE (band16, nullptr);
        EXPECT_NEAR (band16->getValue() * 24.0f - 12.0f, c.shared[16], 0.01f) << formatName << " at " << rate << " Hz";
    }
}
} // namespace

TEST (HostedPerEar, EachOutputChannelCarriesItsEarThroughTheVst3)
{
    juce::VST3PluginFormat format;
    expectEachChannelCarriesItsEar (format, "VST3");
}

TEST (HostedPerEar, EachOutputChannelCarriesItsEarThroughTheLv2)
{
    juce::LV2PluginFormat format;
    expectEachChannelCarriesItsEar (format, "LV2");
}
