#pragma once

#include "curve/CalibrationStats.h"
#include "engine/BandLayout.h"
#include "engine/ParameterIds.h"

#include <juce_core/juce_core.h>

/** One library curve as a listing shows it. A listing only looks at the file system; the
    name, gains and master gain come from the file the first time `loadCurveEntry` is
    called for the entry, so a large library lists without reading every file. */
struct CurveEntry
{
    juce::String name;       // the file's stem until loaded, then the file's name line
    juce::File file;         // the ".svcurve" file
    juce::File autosaveFile; // beside it, same stem, ".autosave"
    juce::Time modified;     // the file's modification time when listed
    BandGains gains {};
    float masterGain = ParameterIds::kMasterGainDefault;
    CalibrationStats statistics;
    bool loaded = false;
};

/** Reads the entry's name, gains and master gain from its file, once. Returns whether the
    entry is loaded; a file that has gone since the listing leaves it unloaded, as listed. */
bool loadCurveEntry (CurveEntry& entry);
