#pragma once

#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Brings changes the host makes to the processor (band and fine-tune automation, undo in the
    host, a preset, a restored state) to the window on the message thread.

    Parameter listeners fire on whatever thread changes the value, the audio thread included,
    so they only raise a flag. A change made on the message thread is handed over by an
    asynchronous call, which gathers a whole restore into one delivery; one made on another
    thread is picked up by a short timer, since posting a message from the audio thread could
    lock or allocate. `onHostChange` then compares the processor with what the window holds,
    so the window's own writes come back as no change at all. */
class HostChangeFollower : private juce::AudioProcessorParameter::Listener,
                           private juce::ValueTree::Listener,
                           private juce::AsyncUpdater,
                           private juce::Timer
{
public:
    explicit HostChangeFollower (ZadaruzorOvovadidedAudioProcessor& processor);
    ~HostChangeFollower() override;

    /** Called on the message thread; `stateRestored` when the host replaced the whole state
        since the last call. */
    std::function<void (bool stateRestored)> onHostChange;

    /** Delivers a pending change now, before the window writes anything itself. */
    void deliverPendingChange();

    /** Asks for a delivery soon; the listeners call it, and so does the window when a change
        reached it by another way (the master gain through its slider attachment). Any thread. */
    void changeArrived();

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void valueTreeRedirected (juce::ValueTree&) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    ZadaruzorOvovadidedAudioProcessor& processor;
    juce::Array<juce::AudioProcessorParameter*> followed;
    std::atomic<bool> changePending { false };
    std::atomic<bool> restorePending { false };

    JUCE_DECLARE_NON_COPYABLE (HostChangeFollower)
};
