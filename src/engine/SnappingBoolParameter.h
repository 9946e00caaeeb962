#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** An on/off parameter whose value is exactly 0 or 1 whatever a host sends.

    juce::AudioParameterBool keeps the raw normalised value a host set (0.34 reads back as
    0.34) while the value tree and the saved state hold the snapped 0 or 1, so a host that
    compares what it set with what a restored state gives sees a difference. This one snaps in
    setValue, so every read, the state and a restore agree. It looks like AudioParameterBool to
    a host: two steps, boolean, "On" / "Off". */
class SnappingBoolParameter : public juce::RangedAudioParameter
{
public:
    SnappingBoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue);

    bool get() const noexcept { return value.load (std::memory_order_relaxed) >= 0.5f; }

    /** The value a normalised host value stands for: 1 from 0.5 up, else 0 (NaN counts as 0). */
    static float snap (float normalised) noexcept { return normalised >= 0.5f ? 1.0f : 0.0f; }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    void setValue (float newValue) override { value.store (snap (newValue), std::memory_order_relaxed); }
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    const float defaultValue;
    std::atomic<float> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnappingBoolParameter)
};
