#include "editor/window/AudioOutputCheck.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The app's window header needs the framework's audio headers above it.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

AudioOutputCheck AudioOutputCheck::forThisProcess()
{
    AudioOutputCheck check;
    check.findStandaloneDevices = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
    return check;
}

bool AudioOutputCheck::canBeHeard()
{
    // The holder owns the device manager for the app's whole life, longer than any window of
    // the plug-in, so the pointer stays good once found.
    if (devices == nullptr && findStandaloneDevices)
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            devices = &holder->deviceManager;

    // A host, or an app still making its window: nothing says the sound goes nowhere.
    if (devices == nullptr)
        return true;

    auto* device = devices->getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}
