/*
 * Places the settings content in a dialog window and lets the content's Close button end the modal
 * state.
 */
#include "editor/dialogs/SettingsDialogWindow.h"

#include "editor/look/WindowIcon.h"

SettingsDialogWindow::SettingsDialogWindow (SettingsDialogComponent* content, juce::Component* centreAround)
    : SonvelDialogWindow ("Settings", drawWindowIcon (iconSize), content, centreAround, defaultWidth, defaultHeight)
{
    content->onClose = [this] { exitModalState (0); };
}

SettingsDialogComponent& SettingsDialogWindow::getContent()
{
    // The constructor takes only this content type, which the cast relies on.
    return *static_cast<SettingsDialogComponent*> (getContentComponent());
}
