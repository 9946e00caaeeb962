/*
 * Opens the export and settings windows modally over one plug-in window and deletes each when it
 * is dismissed. A request first checks its slot, then builds the content, puts the window in the
 * slot and starts the modal state with a callback that empties the slot. The functions given to
 * the contents, like those callbacks, hold a safe pointer to the plug-in window and test it before
 * they touch anything of the editor's.
 */
#include "editor/dialogs/EditorWindowSlots.h"

#include "curve/CurveDocument.h"

EditorWindowSlots::EditorWindowSlots (Context slotsContext)
    : context (std::move (slotsContext))
{
}

EditorWindowSlots::~EditorWindowSlots() = default;

EQExportDialogComponent::TextSettings EditorWindowSlots::textSettings() const
{
    // Asked for whenever a text is built, so a change made in the Settings window, or to the
    // band-noise width, shows in the next text; the window outlives nothing of the editor's.
    EQExportDialogComponent::TextSettings settings;
    // Captures a copy of the function and not this object, so testing the window is enough before
    // the call. Default preferences stand in once the window is gone.
    settings.exportPreferences = [safe = SafeWindow (&context.window), read = context.readPreferences] {
        return safe != nullptr ? exportPreferencesFrom (read()) : ExportPreferences();
    };
    settings.bandNoiseWidth = [safe = SafeWindow (&context.window), width = context.bandNoiseWidth] {
        return safe != nullptr ? width() : BandNoiseWidth::calibration;
    };
    return settings;
}

void EditorWindowSlots::showEQExportDialogForCurrentCurve()
{
    const auto& document = context.document;

    // Checked before the content is created, because nothing would own the new component if the
    // request were then ignored.
    if (exportWindow != nullptr || ! document.hasActiveCurve())
        return;

    openExportWindow (new EQExportDialogComponent (context.dataRoot, textSettings(), document.getActiveCurveName(), document.workingCurve()));
}

void EditorWindowSlots::showEQExportDialogForCurveData (const juce::String& curveName, const EarGains& gains)
{
    if (exportWindow != nullptr)
        return;

    openExportWindow (new EQExportDialogComponent (context.dataRoot, textSettings(), curveName, gains));
}

void EditorWindowSlots::showEQExportDialogForFile (const juce::File& exportFile)
{
    if (exportWindow != nullptr)
        return;

    openExportWindow (new EQExportDialogComponent (exportFile));
}

void EditorWindowSlots::openExportWindow (EQExportDialogComponent* content)
{
    // Callers must have found the slot empty, as this assignment would delete a window still in
    // it.
    exportWindow = std::make_unique<EQExportDialogWindow> (content, &context.window);
    auto* window = exportWindow.get();

    // The final false keeps JUCE from deleting the window on dismissal, since the unique_ptr owns
    // it. The captured address is compared but not dereferenced: the slot is emptied only if it
    // still holds that window.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([this, safe = SafeWindow (&context.window), window] (int) {
                                 // This object lives exactly as long as the plug-in window.
                                 if (safe != nullptr && exportWindow.get() == window)
                                     exportWindow.reset();
                             }),
                             false);
}

void EditorWindowSlots::showSettingsDialog()
{
    if (settingsWindow != nullptr)
        return;

    auto* content = new SettingsDialogComponent ([safe = SafeWindow (&context.window), read = context.readPreferences] { return safe != nullptr ? read() : Preferences(); },
                                                 [safe = SafeWindow (&context.window), apply = context.applyPreferences] (const Preferences& chosen) {
                                                     // Settings chosen after the plug-in window has gone
                                                     // are dropped.
                                                     if (safe != nullptr)
                                                         apply (chosen);
                                                 });

    settingsWindow = std::make_unique<SettingsDialogWindow> (content, &context.window);
    auto* window = settingsWindow.get();

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([this, safe = SafeWindow (&context.window), window] (int) {
                                 // The safe pointer is tested first, because the slot is a member
                                 // of this object and may be read only while the object exists.
                                 if (safe != nullptr && settingsWindow.get() == window)
                                     settingsWindow.reset();
                             }),
                             false);
}
