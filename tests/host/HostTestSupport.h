#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hosttest
{
inline juce::File pluginBundle()
{
    return juce::File (SONVEL_VST3_BUNDLE);
}

/** The plug-in's description as a host's scan finds it. */
inline std::unique_ptr<juce::PluginDescription> describePlugin (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, pluginBundle().getFullPathName());

    if (found.size() != 1)
        return nullptr;

    return std::make_unique<juce::PluginDescription> (*found[0]);
}

inline std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format, double rate = 44100.0, int block = 512)
{
    auto description = describePlugin (format);

    if (description == nullptr)
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, rate, block, error);

    if (instance != nullptr)
    {
        instance->setPlayConfigDetails (2, 2, rate, block);
        instance->prepareToPlay (rate, block);
    }

    return instance;
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** RMS of channel 0 for a sine at the frequency, after the filters settle. */
inline double processSineRms (juce::AudioPluginInstance& instance, double frequency, float amplitude, double rate = 44100.0, int block = 512)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int counted = 0;
    juce::int64 index = 0;

    for (int b = 0; b < 80; ++b)
    {
        for (int i = 0; i < block; ++i, ++index)
        {
            const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) index / rate);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }

        instance.processBlock (buffer, midi);

        if (b >= 40)
        {
            for (int i = 0; i < block; ++i)
                sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);

            counted += block;
        }
    }

    return std::sqrt (sum / counted);
}

int runChildMode (const juce::String& mode, const juce::String& argument);
} // namespace hosttest
