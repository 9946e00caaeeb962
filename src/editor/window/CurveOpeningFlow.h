#pragma once

#include "curve/CurveDocument.h"
#include "editor/commands/CurveCommands.h"
#include "editor/library/CurveLibraryDialogWindow.h"
#include "editor/window/WindowOverlays.h"
#include "storage/DataRoot.h"
#include "storage/PreferenceStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** How a window comes to a curve: at start-up the project's or the last curve reopened, or the
    chooser offered, once the window is on screen and the splash has gone; the settings file's
    problem told first; and the "Curve Library" window, from "Open Curve..." in the menus and
    the chooser. */
class CurveOpeningFlow
{
public:
    /** `showExport` opens the export window for a curve of the library's rows. */
    CurveOpeningFlow (juce::Component& window,
                      const DataRoot& dataRoot,
                      PreferenceStore& preferences,
                      const CurveDocument& document,
                      const WindowOverlays& overlays,
                      CurveCommands& commands,
                      std::function<void (const juce::String& curveName, const EarGains& curve)> showExport);

    /** Reopens the project's or the last curve, or offers the start-up chooser. A host may
        build the window before it puts it on screen: a dialog opened then would have no
        window to centre on and could land over another instance's window, so it waits (the
        window's tick looks again) until the window shows and the splash has gone. */
    void run();

    /** The window's tick: runs what waited for the window to show. */
    void tick();

    /** The splash went: runs what waited for it. */
    void splashEnded();

    bool isChooserPending() const noexcept { return chooserPending; }

    /** A problem with settings.xml or saving a preference, told once per window: once is
        enough, for a dialog that saves on every change. */
    void showPreferenceProblem (const juce::String& title, const juce::String& message);

    /** The library window, brought to the front if it is open already. */
    void openLibrary();

    /** The library window while it is open. */
    CurveLibraryDialogWindow* getLibraryWindow() const noexcept { return libraryWindow.getComponent(); }

    /** Its rows act on this window; left open on the desktop they would outlive it. */
    void closeLibrary() { delete libraryWindow.getComponent(); }

private:
    /** In a window of its own (a peer) or inside a host's window that has one; whether the
        window manager has it minimised does not matter here. */
    bool isOnScreen() const { return window.isVisible() && window.getPeer() != nullptr; }

    juce::Component& window;
    const DataRoot& dataRoot;
    PreferenceStore& preferences;
    const CurveDocument& document;
    const WindowOverlays& overlays;
    CurveCommands& commands;
    std::function<void (const juce::String&, const EarGains&)> showExport;

    bool chooserPending = false;
    bool preferenceProblemShown = false;

    // The framework owns the library window and deletes it when it is dismissed; this only
    // watches it, so that closing the plug-in window can take it along.
    juce::Component::SafePointer<CurveLibraryDialogWindow> libraryWindow;

    JUCE_DECLARE_NON_COPYABLE (CurveOpeningFlow)
};
