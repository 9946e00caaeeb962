/*
 * Turns the bytes of a guarded read into text, either a file's start or a whole file with its read
 * result.
 */
#include "storage/TextFileStart.h"

#include "engine/TextDecoding.h"

juce::String readTextFileStart (const juce::File& file, int maxBytes)
{
    // A negative limit becomes 0; cast directly, it would wrap to a huge size_t.
    const auto read = readGuardedFile (file, (size_t) juce::jmax (0, maxBytes), OverLimit::keepStart);

    if (! read.ok())
        return {};

    return decodeTextBytes (read.bytes.getData(), read.bytes.getSize());
}

TextFileRead readTextFile (const juce::File& file, int maxBytes)
{
    TextFileRead result;
    result.read = readGuardedFile (file, (size_t) juce::jmax (0, maxBytes));

    if (result.read.ok())
        result.text = decodeTextBytes (result.read.bytes.getData(), result.read.bytes.getSize());

    result.read.bytes.reset();
    return result;
}
