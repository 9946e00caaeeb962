#pragma once

#include "editor/dialogs/SettingsDialogComponent.h"
#include "editor/dialogs/SonvelDialogWindow.h"

/** The Settings window, 860 x 760 over the plug-in window. "Close", the title-bar close
    button and Escape all end its modal state with result 0. */
class SettingsDialogWindow : public SonvelDialogWindow
{
public:
    /** Takes ownership of `content`. */
    SettingsDialogWindow (SettingsDialogComponent* content, juce::Component* centreAround);

    SettingsDialogComponent& getContent();

    static constexpr int defaultWidth = 860;
    static constexpr int defaultHeight = 760;
    static constexpr int iconSize = 32;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsDialogWindow)
};
