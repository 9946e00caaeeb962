#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"

// Defined beside the editor so that the engine never includes an editor header.
juce::AudioProcessorEditor* ZadaruzorOvovadidedAudioProcessor::createEditor()
{
    return new ZadaruzorOvovadidedAudioProcessorEditor (*this);
}
