#pragma once

#include "engine/GuardedFileRead.h"

#include <juce_core/juce_core.h>

/** The text of a file the program reads but did not necessarily write (a curve, a list file,
    an export), decoded like `juce::File::loadFileAsString` (UTF-8, or UTF-16 with a byte-order
    mark) but from no more than its first `maxBytes` bytes, read through `readGuardedFile`, so
    a named pipe, a device or a huge file costs nothing. Empty when the file cannot be read. */
juce::String readTextFileStart (const juce::File& file, int maxBytes);

/** A whole text file of at most `maxBytes` bytes, or why it could not be read. */
struct TextFileRead
{
    FileReadResult read; // its `bytes` are released once decoded
    juce::String text;

    bool ok() const noexcept { return read.ok(); }
};

TextFileRead readTextFile (const juce::File& file, int maxBytes);

/** The bound for the program's own small text files: a curve file is about 2 kB. */
constexpr int kTextFileReadLimit = 1024 * 1024;
