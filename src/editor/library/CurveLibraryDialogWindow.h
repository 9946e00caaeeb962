#pragma once

#include "editor/dialogs/SonvelDialogWindow.h"
#include "editor/library/CurveBrowserComponent.h"

/** The "Curve Library" window, 560 x 420 over the plug-in window, around a
    `CurveBrowserComponent`. It can be resized by its frame but has no corner grip, which
    would sit over the "Open" button. */
class CurveLibraryDialogWindow : public SonvelDialogWindow
{
public:
    /** Takes ownership of `browser`. */
    CurveLibraryDialogWindow (CurveBrowserComponent* browser, juce::Component* centreAround);

    CurveBrowserComponent& getBrowser();

    /** Opens a library window with a browser over `context`, modal over `centreAround`. The
        framework owns the window and deletes it when it is dismissed. */
    static CurveLibraryDialogWindow* open (CurveBrowserComponent::Context context, juce::Component* centreAround);

    /** Some window managers drop a window's icon when it is hidden; it is set again each time
        the window shows. */
    void visibilityChanged() override;

    /** The keyboard focus given to the window (by a window manager that activates it, or on
        opening) goes on to the list, where the arrow keys and Return work. */
    void focusGained (FocusChangeType cause) override;

    static constexpr int defaultWidth = 560;
    static constexpr int defaultHeight = 420;

protected:
    /** The list holds the keys whenever the window asks for them again after it opens. */
    juce::Component& keyboardHome() override;

private:
    juce::Image icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveLibraryDialogWindow)
};
