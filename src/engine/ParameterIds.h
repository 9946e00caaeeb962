#pragma once

#include "engine/BandLayout.h"

#include <juce_core/juce_core.h>

/** Parameter IDs as hosts and saved projects know them. Never rename: projects store them. */
namespace ParameterIds
{
inline constexpr const char* masterGain = "masterGain";
inline constexpr const char* fineTuneMode = "fineTuneMode";
inline constexpr const char* instructionsVisible = "instructionsVisible";
inline constexpr const char* noiseColor = "noiseColor";

/** "band0" .. "band23". */
juce::String band (int index);

/** "Band 0" .. "Band 23": hosts show the 0-based index. */
juce::String bandName (int index);

constexpr int kNumParameters = 4 + kNumBands;
constexpr float kMasterGainDefault = 0.75f;
constexpr float kBandGainLimitDb = 12.0f;
} // namespace ParameterIds
