/*
 * Builds the complete parameter list for a value tree state. The order of the add calls sets the
 * host index: the four fixed parameters come first, so band i sits at index 4 + i. Inserting or
 * moving an entry would shift the indices of those after it.
 */
#include "engine/ParameterLayout.h"

#include "engine/ParameterIds.h"
#include "engine/SnappingBoolParameter.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Linear (skew 1) over 0 to 1, so the default 0.75 is also its normalised value.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { masterGain, 0 },
                                                             "Master Gain",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f),
                                                             kMasterGainDefault));
    layout.add (std::make_unique<SnappingBoolParameter> (juce::ParameterID { fineTuneMode, 0 },
                                                         "Fine-Tune With Music",
                                                         false));
    layout.add (std::make_unique<SnappingBoolParameter> (juce::ParameterID { instructionsVisible, 0 },
                                                         "Instructions Visible",
                                                         true));
    // The value is an index into this list, with Pink at 0 as in NoisePower::bandMeanSquare;
    // reordering the names would change what stored values mean.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { noiseColor, 0 },
                                                              "Noise Color",
                                                              juce::StringArray { "Pink", "White" },
                                                              0));

    // Steps of 0.1 dB; the 0 dB default lies mid-range, at normalised (0 + 12) / 24 = 0.5.
    for (int i = 0; i < kNumBands; ++i)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { band (i), 0 },
                                                                 bandName (i),
                                                                 juce::NormalisableRange<float> (-kBandGainLimitDb, kBandGainLimitDb, 0.1f, 1.0f),
                                                                 0.0f));

    return layout;
}
