#pragma once

#include "editor/dialogs/DialogRefocus.h"
#include "editor/look/SonvelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Every message box and question the product shows: an alert window in the window's own
    look (palette, fonts, a small icon beside the title, framed text fields, the button that
    Return presses outlined in the accent colour), centred over the plug-in window.

    It carries its own look and feel because it lives on the desktop apart from the plug-in
    window. A box that deletes itself (showMessage, showQuestion) goes with the plug-in window
    it belongs to, unanswered: what its answer would act on has gone. */
class SonvelAlertWindow : public juce::AlertWindow,
                          private juce::ComponentListener
{
public:
    /** `over` is in the plug-in window the box belongs to and is centred on (the middle of the
        screen when null or not on screen). */
    SonvelAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon, juce::Component* over);
    ~SonvelAlertWindow() override;

    /** A message with one "OK" button, which Return and Escape both press. The box deletes
        itself when answered. */
    static void showMessage (juce::Component* over, juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    /** Which button of a question Return presses. */
    enum class DefaultAnswer
    {
        confirm,
        cancel
    };

    /** A question with a confirming button and "Cancel" (Escape). Return presses the confirming
        button, or "Cancel" for a question whose confirmation cannot be taken back. `onAnswer`
        gets true for the confirmation; it runs only if answered, and the box deletes itself. */
    static void showQuestion (juce::Component* over,
                              juce::MessageBoxIconType icon,
                              const juce::String& title,
                              const juce::String& message,
                              const juce::String& confirmText,
                              std::function<void (bool)> onAnswer,
                              DefaultAnswer defaultAnswer = DefaultAnswer::confirm);

    /** Where the keyboard focus goes when the box opens: its first text field, with its text
        selected, so a name typed at once replaces the suggestion; without one, the button
        Return presses, so a focused button never answers Return with another choice. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Modal only for the plug-in window it belongs to (see WindowModality), placed over that
        window as it appears, and asking again for the keys after it shows (DialogRefocus). */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void inputAttemptWhenModal() override;
    void visibilityChanged() override;

    /** Draws the whole box again wherever it lands. A window manager may place or move a new
        box after the framework's first paint; without this, only the parts that repaint on
        their own (a text field's caret) reached the screen, over stale pixels, until the
        pointer moved. */
    void moved() override;

private:
    /** Deletes the box with its plug-in window. */
    void goWithItsWindow();
    void componentBeingDeleted (juce::Component& window) override;

    SonvelLookAndFeel lookAndFeel;
    juce::Component::SafePointer<juce::Component> watchedWindow;
    DialogRefocus refocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvelAlertWindow)
};
