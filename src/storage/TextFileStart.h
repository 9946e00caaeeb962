#pragma once

#include <juce_core/juce_core.h>

/** The text of a file the program reads but did not necessarily write (a curve, a list file,
    an export), decoded like `juce::File::loadFileAsString` (UTF-8, or UTF-16 with a byte-order
    mark) but from no more than its first `maxBytes` bytes, so a huge file or a link to a
    device costs a bounded read. Empty when the file cannot be opened. */
juce::String readTextFileStart (const juce::File& file, int maxBytes);

/** The bound for the program's own small text files: a curve file is about 2 kB. */
constexpr int kTextFileReadLimit = 1024 * 1024;
