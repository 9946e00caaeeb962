#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace testutils
{
/** A fuzz input for the host's state chunk as the chunk handed to setStateInformation: input
    that starts like a chunk ("VC2!") as it is, anything else as the XML text of one (magic,
    length, text, a terminating zero), so that most inputs reach the state rather than stop at
    the chunk's header. */
inline juce::MemoryBlock stateChunkFromFuzzInput (const void* data, size_t size)
{
    juce::MemoryBlock chunk;

    if (size >= 4 && std::memcmp (data, "VC2!", 4) == 0)
    {
        chunk.append (data, size);
        return chunk;
    }

    chunk.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) size + 1);
    chunk.append (&length, 4);

    if (size > 0)
        chunk.append (data, size);

    chunk.append ("", 1);
    return chunk;
}
} // namespace testutils
