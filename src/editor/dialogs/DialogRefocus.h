#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Has a dialog ask again for the keys after it shows.

    A window manager maps a new window some time after the program shows it, and the framework
    asks for the keys only while a window is mapped, so a dialog would open without them (the
    keys stayed with the window under it). For half a second after the dialog shows, it asks
    again to be in front with the keys, until it has them; not while a later dialog of its
    plug-in window is open (that one has them), nor while a mouse button is held.

    The dialog's own member, so it stops with the dialog. Message thread only. */
class DialogRefocus : private juce::Timer
{
public:
    /** `home` gives what takes the keys in `dialog`; without it, the dialog itself. */
    explicit DialogRefocus (juce::Component& dialog, std::function<juce::Component&()> home = nullptr);
    ~DialogRefocus() override;

    /** Call from the dialog's visibilityChanged(). */
    void dialogVisibilityChanged();

private:
    void timerCallback() override;

    /** When, after the dialog shows, it asks again. */
    static constexpr int delaysMs[] = { 60, 200, 500 };

    juce::Component& dialog;
    std::function<juce::Component&()> home;
    int attempt = 0;

    JUCE_DECLARE_NON_COPYABLE (DialogRefocus)
};
