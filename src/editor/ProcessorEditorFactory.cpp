#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Defined beside the editor so that the engine never includes an editor header.
juce::AudioProcessorEditor* ZadaruzorOvovadidedAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
