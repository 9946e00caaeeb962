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
    // manager maps a new window some time after it is shown, and a focus asked for before
    // that is lost; so the window asks to be activated again once it is on screen, until the
    // list has the keys.
    browser->getListBox().grabKeyboardFocus();

    for (const int delay : { 60, 200, 500 })
    {
        juce::Timer::callAfterDelay (delay, [safe = juce::Component::SafePointer<CurveLibraryDialogWindow> (window)] {
            if (safe == nullptr || ! safe->isShowing() || ! safe->isCurrentlyModal (false))
                return;

            auto& list = safe->getBrowser().getListBox();

            if (! list.hasKeyboardFocus (true))
            {
                safe->toFront (true);
                list.grabKeyboardFocus();
            }
        });
    }

    return window;
}
