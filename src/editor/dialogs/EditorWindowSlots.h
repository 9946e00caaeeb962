#pragma once

#include "editor/dialogs/EQExportDialogWindow.h"
#include "editor/dialogs/SettingsDialogWindow.h"

#include <functional>
#include <memory>

class CurveDocument;

/** The export window and the Settings window of one plug-in window, each in a slot that holds
    at most one. A request to open a window whose slot is taken is ignored, so a double click
    or a second menu pick never stacks a second window.

    Both windows are modal and asynchronous: when one is dismissed, its callback empties the
    slot and deletes it, but only while the plug-in window still exists. The plug-in window
    owns this object, so closing it deletes whatever window is still open. */
class EditorWindowSlots
{
public:
    /** What the two windows show and change. The functions are called only while `window`
        exists, so they may reach into it. */
    struct Context
    {
        juce::Component& window; // the plug-in window the two windows open over
        const CurveDocument& document;
        DataRoot dataRoot;
        std::function<Preferences()> readPreferences;
        std::function<void (const Preferences&)> applyPreferences;
        std::function<BandNoiseWidth()> bandNoiseWidth;
    };

    explicit EditorWindowSlots (Context context);
    ~EditorWindowSlots();

    /** The export window for the open curve as it is on screen, saved or not; nothing
        when no curve is open. */
    void showEQExportDialogForCurrentCurve();

    /** The export window for any curve given by name and gains. */
    void showEQExportDialogForCurveData (const juce::String& curveName, const EarGains& curve);

    /** The viewer for a saved export file. */
    void showEQExportDialogForFile (const juce::File& exportFile);

    void showSettingsDialog();

    EQExportDialogWindow* getExportWindow() const noexcept { return exportWindow.get(); }
    SettingsDialogWindow* getSettingsWindow() const noexcept { return settingsWindow.get(); }

private:
    using SafeWindow = juce::Component::SafePointer<juce::Component>;

    void openExportWindow (EQExportDialogComponent* content);
    EQExportDialogComponent::TextSettings textSettings() const;

    Context context;
    std::unique_ptr<EQExportDialogWindow> exportWindow;
    std::unique_ptr<SettingsDialogWindow> settingsWindow;

    JUCE_DECLARE_NON_COPYABLE (EditorWindowSlots)
};
