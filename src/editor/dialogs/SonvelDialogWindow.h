#pragma once

#include "editor/dialogs/DialogRefocus.h"
#include "editor/look/SonvelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame the product's own dialog windows share: a free-floating, always-on-top window in
    the dark theme with the bar icon in its title bar, a corner resizer, and a close button
    (and Escape) that end its modal state with result 0, so whoever opened it deletes it in
    the modal callback.

    The window sits on the desktop rather than inside the plug-in window, so it cannot
    inherit the editor's look and feel; it carries its own. It asks again for the keys after
    it shows (DialogRefocus), as a window manager maps it late. */
class SonvelDialogWindow : public juce::DialogWindow
{
public:
    /** Takes ownership of `content` and places the window, `width` x `height` pixels, over
        the middle of the plug-in window `centreAround` is in (the middle of the screen when
        that is null or not on screen), as that window's dialog. */
    SonvelDialogWindow (const juce::String& title,
                        const juce::Image& icon,
                        juce::Component* content,
                        juce::Component* centreAround,
                        int width,
                        int height);

    ~SonvelDialogWindow() override;

    void closeButtonPressed() override;

    /** The framework's default only hides the window, which would leave an invisible modal
        window blocking the plug-in window for good. */
    bool escapeKeyPressed() override;

    /** Modal only for the plug-in window that opened it (see WindowModality). */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void inputAttemptWhenModal() override;
    void visibilityChanged() override;

protected:
    /** What takes the keys when the window asks for them again: the window itself, or a
        part of it where the keys work. */
    virtual juce::Component& keyboardHome() { return *this; }

private:
    SonvelLookAndFeel lookAndFeel;
    DialogRefocus refocus { *this, [this]() -> juce::Component& { return keyboardHome(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvelDialogWindow)
};
