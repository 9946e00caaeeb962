#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Whether the sound the window starts can reach the listener. Inside a host the plug-in always
    plays into the host's output; the Standalone app plays through a device of its own, and on
    a machine without one (or with none chosen) everything it plays goes nowhere.

    The check only reads the device manager's state, so the window may ask on every tick: the
    user can open or close a device in the app's Audio/MIDI Settings at any time. */
class AudioOutputCheck
{
public:
    /** Checks the given device manager, as the Standalone app's; nullptr checks nothing, as
        in a host. */
    explicit AudioOutputCheck (juce::AudioDeviceManager* standaloneDevices) noexcept
        : devices (standaloneDevices)
    {
    }

    /** For the process this runs in: the Standalone app's device manager when this is the
        Standalone app (found when first asked, since the app makes its window, and so the
        plug-in's, before it has finished making itself), else nothing to check. */
    static AudioOutputCheck forThisProcess();

    /** A host, or an open device with at least one output channel switched on. */
    bool canBeHeard();

    /** The window's banner while nothing can be heard: one line, with the way out. */
    static constexpr const char* noticeText = "No audio output device is open, so nothing plays: choose one under Options > Audio/MIDI Settings... "
                                              "at the top left.";

private:
    AudioOutputCheck() = default;

    juce::AudioDeviceManager* devices = nullptr;
    bool findStandaloneDevices = false;
};
