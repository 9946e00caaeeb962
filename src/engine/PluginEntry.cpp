#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

// The plug-in wrappers call this once per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZadaruzorOvovadidedAudioProcessor();
}
