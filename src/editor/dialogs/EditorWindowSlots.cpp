#include "editor/dialogs/EditorWindowSlots.h"

#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"

EditorWindowSlots::EditorWindowSlots (ZadaruzorOvovadidedAudioProcessorEditor& e)
    : editor (e)
{
}

EditorWindowSlots::~EditorWindowSlots() = default;

EQExportDialogComponent::TextSettings EditorWindowSlots::textSettings() const
{
    // Asked for whenever a text is built, so a change made in the Settings window, or to the
    // band-noise width, shows in the next text; the window outlives nothing of the editor's.
    EQExportDialogComponent::TextSettings settings;
    settings.exportPreferences = [safe = SafeEditor (&editor)] {
        return safe != nullptr ? exportPreferencesFrom (safe->readPreferences()) : ExportPreferences();
    };
    settings.bandNoiseWidth = [safe = SafeEditor (&editor)] {
        return safe != nullptr ? safe->getBandNoiseWidth() : 0;
    };
    return settings;
}

void EditorWindowSlots::showEQExportDialogForCurrentCurve()
{
    const auto& document = editor.getDocument();

    if (exportWindow != nullptr || ! document.hasActiveCurve)
        return;

    openExportWindow (new EQExportDialogComponent (editor.getDataRoot(), textSettings(), document.activeCurveName, document.workingGains));
}

void EditorWindowSlots::showEQExportDialogForCurveData (const juce::String& curveName, const BandGains& gains)
{
    if (exportWindow != nullptr)
        return;

    openExportWindow (new EQExportDialogComponent (editor.getDataRoot(), textSettings(), curveName, gains));
}

void EditorWindowSlots::showEQExportDialogForFile (const juce::File& exportFile)
{
    if (exportWindow != nullptr)
        return;

    openExportWindow (new EQExportDialogComponent (exportFile));
}

void EditorWindowSlots::openExportWindow (EQExportDialogComponent* content)
{
    exportWindow = std::make_unique<EQExportDialogWindow> (content, &editor);
    auto* window = exportWindow.get();

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([this, safe = SafeEditor (&editor), window] (int) {
                                 // This object lives exactly as long as the editor.
                                 if (safe != nullptr && exportWindow.get() == window)
                                     exportWindow.reset();
                             }),
                             false);
}

void EditorWindowSlots::showSettingsDialog()
{
    if (settingsWindow != nullptr)
        return;

    auto* content = new SettingsDialogComponent ([safe = SafeEditor (&editor)] { return safe != nullptr ? safe->readPreferences() : Preferences(); },
                                                 [safe = SafeEditor (&editor)] (const Preferences& chosen) {
                                                     if (safe != nullptr)
                                                         safe->applyPreferences (chosen);
                                                 });

    settingsWindow = std::make_unique<SettingsDialogWindow> (content, &editor);
    auto* window = settingsWindow.get();

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([this, safe = SafeEditor (&editor), window] (int) {
                                 if (safe != nullptr && settingsWindow.get() == window)
                                     settingsWindow.reset();
                             }),
                             false);
}
