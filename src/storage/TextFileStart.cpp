/*
 * Loads a bounded number of leading bytes into memory and decodes them in one step, returning
 * empty text for an unopenable file.
 */
#include "storage/TextFileStart.h"

#include "engine/TextDecoding.h"

juce::String readTextFileStart (const juce::File& file, int maxBytes)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock start;
    in.readIntoMemoryBlock (start, (ssize_t) maxBytes);
    return decodeTextBytes (start.getData(), start.getSize());
}
