#include "engine/HostStateChunk.h"

#include "engine/BoundedXml.h"
#include "engine/NumberParsing.h"
#include "engine/ParameterIds.h"

namespace
{
/** A value tree has no text, and the framework asserts on text handed to it; a state of ours
    never holds any. The depth is bounded by the reader. */
void removeTextElements (juce::XmlElement& xml)
{
    xml.deleteAllTextElements();

    for (auto* child : xml.getChildIterator())
        removeTextElements (*child);
}
} // namespace

void HostStateChunk::write (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::optional<juce::ValueTree> HostStateChunk::read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& tree)
{
    if (data == nullptr || sizeInBytes <= 0)
        return std::nullopt;

    // A project can come from anywhere: its XML is read by the bounded reader, never by the
    // framework's parser.
    auto xml = boundedXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return std::nullopt;

    sanitise (*xml, tree);
    return juce::ValueTree::fromXml (*xml);
}

void HostStateChunk::sanitise (juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& tree)
{
    // A stored value that is not a finite number would reach the parameters as NaN or as a
    // range limit; such a value counts as the parameter's default. Every child is checked,
    // not only "PARAM" ones: the framework finds a parameter's child by its "id" whatever the
    // child's tag, so <X id="band3" value="nan"/> would otherwise set the band to NaN.
    removeTextElements (xml);

    for (auto* child : xml.getChildIterator())
    {
        if (! child->hasAttribute ("value"))
            continue;

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter (child->getStringAttribute ("id")));

        if (parameter == nullptr)
            continue;

        const auto text = child->getStringAttribute ("value").trim();
        const double value = readDoubleValue (text);
        const bool numeric = text.isNotEmpty() && text.containsOnly ("0123456789+-.eE");

        if (! numeric || ! std::isfinite (value))
            child->setAttribute ("value", (double) parameter->convertFrom0to1 (parameter->getDefaultValue()));
        else
            child->setAttribute ("value", value); // the framework parses it again, in its own way
    }
}

float HostStateChunk::validEarOffset (float offset) noexcept
{
    const float range = 2.0f * ParameterIds::kBandGainLimitDb;
    return std::isfinite (offset) ? juce::jlimit (-range, range, offset) : 0.0f;
}

juce::String HostStateChunk::formatEarOffsets (const BandGains& offsets)
{
    juce::StringArray items;

    for (auto offset : offsets)
        items.add (juce::String (offset, 3));

    return items.joinIntoString (",");
}

std::optional<BandGains> HostStateChunk::parseEarOffsets (const juce::String& text)
{
    BandGains offsets {};
    juce::StringArray items;
    items.addTokens (text, ",", {});

    if (items.size() != kNumBands)
        return std::nullopt;

    for (int i = 0; i < kNumBands; ++i)
    {
        const auto item = items[i].trim();
        const double value = readDoubleValue (item);

        if (item.isEmpty() || ! item.containsOnly ("0123456789+-.eE") || ! std::isfinite (value))
            return std::nullopt;

        offsets[(size_t) i] = validEarOffset ((float) value);
    }

    return offsets;
}
