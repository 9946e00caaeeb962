#pragma once

#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include <gtest/gtest.h>

namespace testutils
{
/** A prepared processor as a host would hold it, with helpers to set parameters by ID in
    their own units and to run blocks. Only one instance per process can hold the
    single-instance claim, so tests use one harness at a time. */
struct ProcessorHarness
{
    std::unique_ptr<ZadaruzorOvovadidedAudioProcessor> processor = std::make_unique<ZadaruzorOvovadidedAudioProcessor>();
    juce::MidiBuffer midi;

    explicit ProcessorHarness (double sampleRate = 44100.0, int blockSize = 512)
    {
        processor->prepareToPlay (sampleRate, blockSize);
    }

    ZadaruzorOvovadidedAudioProcessor& operator*() { return *processor; }
    ZadaruzorOvovadidedAudioProcessor* operator->() { return processor.get(); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float get (const juce::String& id)
    {
        return processor->getValueTreeState().getRawParameterValue (id)->load();
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        processor->processBlock (buffer, midi);
    }
};
} // namespace testutils
