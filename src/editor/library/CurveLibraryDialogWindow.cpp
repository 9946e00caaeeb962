#include "editor/library/CurveLibraryDialogWindow.h"

#include "editor/dialogs/WindowModality.h"
#include "editor/look/WindowIcon.h"

#include <iterator>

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

void CurveLibraryDialogWindow::timerCallback()
{
    // The window's own timer rather than free-standing delayed calls: it stops with the window,
    // so nothing is left pending when the window goes before the last delay.
    ++refocusAttempt;

    if (refocusAttempt < (int) std::size (refocusDelaysMs))
        startTimer (refocusDelaysMs[refocusAttempt] - refocusDelaysMs[refocusAttempt - 1]);
    else
        stopTimer();

    if (! isShowing() || ! isCurrentlyModal (false))
        return;

    // A dialog the library opened (EQ Export, a question) has the keys now, and stays in front.
    if (! WindowModality::mayReceiveInput (*this))
        return;

    // A press in progress belongs to the user: taking the focus under it would make the
    // button it landed on forget the press, and its click would be lost.
    if (juce::Desktop::getInstance().getNumDraggingMouseSources() > 0)
        return;

    auto& list = getBrowser().getListBox();

    if (! list.hasKeyboardFocus (true))
    {
        toFront (true);
        list.grabKeyboardFocus();
    }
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

    window->startTimer (refocusDelaysMs[0]);

    return window;
}
