#pragma once

#include "editor/dialogs/EQExportDialogWindow.h"
#include "editor/dialogs/SettingsDialogWindow.h"

#include <memory>

class ZadaruzorOvovadidedAudioProcessorEditor;

/** The export window and the Settings window of one plug-in window, each in a slot that holds
    at most one. A request to open a window whose slot is taken is ignored, so a double click
    or a second menu pick never stacks a second window.

    Both windows are modal and asynchronous: when one is dismissed, its callback empties the
    slot and deletes it, but only while the plug-in window still exists. The plug-in window
    owns this object, so closing it deletes whatever window is still open. */
class EditorWindowSlots
{
public:
    explicit EditorWindowSlots (ZadaruzorOvovadidedAudioProcessorEditor& editor);
    ~EditorWindowSlots();

    /** The export window for the open curve as it is on the sliders, saved or not; nothing
        when no curve is open. */
    void showEQExportDialogForCurrentCurve();

    /** The export window for any curve given by name and gains. */
    void showEQExportDialogForCurveData (const juce::String& curveName, const BandGains& gains);

    /** The viewer for a saved export file. */
    void showEQExportDialogForFile (const juce::File& exportFile);

    void showSettingsDialog();

    EQExportDialogWindow* getExportWindow() const noexcept { return exportWindow.get(); }
    SettingsDialogWindow* getSettingsWindow() const noexcept { return settingsWindow.get(); }

private:
    using SafeEditor = juce::Component::SafePointer<ZadaruzorOvovadidedAudioProcessorEditor>;

    void openExportWindow (EQExportDialogComponent* content);
    EQExportDialogComponent::TextSettings textSettings() const;

    ZadaruzorOvovadidedAudioProcessorEditor& editor;
    std::unique_ptr<EQExportDialogWindow> exportWindow;
    std::unique_ptr<SettingsDialogWindow> settingsWindow;

    JUCE_DECLARE_NON_COPYABLE (EditorWindowSlots)
};
