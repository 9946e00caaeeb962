#pragma once

#include <juce_core/juce_core.h>

/** The file-name stem for a curve name, used for library curve files and export files alike.

    Surrounding white space is trimmed and an empty name becomes "Curve"; letters and digits
    of any script, spaces, "-", "." and "_" are kept and every other character becomes "_",
    so the stem never holds a path separator. Letters are recognised by the same Unicode
    rules whatever locale the host process has set, so one name always maps to one file.

    A stem longer than `kMaxCurveFileStemBytes` in UTF-8 is cut (at a whole character) so that
    every file a curve needs can exist; a long name read from a file therefore still has a
    file it can be saved to. */
juce::String sanitizeCurveFileName (const juce::String& name);

/** The longest curve name kept from a file: file systems hold names of up to 255
    characters, and the longest file a curve name makes is "<name> (999).autosave". */
constexpr int kMaxCurveNameLength = 255 - 15;

/** The longest stem, in UTF-8 bytes, that leaves room for the longest name a curve's files
    add to it (" (999).autosave" in the library, " - Parametric.txt" among the exports) within
    the 255 bytes most file systems allow for a file name. */
constexpr int kMaxCurveFileStemBytes = 255 - 17;

/** Whether the name the user typed maps to a file stem without being cut. */
bool curveNameFitsFileNames (const juce::String& name);

/** `stem` cut at a whole character so that it takes at most `maxBytes` bytes in UTF-8. */
juce::String fitToUtf8Bytes (const juce::String& stem, int maxBytes);
