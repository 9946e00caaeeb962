/*
 * Hosts the settings content in a dialog that the content itself closes through onClose, ending
 * the modal state with 0.
 */
#include "editor/SettingsDialogWindow.h"

#include "editor/WindowIcon.h"

SettingsDialogWindow::SettingsDialogWindow (SettingsDialogComponent* content, juce::Component* centreAround)
    : SonvelDialogWindow ("Settings", drawWindowIcon (iconSize), content, centreAround, defaultWidth, defaultHeight)
{
    content->onClose = [this] { exitModalState (0); };
}

SettingsDialogComponent& SettingsDialogWindow::getContent()
{
    // The cast relies on the constructor's content still being the window's content component.
    return *static_cast<SettingsDialogComponent*> (getContentComponent());
}
