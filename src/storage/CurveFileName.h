#pragma once

#include <juce_core/juce_core.h>

/** The file-name stem for a curve name, used for library curve files and export files alike.

    Surrounding white space is trimmed and an empty name becomes "Curve"; letters and digits
    of any script, spaces, "-", "." and "_" are kept and every other character becomes "_",
    so the stem never holds a path separator. Letters are recognised by the same Unicode
    rules whatever locale the host process has set, so one name always maps to one file. */
juce::String sanitizeCurveFileName (const juce::String& name);
