/*
 * Fills a listed entry from its curve file on demand, leaving statistics untouched.
 */
#include "storage/CurveEntry.h"

#include "storage/CurveFile.h"

bool loadCurveEntry (CurveEntry& entry)
{
    if (entry.loaded)
        return true;

    juce::String name;
    BandGains gains {};
    float masterGain = ParameterIds::kMasterGainDefault;

    // A failed read leaves `loaded` false, so the next call tries again.
    if (! readCurveValues (entry.file, name, gains, masterGain))
        return false;

    entry.name = name;
    entry.gains = gains;
    entry.masterGain = masterGain;
    entry.loaded = true;
    return true;
}
