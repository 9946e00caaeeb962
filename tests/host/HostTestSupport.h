#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace hosttest
{
inline juce::File pluginBundle()
{
    return juce::File (SONVEL_VST3_BUNDLE);
}

/** The LV2 plug-in's URI, and the build tree's folder that holds its bundle (Sonvel.lv2). */
constexpr auto kLv2Uri = "urn:nimbrel:sonvel";

inline juce::File lv2BundleFolder()
{
    return juce::File (SONVEL_LV2_FOLDER);
}

/** The plug-in's description as a host's scan finds it. */
inline std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrIdentifier);

    if (found.size() != 1)
        return nullptr;

    return std::make_unique<juce::PluginDescription> (*found[0]);
}

inline std::unique_ptr<juce::PluginDescription> describePlugin (juce::VST3PluginFormat& format)
{
    return describe (format, pluginBundle().getFullPathName());
}

/** The LV2 host reads the bundles in the built folder (once: reading a folder again reloads
    every plug-in in it). A user's installed copy would be in ~/.lv2, which JUCE's LV2 host
    always reads too; the suites run with HOME pointed at a folder of their own, so there is
    none there. */
inline std::unique_ptr<juce::PluginDescription> describePlugin (juce::LV2PluginFormat& format)
{
    if (auto found = describe (format, kLv2Uri))
        return found;

    format.searchPathsForPlugins (juce::FileSearchPath (lv2BundleFolder().getFullPathName()), false);
    return describe (format, kLv2Uri);
}

inline std::unique_ptr<juce::AudioPluginInstance> instantiateDescribed (juce::AudioPluginFormat& format,
                                                                        const juce::PluginDescription& description,
                                                                        double rate,
                                                                        int block)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, rate, block, error);

    if (instance != nullptr)
    {
        instance->setPlayConfigDetails (2, 2, rate, block);
        instance->prepareToPlay (rate, block);
    }

    return instance;
}

inline std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format, double rate = 44100.0, int block = 512)
{
    auto description = describePlugin (format);
    return description != nullptr ? instantiateDescribed (format, *description, rate, block) : nullptr;
}

/** JUCE's LV2 host makes a new plug-in instance in every prepareToPlay (as hosts do when the
    sample rate changes) and frees the old one only after that. Under the single-instance rule,
    the new one is constructed while the old one holds the claim, so it stays silent for its
    whole life; preparing once more replaces it while no instance holds the claim, and that
    instance plays (unless another instance elsewhere holds it). */
inline std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::LV2PluginFormat& format, double rate = 44100.0, int block = 512)
{
    auto description = describePlugin (format);

    if (description == nullptr)
        return nullptr;

    auto instance = instantiateDescribed (format, *description, rate, block);

    if (instance != nullptr)
        instance->prepareToPlay (rate, block);

    return instance;
}

/** Runs one silent block, in which the host hands the plug-in the parameter changes made since
    the last one and reads back the values the plug-in reports (JUCE's LV2 host exchanges both
    only while processing). */
inline void exchangeParameters (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), instance.getBlockSize());
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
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

/** The plug-in reports no latency, and with a flat curve an impulse leaves at the sample it
    entered, on both channels (the first blocks after prepare are skipped: the first fades in). */
inline void expectNoLatencyAndAnImpulseOnTime (juce::AudioPluginInstance& instance)
{
    EXPECT_EQ (instance.getLatencySamples(), 0) << "after prepare";

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        buffer.setSample (0, 100, 0.5f);
        buffer.setSample (1, 300, -0.25f);
        instance.processBlock (buffer, midi);
    }

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_NEAR (buffer.getSample (0, i), i == 100 ? 0.5f : 0.0f, 1.0e-6f) << "sample " << i;
        ASSERT_NEAR (buffer.getSample (1, i), i == 300 ? -0.25f : 0.0f, 1.0e-6f) << "sample " << i;
    }

    // A plug-in's report reaches the host asynchronously (a VST3 restart request, an LV2
    // latency port written while running), so it is read again as a host would see it: after
    // some blocks and the message thread's turn.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (instance.getLatencySamples(), 0) << "after some blocks, as the host reads it";
}

int runChildMode (const juce::String& mode, const juce::String& argument);
} // namespace hosttest
