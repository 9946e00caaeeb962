#include "editor/dialogs/WindowModality.h"

#include <algorithm>
#include <vector>

namespace
{
struct OwnedDialog
{
    juce::Component* dialog;
    juce::Component::SafePointer<juce::Component> window;

    /** What had the keyboard in that window when the dialog opened. */
    juce::Component::SafePointer<juce::Component> focusBefore;
};

std::vector<OwnedDialog>& ownedDialogs()
{
    static std::vector<OwnedDialog> dialogs;
    return dialogs;
}

const OwnedDialog* findDialog (const juce::Component* dialog)
{
    for (const auto& owned : ownedDialogs())
        if (owned.dialog == dialog)
            return &owned;

    return nullptr;
}

/** The plug-in window a top-level component belongs to: itself, or for one of the product's
    dialogs, the window that opened it. */
juce::Component* plugInWindowOf (juce::Component* topLevel)
{
    if (const auto* owned = findDialog (topLevel))
        return owned->window.getComponent();

    return topLevel;
}

/** The newest dialog still modal that belongs to `window`, if any. */
juce::Component* newestDialogOf (const juce::Component* window)
{
    if (window == nullptr)
        return nullptr;

    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* candidate = modal.getModalComponent (i))
            if (const auto* owned = findDialog (candidate))
                if (owned->window.getComponent() == window)
                    return candidate;

    return nullptr;
}
} // namespace

void WindowModality::attach (juce::Component& dialog, juce::Component* owner)
{
    detach (dialog);

    auto* window = owner != nullptr ? plugInWindowOf (owner->getTopLevelComponent()) : nullptr;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto focusInWindow = window != nullptr && focused != nullptr && (focused == window || window->isParentOf (focused));
    ownedDialogs().push_back ({ &dialog, window, focusInWindow ? focused : nullptr });
}

juce::Component* WindowModality::windowOf (const juce::Component& dialog)
{
    const auto* owned = findDialog (&dialog);
    return owned != nullptr ? owned->window.getComponent() : nullptr;
}

void WindowModality::detach (juce::Component& dialog)
{
    auto& dialogs = ownedDialogs();
    const auto found = std::find_if (dialogs.begin(), dialogs.end(), [&dialog] (const OwnedDialog& owned) { return owned.dialog == &dialog; });

    if (found == dialogs.end())
        return;

    const auto closed = *found;
    dialogs.erase (found);

    // The keyboard goes back to the plug-in window that opened the dialog (to what had it
    // there), or to that window's dialog still open under it: otherwise the window manager
    // keeps it, and shortcuts such as Ctrl+Z do nothing until the window is clicked. Later,
    // because the dialog is still on screen while it is being destroyed.
    if (closed.window == nullptr)
        return;

    juce::MessageManager::callAsync ([window = closed.window, focusBefore = closed.focusBefore] {
        if (window == nullptr || ! window->isShowing())
            return;

        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused != nullptr && focused->isShowing())
            return; // another dialog, or the user, has the keyboard already

        if (auto* dialogUnder = newestDialogOf (window.getComponent()))
        {
            dialogUnder->toFront (true);
            dialogUnder->grabKeyboardFocus();
            return;
        }

        auto* target = focusBefore != nullptr && focusBefore->isShowing() ? focusBefore.getComponent() : window.getComponent();
        target->grabKeyboardFocus();
    });
}

void WindowModality::placeInFront (juce::Component& dialog)
{
    // A host may create the plug-in window before it gives it a place on screen; a window not
    // on screen yet has no position to centre on, and the dialog goes to the display's middle.
    const auto* owned = findDialog (&dialog);
    auto* window = owned != nullptr ? owned->window.getComponent() : nullptr;
    const auto width = dialog.getWidth();
    const auto height = dialog.getHeight();

    // A dialog drawn at the host's scale has its bounds in scaled units.
    const auto scale = dialog.getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto onScreen = window != nullptr && window->isShowing() && ! window->getScreenBounds().isEmpty();
    const auto* display = onScreen ? displays.getDisplayForRect (window->getScreenBounds()) : displays.getPrimaryDisplay();

    if (display != nullptr)
    {
        const auto centre = onScreen ? window->getScreenBounds().getCentre() : display->userArea.getCentre();
        const auto area = (display->userArea.toFloat() / scale).toNearestInt();
        const auto bounds = juce::Rectangle<int> (width, height).withCentre ((centre.toFloat() / scale).toInt());
        dialog.setBounds (bounds.constrainedWithin (area));
    }

    // Without a way to tie a window to the host's own, staying above ordinary windows is what
    // keeps a modal dialog from opening hidden behind it.
    dialog.setAlwaysOnTop (true);
}

bool WindowModality::mayReceiveInput (const juce::Component& target)
{
    auto* topLevel = target.getTopLevelComponent();
    auto* newest = newestDialogOf (plugInWindowOf (topLevel));

    return newest == nullptr || newest == topLevel;
}

void WindowModality::raiseDialogOfClickedWindow()
{
    if (auto* clicked = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse())
    {
        if (auto* newest = newestDialogOf (plugInWindowOf (clicked->getTopLevelComponent())))
        {
            newest->toFront (true);
            return;
        }
    }

    juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
}
