#pragma once

#include "editor/look/SonvelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The window's file chooser: the framework's file browser in a box of its own, opened over
    the plug-in window it belongs to, in front and with the keyboard, and modal for that
    window only (WindowModality), as every other dialog of the window.

    juce::FileChooser shows its own box where no native chooser exists (most Linux machines)
    in the middle of the screen whatever parent it is given (JUCE 7.0.5 centres it on no
    component at launch), and a native chooser ties itself to the active top-level window,
    which a plug-in window inside a host is not.

    The owner keeps this object until the answer has come (or the window goes); deleting it
    closes the box without an answer. */
class FileChooserWindow
{
public:
    /** `browserFlags` are juce::FileBrowserComponent's (open or save, files or folders). */
    FileChooserWindow (juce::Component& over,
                       const juce::String& title,
                       const juce::File& startingFolder,
                       const juce::String& filePatterns,
                       int browserFlags);
    ~FileChooserWindow();

    /** Shows the box; `onChosen` gets the file chosen, or juce::File() when the user cancels.
        It runs once at most, and may delete this object. */
    void launch (std::function<void (const juce::File&)> onChosen);

    juce::FileBrowserComponent& getBrowser() noexcept { return browser; }
    juce::Component& getBox() noexcept;

private:
    class Box;

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    std::unique_ptr<Box> box;

    JUCE_DECLARE_NON_COPYABLE (FileChooserWindow)
};
