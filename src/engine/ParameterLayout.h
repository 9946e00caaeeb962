#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor's 28 parameters in host index order: masterGain, fineTuneMode,
    instructionsVisible, noiseColor, then band0 .. band23. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
