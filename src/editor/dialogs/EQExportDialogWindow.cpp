/*
 * Frames an export component in a dialog window and lets the component's Close button end the
 * modal state.
 */
#include "editor/dialogs/EQExportDialogWindow.h"

#include "editor/look/WindowIcon.h"

EQExportDialogWindow::EQExportDialogWindow (EQExportDialogComponent* content, juce::Component* centreAround)
    : SonvelDialogWindow (content->isViewer() ? "EQ Export Viewer" : "EQ Export",
                          exportWindowIcon(),
                          content,
                          centreAround,
                          defaultWidth,
                          defaultHeight)
{
    content->onClose = [this] { exitModalState (0); };
}

EQExportDialogComponent& EQExportDialogWindow::getContent()
{
    // The cast holds because the constructor accepts no other content type.
    return *static_cast<EQExportDialogComponent*> (getContentComponent());
}
