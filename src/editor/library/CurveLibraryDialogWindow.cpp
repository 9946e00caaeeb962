#include "editor/library/CurveLibraryDialogWindow.h"

#include "editor/look/WindowIcon.h"

namespace
{
/** The window sizes itself to its content when it takes it, so the content starts out at
    the window's size rather than at nothing. */
CurveBrowserComponent* withInitialSize (CurveBrowserComponent* browser)
{
    browser->setSize (CurveLibraryDialogWindow::defaultWidth, CurveLibraryDialogWindow::defaultHeight);
    return browser;
}
} // namespace

CurveLibraryDialogWindow::CurveLibraryDialogWindow (CurveBrowserComponent* browser, juce::Component* centreAround)
    : SonvelDialogWindow ("Curve Library", {}, withInitialSize (browser), centreAround, defaultWidth, defaultHeight)
    , icon (drawWindowIcon (32))
{
    // Resizing by the frame only: a corner grip would sit over the "Open" button. The frame
    // takes a few pixels of its own, so the window is placed again at its intended size.
    setResizable (true, false);
    centreAroundComponent (centreAround, defaultWidth, defaultHeight);
    setIcon (icon);
}

CurveBrowserComponent& CurveLibraryDialogWindow::getBrowser()
{
    return *static_cast<CurveBrowserComponent*> (getContentComponent());
}

void CurveLibraryDialogWindow::visibilityChanged()
{
    SonvelDialogWindow::visibilityChanged();

    if (isVisible() && icon.isValid())
        setIcon (icon);
}

juce::Component& CurveLibraryDialogWindow::keyboardHome()
{
    return getBrowser().getListBox();
}

void CurveLibraryDialogWindow::focusGained (FocusChangeType cause)
{
    SonvelDialogWindow::focusGained (cause);
    getBrowser().getListBox().grabKeyboardFocus();
}

CurveLibraryDialogWindow* CurveLibraryDialogWindow::open (CurveBrowserComponent::Context context, juce::Component* centreAround)
{
    auto* browser = new CurveBrowserComponent (std::move (context));
    auto* window = new CurveLibraryDialogWindow (browser, centreAround);

    // The window owns the browser, so the browser never outlives this pointer.
    browser->onClose = [window] { window->exitModalState (0); };

    window->enterModalState (true, nullptr, true);

    // The list takes the keys at once: the arrow keys choose a curve, Return opens it. A window
    // manager that maps the window later has the window ask again (SonvelDialogWindow).
    browser->getListBox().grabKeyboardFocus();

    return window;
}
