#pragma once

#include <juce_core/juce_core.h>

/** The file-name stem for a curve name, used for library curve files and export files alike.

    Surrounding white space is trimmed and an empty name becomes "Curve"; letters and digits
    of any script, spaces, "-", "." and "_" are kept and every other character becomes "_",
    so the stem never holds a path separator. Letters are recognised by the same Unicode
    rules whatever locale the host process has set, so one name always maps to one file. */
juce::String sanitizeCurveFileName (const juce::String& name);

/** The longest curve name kept from a file: file systems hold names of up to 255
    characters, and the longest file a curve name makes is "<name> (999).autosave". */
constexpr int kMaxCurveNameLength = 255 - 15;
