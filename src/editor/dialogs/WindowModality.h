#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Modal dialogs that block only the plug-in window they belong to.

    The framework keeps one modal stack for the whole process, so in a host running several
    instances the newest dialog of any instance would block every other instance's window and
    its dialogs, and a click on a blocked window would raise all of them. Here each plug-in
    window has a modal stack of its own: a window (with the dialogs it opened earlier) takes
    no input while a later dialog of its own is open, and every other window and dialog works
    as usual. The product's dialog windows and message boxes call in here from the framework's
    modal hooks.

    Message thread only. */
class WindowModality
{
public:
    /** Records `dialog` as belonging to the plug-in window that `owner` is in (a dialog opened
        from another of that window's dialogs belongs to the same plug-in window). */
    static void attach (juce::Component& dialog, juce::Component* owner);

    /** The plug-in window `dialog` was attached to, while it exists. */
    static juce::Component* windowOf (const juce::Component& dialog);

    /** Forgets `dialog`; its destructor calls this. */
    static void detach (juce::Component& dialog);

    /** Centres `dialog` over its plug-in window as that window stands on screen now (over the
        middle of the display when the window is not showing) and keeps it above ordinary
        windows, so it can never open behind the host. Call when the dialog becomes visible. */
    static void placeInFront (juce::Component& dialog);

    /** Whether `target` may take mouse and keyboard input while a dialog is modal: unless it
        is in a plug-in window whose newest open dialog is another window. */
    static bool mayReceiveInput (const juce::Component& target);

    /** After a click on a blocked window: brings that window's own open dialog to the front
        (the one under the mouse decides), or, failing that, every modal dialog. */
    static void raiseDialogOfClickedWindow();
};
