/*
 * Turns an equaliser configuration file into a new curve in stages that each wait for the user:
 * choose the file, settle the open curve's unsaved changes, then name the result. The gains that
 * were read wait in importedCurve while the name dialog is open, because its handler receives only
 * the typed text.
 */
#include "editor/commands/CurveCommands.h"

#include "curve/CurveDocument.h"
#include "editor/commands/CommandDialogs.h"
#include "editor/dialogs/FileChooserWindow.h"
#include "export/apo/EQImport.h"

void CurveCommands::importEQ()
{
    if (curveDialog != nullptr || importChooser != nullptr)
        return;

    importChooser = std::make_unique<FileChooserWindow> (component(),
                                                         "Import EQ",
                                                         juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                         "*.txt;*.cfg;*.conf",
                                                         juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    importChooser->launch ([this, safe = SafeWindow (&component())] (const juce::File& file) {
        if (safe == nullptr)
            return;

        importChooser.reset();

        // An empty File starts no import. The slot has been freed by then, so Import EQ can be
        // opened again.
        if (file != juce::File())
            importEQFile (file);
    });
}

void CurveCommands::importEQFile (const juce::File& file)
{
    if (curveDialog != nullptr)
        return;

    // The import replaces the open curve, so unsaved edits are asked about first, as for New.
    whenChangesAreSettled ([this, file] { importEQFileNow (file); });
}

void CurveCommands::importEQFileNow (const juce::File& file)
{
    // Tested again because the save question may have been open in the meantime, long enough for
    // another naming dialog to take the slot.
    if (curveDialog != nullptr)
        return;

    const auto imported = EQImport::importFile (file, correctionLimitDb (window.readPreferences()));

    if (! imported.ok)
    {
        showWarning ("Import EQ", imported.problem);
        return;
    }

    // Stored before the dialog opens, since createImportedCurve reads it when the name arrives.
    importedCurve = imported.ears;
    askForCurveName ("Import EQ",
                     EQImport::summary (imported) + "\n\nEnter Curve Name:",
                     operations.suggestFreeName (EQImport::suggestedCurveName (file)),
                     "Create",
                     &CurveCommands::createImportedCurve);
}

void CurveCommands::createImportedCurve (const juce::String& typedName)
{
    startCurve ("Import EQ", typedName, importedCurve);
}
