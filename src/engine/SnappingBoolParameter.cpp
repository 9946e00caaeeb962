/*
 * Converts between on/off text and the normalised value, which starts as exactly 0 or 1.
 */
#include "engine/SnappingBoolParameter.h"

SnappingBoolParameter::SnappingBoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool initialValue)
    : RangedAudioParameter (parameterID, parameterName)
    , defaultValue (initialValue ? 1.0f : 0.0f)
    , value (defaultValue)
{
    // An atomic that used a lock could stall the audio thread, so such a platform fails to
    // compile.
    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread reads this value");
}

juce::String SnappingBoolParameter::getText (float normalised, int) const
{
    return normalised >= 0.5f ? "On" : "Off";
}

float SnappingBoolParameter::getValueForText (const juce::String& text) const
{
    const auto word = text.trim().toLowerCase();

    if (word == "on" || word == "yes" || word == "true")
        return 1.0f;

    if (word == "off" || word == "no" || word == "false")
        return 0.0f;

    // Other text is read as a whole number: "2" gives 1, while "0.7" or an unknown word gives 0.
    return word.getIntValue() != 0 ? 1.0f : 0.0f;
}
