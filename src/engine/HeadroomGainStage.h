#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The output gain of "Safe headroom": every channel lowered alike by the gain it is given,
    gliding to each new gain (even steps in dB over kGlideSeconds, the time the correction
    takes to glide to a new curve), so that neither switching it nor a curve change under it
    clicks.

    At rest at 0 dB the stage leaves the buffer untouched, so with the switch off the output
    is what the equaliser made, bit for bit.

    Audio thread only; never allocates. */
class HeadroomGainStage
{
public:
    static constexpr double kGlideSeconds = 0.02;

    /** Stands at `gainDb` at once, with no glide: after preparing there is nothing to glide
        from, and the equaliser applies its first curve at once too. */
    void prepare (double sampleRate, float gainDb) noexcept;

    /** The gain to glide to, in dB (not above 0; anything above or not finite counts as 0). */
    void setTargetDb (float gainDb) noexcept;

    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True when the gain is 0 dB and is going nowhere. */
    bool isAtUnity() const noexcept { return ! gain.isSmoothing() && gain.getCurrentValue() == 1.0f; }

    float getCurrentGain() const noexcept { return gain.getCurrentValue(); }
    float getTargetGain() const noexcept { return gain.getTargetValue(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gain { 1.0f };
};
