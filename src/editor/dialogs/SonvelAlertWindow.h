#pragma once

#include "editor/look/SonvelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Every message box and question the product shows: an alert window in the window's own
    look (palette, fonts, a small icon beside the title, framed text fields, the button that
    Return presses outlined in the accent colour), centred over the plug-in window.

    It carries its own look and feel because it lives on the desktop and may outlive the
    plug-in window that opened it. */
class SonvelAlertWindow : public juce::AlertWindow
{
public:
    /** `over` is the window to centre on (the middle of the screen when null). */
    SonvelAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon, juce::Component* over);
    ~SonvelAlertWindow() override;

    /** A message with one "OK" button, which Return and Escape both press. The box deletes
        itself when answered. */
    static void showMessage (juce::Component* over, juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    /** A question with a confirming button (Return) and "Cancel" (Escape). `onAnswer` gets
        true for the confirmation; it runs only if answered, and the box deletes itself. */
    static void showQuestion (juce::Component* over,
                              juce::MessageBoxIconType icon,
                              const juce::String& title,
                              const juce::String& message,
                              const juce::String& confirmText,
                              std::function<void (bool)> onAnswer);

private:
    SonvelLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvelAlertWindow)
};
