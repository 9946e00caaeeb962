#pragma once

#include "editor/dialogs/EQExportDialogComponent.h"
#include "editor/dialogs/SonvelDialogWindow.h"

/** The export window: "EQ Export" around an export, "EQ Export Viewer" around a saved file,
    860 x 720 over the plug-in window. Its Close button, its title-bar close button and
    Escape all end its modal state with result 0. */
class EQExportDialogWindow : public SonvelDialogWindow
{
public:
    /** Takes ownership of `content`. */
    EQExportDialogWindow (EQExportDialogComponent* content, juce::Component* centreAround);

    EQExportDialogComponent& getContent();

    static constexpr int defaultWidth = 860;
    static constexpr int defaultHeight = 720;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQExportDialogWindow)
};
