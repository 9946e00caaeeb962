#pragma once

#include "engine/BandLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The host's state chunk: the parameter tree as the framework's binary-wrapped XML, with the
    editor's properties (preferences, the open curve) and a per-ear curve's offsets on it.

    Writing is the framework's own format, unchanged since the first release, so projects
    saved by any version load in any other. Reading never trusts the bytes: the XML goes
    through the bounded reader, text elements are dropped and every parameter value that is
    not a finite number becomes that parameter's default. Message thread, or whatever thread
    the host saves and restores on; nothing here touches the audio thread. */
class HostStateChunk
{
public:
    /** The chunk for `state`, a copy of the parameter tree taken under the caller's lock. */
    static void write (const juce::ValueTree& state, juce::MemoryBlock& destData);

    /** The tree stored in a chunk, made safe for `tree`'s parameters, or nothing when the
        bytes are not a chunk of ours (empty, truncated, not XML, too deep or too large). */
    static std::optional<juce::ValueTree> read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& tree);

    /** One ear's offsets as the property stores them: 24 comma-separated numbers. */
    static juce::String formatEarOffsets (const BandGains& offsets);

    /** 24 comma-separated finite numbers, each limited as `validEarOffset` does, or nothing. */
    static std::optional<BandGains> parseEarOffsets (const juce::String& text);

    /** An ear's offsets are differences between band values on the parameters' 0.1 dB grid,
        so no sound offset is larger than the full range between the band limits; a value that
        is not finite is no offset. */
    static float validEarOffset (float offset) noexcept;

    /** Every parameter value in `xml` a finite number, and no text anywhere. */
    static void sanitise (juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& tree);
};
