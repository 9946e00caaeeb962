#pragma once

#include "curve/EarGains.h"
#include "engine/BandLayout.h"

#include <juce_core/juce_core.h>

#include <optional>

class ZadaruzorOvovadidedAudioProcessor;

/** The window's reads and writes of the processor's parameters and project state: what the
    host stores and automates, as opposed to what the window shows. */
namespace ProcessorParameters
{
/** The band values the equaliser applies, limited to the band range: a missing parameter
    keeps `fallback`'s value, a value that is not finite reads 0 dB. */
BandGains readBands (ZadaruzorOvovadidedAudioProcessor& processor, const BandGains& fallback);

/** The band values as the project stored them, 0 dB where a parameter is missing. */
BandGains readStoredBands (ZadaruzorOvovadidedAudioProcessor& processor);

/** Whether the fine-tune switch parameter is on; nothing when there is no such parameter. */
std::optional<bool> readFineTuneMode (ZadaruzorOvovadidedAudioProcessor& processor);

/** Writes a band parameter, as one host gesture of its own when `asGesture`. */
void writeBand (ZadaruzorOvovadidedAudioProcessor& processor, int band, float gainDb, bool asGesture);

/** Each ear's offsets from the band parameters, as the equaliser applies them. */
EarGains::Offsets readEarOffsets (const ZadaruzorOvovadidedAudioProcessor& processor);
void writeEarOffsets (ZadaruzorOvovadidedAudioProcessor& processor, const EarGains::Offsets& offsets);

/** Sets any parameter as one host gesture. */
void setWithGesture (ZadaruzorOvovadidedAudioProcessor& processor, const juce::String& parameterId, float value);

/** Names the open curve in the project, or removes the name when `name` is empty. */
void storeOpenCurve (ZadaruzorOvovadidedAudioProcessor& processor, const juce::String& name, const juce::String& fileName);
} // namespace ProcessorParameters
