#include "editor/commands/CurveCommands.h"

#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/library/CurveEntryList.h"
#include "editor/library/SavedExportsMenu.h"
#include "editor/look/DisplayTexts.h"
#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"
#include "export/EQImport.h"
#include "export/ExportFiles.h"
#include "storage/CurveFileName.h"

#include <algorithm>

namespace
{
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);

juce::Button* findButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

template <typename Callback>
juce::ModalComponentManager::Callback* modalCallback (Callback&& callback)
{
    return juce::ModalCallbackFunction::create (std::forward<Callback> (callback));
}
} // namespace

CurveCommands::CurveCommands (ZadaruzorOvovadidedAudioProcessorEditor& e)
    : editor (e)
    , library (e.getDataRoot())
    , operations (library)
{
}

CurveCommands::~CurveCommands() = default;

//==============================================================================
std::unique_ptr<juce::AlertWindow> CurveCommands::makeDialog (const juce::String& title,
                                                              const juce::String& message,
                                                              juce::MessageBoxIconType icon)
{
    return std::make_unique<SonvelAlertWindow> (title, message, icon, &editor);
}

void CurveCommands::showWarning (const juce::String& title, const juce::String& message)
{
    // The box owns itself and its look, so it may outlive the window it is centred on.
    SonvelAlertWindow::showMessage (&editor, juce::MessageBoxIconType::WarningIcon, title, message);
}

void CurveCommands::reportNewCurveFailure (const juce::String& title, const CurveOperations::NewCurve& result)
{
    if (result.outcome == CurveOperations::Outcome::noFreeFileName)
    {
        showWarning (title,
                     "There are too many curves named \"" + result.name + "\" already.\n\n"
                                                                          "Nothing was saved. Please choose another name.");
        return;
    }

    showWarning (title,
                 "The curve \"" + result.name + "\" could not be written to:\n" + fileTextForMessage (result.file)
                     + "\n\nNothing was saved. Check that the folder exists and can be written to, then try again.");
}

void CurveCommands::reportRowFailure (const juce::String& title, CurveOperations::Outcome outcome, const juce::File& file, const juce::String& nothingDone)
{
    switch (outcome)
    {
        case CurveOperations::Outcome::nameTaken:
            showWarning (title, "A curve with that name already exists.");
            return;
        case CurveOperations::Outcome::emptyName:
            showWarning (title, "The name is empty. " + nothingDone);
            return;
        case CurveOperations::Outcome::sourceMissing:
            showWarning (title, "The curve file could not be read:\n" + file.getFullPathName() + "\n\nIt may have been moved or deleted. " + nothingDone);
            return;
        case CurveOperations::Outcome::noFreeFileName:
        case CurveOperations::Outcome::writeFailed:
            showWarning (title, "The curve could not be written to:\n" + file.getFullPathName() + "\n\n" + nothingDone + " Check that the Curves folder can be written to.");
            return;
        case CurveOperations::Outcome::done:
            return;
    }
}

//==============================================================================
void CurveCommands::newCurve()
{
    if (curveDialog != nullptr)
        return;

    whenChangesAreSettled ([this] { askForNewCurveName(); });
}

void CurveCommands::askForNewCurveName()
{
    if (curveDialog != nullptr)
        return;

    askForCurveName ("New Curve", "Enter Curve Name:", "New Curve", "Create", &CurveCommands::createNewCurve);
}

void CurveCommands::askForCurveName (const juce::String& title,
                                     const juce::String& message,
                                     const juce::String& initialName,
                                     const juce::String& confirmText,
                                     CurveNameHandler finish)
{
    curveDialog = makeDialog (title, message, juce::MessageBoxIconType::InfoIcon);
    curveDialog->addTextEditor ("curveName", initialName, "Curve name:");
    curveDialog->addButton (confirmText, 1, returnKey);
    curveDialog->addButton ("Cancel", 0, escapeKey);

    runCurveDialog ([this, finish] (int result, juce::AlertWindow& answered) {
        if (result == 1)
            (this->*finish) (answered.getTextEditorContents ("curveName"));
    });
}

void CurveCommands::runCurveDialog (std::function<void (int, juce::AlertWindow&)> onAnswer)
{
    curveDialog->enterModalState (true,
                                  modalCallback ([this, safe = SafeEditor (&editor), onAnswer = std::move (onAnswer)] (int result) {
                                      if (safe == nullptr || curveDialog == nullptr)
                                          return;

                                      // The slot is free before the answer runs, which may open the next dialog.
                                      const std::unique_ptr<juce::AlertWindow> answered (std::move (curveDialog));
                                      onAnswer (result, *answered);
                                  }),
                                  false);
}

void CurveCommands::createNewCurve (const juce::String& typedName)
{
    startCurve ("New Curve", typedName, {});
}

void CurveCommands::startCurve (const juce::String& title, const juce::String& typedName, const BandGains& gains)
{
    if (! checkNameFits (title, typedName))
        return;

    const auto result = operations.createNewCurve (typedName, gains);

    // A curve whose file could not be made is not opened: it would look saved and be lost
    // at the next close. The curve open until now stays open.
    if (result.outcome != CurveOperations::Outcome::done)
    {
        reportNewCurveFailure (title, result);
        return;
    }

    editor.getDocument().startNewCurve ({ result.name, result.file, result.autosaveFile }, gains);
}

void CurveCommands::offerNewCurveForWorkingValues()
{
    if (curveDialog != nullptr)
        return;

    // Commit with no curve open: the edits on screen become a new curve, or stay on screen
    // when the user cancels. Nothing is opened behind the user's back.
    askForCurveName ("New Curve", "Enter Curve Name:", "New Curve", "Create", &CurveCommands::saveWorkingValuesAsNewCurve);
}

void CurveCommands::saveWorkingValuesAsNewCurve (const juce::String& typedName)
{
    saveWorkingValuesUnderName (typedName, "New Curve");
}

bool CurveCommands::checkNameFits (const juce::String& title, const juce::String& typedName)
{
    if (curveNameFitsFileNames (typedName))
        return true;

    showWarning (title,
                 "The name is too long.\n\nA curve name can take at most " + juce::String (kMaxCurveFileStemBytes)
                     + " bytes in a file name (fewer characters when it holds accented or non-Latin letters). Nothing was saved; please choose a shorter name.");
    return false;
}

//==============================================================================
void CurveCommands::importEQ()
{
    if (curveDialog != nullptr || importChooser != nullptr)
        return;

    importChooser = std::make_unique<juce::FileChooser> ("Import EQ",
                                                         juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                         "*.txt;*.cfg;*.conf");

    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [this, safe = SafeEditor (&editor)] (const juce::FileChooser& chooser) {
                                    if (safe == nullptr)
                                        return;

                                    const auto file = chooser.getResult();
                                    importChooser.reset();

                                    if (file != juce::File())
                                        importEQFile (file);
                                });
}

void CurveCommands::importEQFile (const juce::File& file)
{
    if (curveDialog != nullptr)
        return;

    const auto imported = EQImport::importFile (file, correctionLimitDb (editor.readPreferences()));

    if (! imported.ok)
    {
        showWarning ("Import EQ", imported.problem);
        return;
    }

    importedGains = imported.gains;
    askForCurveName ("Import EQ",
                     EQImport::summary (imported) + "\n\nEnter Curve Name:",
                     EQImport::suggestedCurveName (file),
                     "Create",
                     &CurveCommands::createImportedCurve);
}

void CurveCommands::createImportedCurve (const juce::String& typedName)
{
    startCurve ("Import EQ", typedName, importedGains);
}

//==============================================================================
void CurveCommands::openCurveFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    whenChangesAreSettled ([this, file] { openCurveFileNow (file); });
}

void CurveCommands::openCurveFileNow (const juce::File& file)
{
    // A recovery prompt still waiting for its answer belongs to the curve it names; opening
    // another curve under it would let that answer land on the wrong curve.
    if (recoveryPrompt != nullptr)
        return;

    const auto opened = operations.readCurveForOpening (file);

    if (! opened.has_value())
        return;

    auto& document = editor.getDocument();
    document.openCurve ({ opened->name, opened->file, opened->autosaveFile },
                        { opened->savedGains, opened->savedMasterGain },
                        { opened->autosavedGains, opened->autosavedMasterGain },
                        opened->autosaveStats);

    if (! opened->autosaveDiffers)
    {
        document.recoverAutosave();
        return;
    }

    if (! editor.readPreferences().prefCheckAutosaveRecovery)
    {
        discardAutosave (*opened);
        return;
    }

    recoveryPrompt = makeDialog ("Recover Unsaved Changes?",
                                 "Curve:\n" + opened->name + "\n\nLast Autosave:\n" + CurveOperations::autosaveTimeText (opened->autosaveModified),
                                 juce::MessageBoxIconType::QuestionIcon);
    recoveryPrompt->addButton ("Recover", 1, returnKey);
    recoveryPrompt->addButton ("Discard", 2);

    // Discarding overwrites committed work, so only a click on "Discard" may do it, never a
    // stray Escape.
    recoveryPrompt->setEscapeKeyCancels (false);

    recoveryPrompt->enterModalState (true,
                                     modalCallback ([this, safe = SafeEditor (&editor), curve = *opened] (int result) {
                                         if (safe == nullptr || recoveryPrompt == nullptr)
                                             return;

                                         recoveryPrompt.reset();
                                         applyRecoveryAnswer (curve, result == 1);
                                     }),
                                     false);
}

void CurveCommands::applyRecoveryAnswer (const CurveOperations::OpenedCurve& curve, bool recover)
{
    auto& document = editor.getDocument();

    if (! document.hasActiveCurve || document.activeCurveFile != curve.file)
        return;

    if (recover)
        document.recoverAutosave();
    else
        discardAutosave (curve);
}

void CurveCommands::discardAutosave (const CurveOperations::OpenedCurve& curve)
{
    // Not reported: a failed write leaves the autosave as it was, so the work it holds is
    // offered again at the next opening.
    operations.discardAutosave (curve);

    editor.getDocument().discardAutosave (curve.permanentStats);
}

void CurveCommands::whenChangesAreSettled (std::function<void()> next)
{
    auto& document = editor.getDocument();

    if (! document.hasActiveCurve)
    {
        next();
        return;
    }

    document.refreshChangeFlags();

    if (! document.hasUnsavedChanges)
    {
        next();
        return;
    }

    if (curveDialog != nullptr)
        return;

    // Replacing a changed curve without a word would drop the edits that were never saved.
    curveDialog = makeDialog ("Save Changes?",
                              "Curve:\n" + document.activeCurveName + "\n\nSave changes to the permanent curve first?",
                              juce::MessageBoxIconType::QuestionIcon);
    curveDialog->addButton ("Save", 1);
    curveDialog->addButton ("Don't Save", 2);
    curveDialog->addButton ("Cancel", 0);

    runCurveDialog ([this, next = std::move (next)] (int result, juce::AlertWindow&) {
        auto& doc = editor.getDocument();

        if (result == 1)
        {
            // A failed save has told the user already; the changes stay open.
            doc.saveCurve();

            if (doc.hasUnsavedChanges)
                return;
        }

        if (result == 1 || result == 2)
            next();
    });
}

//==============================================================================
void CurveCommands::saveCurveAs()
{
    if (curveDialog != nullptr)
        return;

    const auto& document = editor.getDocument();
    const auto initialName = document.activeCurveName.isNotEmpty() ? document.activeCurveName : juce::String ("Curve");

    askForCurveName ("Save As...", "Save Curve As:", initialName, "Save", &CurveCommands::saveUnderNewName);
}

void CurveCommands::saveUnderNewName (const juce::String& typedName)
{
    saveWorkingValuesUnderName (typedName, "Save As...");
}

void CurveCommands::saveWorkingValuesUnderName (const juce::String& typedName, const juce::String& title)
{
    // A name the curve already had (read from a file made elsewhere) is kept as it is, in a
    // file whose name is shortened to fit; only new names are held to the limit.
    if (typedName.trim() != editor.getDocument().activeCurveName && ! checkNameFits (title, typedName))
        return;

    auto& document = editor.getDocument();
    document.recomputeMetrics();

    const auto masterGain = (float) editor.getMasterGainSlider().getValue();
    const auto result = operations.saveCurveAs (typedName, document.workingGains, masterGain, document.statistics);

    // The curve stays where it was when the new file could not be written: marking the work
    // as saved would let a close without a prompt drop it.
    if (result.outcome != CurveOperations::Outcome::done)
    {
        reportNewCurveFailure (title, result);
        return;
    }

    document.savedUnderNewName ({ result.name, result.file, result.autosaveFile }, masterGain);
}

//==============================================================================
void CurveCommands::closeCurve()
{
    auto& document = editor.getDocument();

    if (document.closeCurve())
    {
        editor.repaint();
        return;
    }

    if (curveDialog != nullptr)
        return;

    curveDialog = makeDialog ("Save Changes Before Closing?",
                              "Curve:\n" + document.activeCurveName + "\n\nSave changes to the permanent curve before closing?",
                              juce::MessageBoxIconType::QuestionIcon);
    curveDialog->addButton ("Save", 1);
    curveDialog->addButton ("Don't Save", 2);
    curveDialog->addButton ("Cancel", 0);

    runCurveDialog ([this] (int result, juce::AlertWindow&) { answerClosePrompt (result); });
}

void CurveCommands::answerClosePrompt (int result)
{
    if (result == 1)
    {
        // A failed save leaves the changes unsaved, so closing again asks again.
        editor.getDocument().saveCurve();
        closeCurve();
    }
    else if (result == 2)
    {
        editor.getDocument().detach();
        editor.repaint();
    }
}

//==============================================================================
void CurveCommands::renameCurve (CurveEntryList& list, int row)
{
    auto* entry = list.getEntry (row);

    if (entry == nullptr)
        return;

    loadCurveEntry (*entry);

    askForRowName (list, row, "Rename Curve", "Enter a new name:", entry->name, "Curve Name:", "Rename", &CurveCommands::finishRename);
}

void CurveCommands::finishRename (CurveEntryList& list, int row, const juce::String& typedName)
{
    auto* entry = list.getEntry (row);

    if (entry == nullptr)
        return;

    if (typedName.trim().isNotEmpty() && ! checkNameFits ("Rename Curve", typedName))
        return;

    const auto result = operations.renameCurve (*entry, typedName);

    if (result.outcome != CurveOperations::Outcome::done)
    {
        reportRowFailure ("Rename Curve", result.outcome, result.oldFile.existsAsFile() ? result.oldFile : entry->file, "Nothing was renamed.");
        return;
    }

    editor.getDocument().curveFilesMoved (result.oldFile, { entry->name, entry->file, entry->autosaveFile });
    editor.getRecentCurves().replaceCurve (result.oldFile.getFileName(), result.oldName, entry->file.getFileName());
    list.changed();
}

void CurveCommands::duplicateCurve (CurveEntryList& list, int row)
{
    auto* entry = list.getEntry (row);

    if (entry == nullptr)
        return;

    loadCurveEntry (*entry);

    askForRowName (list,
                   row,
                   "Duplicate Curve",
                   "Create an exact copy of this curve:",
                   suggestCopyName (list.entries, entry->name),
                   "New Curve Name:",
                   "Create Copy",
                   &CurveCommands::finishDuplicate);
}

void CurveCommands::askForRowName (CurveEntryList& list,
                                   int row,
                                   const juce::String& title,
                                   const juce::String& message,
                                   const juce::String& initialName,
                                   const juce::String& fieldLabel,
                                   const juce::String& confirmText,
                                   RowNameHandler finish)
{
    auto dialog = makeDialog (title, message, juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("name", initialName, fieldLabel);
    dialog->addButton (confirmText, 1, returnKey);
    dialog->addButton ("Cancel", 0, escapeKey);

    auto* shown = rowDialogs.emplace_back (std::move (dialog)).get();

    // The row list may be gone by the time the answer comes (the library window closed).
    shown->enterModalState (true,
                            modalCallback ([this, safe = SafeEditor (&editor), shown, listRef = juce::WeakReference<CurveEntryList> (&list), row, finish] (int result) {
                                if (safe == nullptr)
                                    return;

                                const auto typed = shown->getTextEditorContents ("name");
                                releaseRowDialog (shown);

                                if (result == 1 && listRef != nullptr)
                                    (this->*finish) (*listRef, row, typed);
                            }),
                            false);
}

void CurveCommands::finishDuplicate (CurveEntryList& list, int row, const juce::String& typedName)
{
    auto* entry = list.getEntry (row);

    if (entry == nullptr)
        return;

    if (typedName.trim().isNotEmpty() && ! checkNameFits ("Duplicate Curve", typedName))
        return;

    auto result = operations.duplicateCurve (*entry, typedName);

    if (result.outcome != CurveOperations::Outcome::done)
    {
        const auto target = result.outcome == CurveOperations::Outcome::writeFailed ? library.curveFileForName (typedName) : entry->file;
        reportRowFailure ("Duplicate Curve", result.outcome, target, "No copy was made.");
        return;
    }

    list.entries.insert (list.entries.begin(), std::move (result.copy));
    list.changed();
}

void CurveCommands::releaseRowDialog (juce::AlertWindow* dialog)
{
    rowDialogs.erase (std::remove_if (rowDialogs.begin(), rowDialogs.end(), [dialog] (const auto& d) { return d.get() == dialog; }),
                      rowDialogs.end());
}

void CurveCommands::deleteCurve (CurveEntryList& list, int row)
{
    auto* entry = list.getEntry (row);

    if (entry == nullptr)
        return;

    loadCurveEntry (*entry);
    const auto target = *entry;

    if (! editor.readPreferences().prefConfirmDelete)
    {
        finishDelete (&list, target);
        return;
    }

    SonvelAlertWindow::showQuestion (&editor,
                                     juce::MessageBoxIconType::WarningIcon,
                                     "Delete Curve",
                                     "Delete curve '" + target.name + "'?\n\nThis cannot be undone.",
                                     "Delete",
                                     [this, safe = SafeEditor (&editor), listRef = juce::WeakReference<CurveEntryList> (&list), target] (bool confirmed) {
                                         if (safe != nullptr && confirmed)
                                             finishDelete (listRef.get(), target);
                                     });
}

void CurveCommands::finishDelete (CurveEntryList* list, const CurveEntry& target)
{
    // A curve whose files are still there stays everywhere: in the list, the recent curves
    // and the window; it would only come back at the next listing.
    if (! operations.deleteCurveFiles (target))
    {
        showWarning ("Delete Curve",
                     "The curve \"" + target.name + "\" could not be deleted:\n" + target.file.getFullPathName()
                         + "\n\nCheck that the Curves folder can be written to.");
        return;
    }

    auto& document = editor.getDocument();

    if (document.hasActiveCurve && document.activeCurveFile == target.file)
        closeCurve();

    editor.getRecentCurves().removeCurve (target.file.getFileName(), target.name);

    // The user confirmed the deletion, so the files go even if the list's window has closed.
    if (list == nullptr)
        return;

    auto& entries = list->entries;
    const auto row = std::find_if (entries.begin(), entries.end(), [&target] (const CurveEntry& e) { return e.file == target.file; });

    if (row != entries.end())
        entries.erase (row);

    list->changed();
}

//==============================================================================
void CurveCommands::resetToFactoryDefaults()
{
    if (resetDialog != nullptr)
        return;

    resetDialog = makeDialog ("Reset Plugin",
                              "Reset all controls to factory defaults?\n\n"
                              "This will reset all 24 band sliders and settings. Saved curves are not deleted.",
                              juce::MessageBoxIconType::WarningIcon);
    resetDialog->addButton ("Reset", 1, returnKey);
    resetDialog->addButton ("Cancel", 0, escapeKey);

    resetDialog->enterModalState (true,
                                  modalCallback ([this, safe = SafeEditor (&editor)] (int result) {
                                      if (safe == nullptr || resetDialog == nullptr)
                                          return;

                                      resetDialog.reset();

                                      if (result == 1)
                                          editor.applyFactoryDefaults();
                                  }),
                                  false);
}

//==============================================================================
juce::PopupMenu CurveCommands::buildFileMenu()
{
    const auto& document = editor.getDocument();
    const auto& history = editor.getEditHistory();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&editor.getLookAndFeel());

    menu.addSectionHeader ("File");
    menu.addItem (newCurveItem, "New Curve");
    menu.addItem (openCurveItem, "Open Curve...");
    menu.addSeparator();
    menu.addItem (saveItem, "Save", document.hasActiveCurve && document.hasUnsavedChanges);
    menu.addItem (saveAsItem, "Save As...");
    menu.addSeparator();
    menu.addItem (closeCurveItem, "Close Curve", document.hasActiveCurve);
    menu.addSeparator();
    menu.addItem (settingsItem, "Settings...");

    const auto& recent = editor.getRecentCurves().recentCurves();

    if (! recent.isEmpty())
    {
        juce::PopupMenu recentMenu;

        for (int i = 0; i < recent.size(); ++i)
            recentMenu.addItem (firstRecentCurveItem + i, library.recentEntryDisplayName (recent[i]));

        menu.addSubMenu ("Recent Curves", recentMenu);
    }

    menu.addSeparator();
    menu.addSectionHeader ("Edit");
    menu.addItem (undoItem, "Undo", history.canUndo());
    menu.addItem (redoItem, "Redo", history.canRedo());
    menu.addSeparator();
    menu.addItem (resetItem, "Reset to factory defaults...");
    menu.addSeparator();
    menu.addSectionHeader ("EQ");
    menu.addItem (exportEqItem, "Export EQ...", document.hasActiveCurve);
    menu.addItem (importEqItem, "Import EQ...");

    savedExports = std::make_shared<std::vector<EQExportMenuEntry>> (listSavedExports (editor.getDataRoot()));
    SavedExportsMenu::addTo (menu, *savedExports);
    return menu;
}

void CurveCommands::showFileMenu()
{
    auto menu = buildFileMenu();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (editor.findChildWithID ("menuButton")),
                        [this, safe = SafeEditor (&editor), exports = savedExports] (int result) {
                            if (safe == nullptr)
                                return;

                            savedExports = exports;
                            handleMenuResult (result);
                        });
}

void CurveCommands::handleMenuResult (int itemId)
{
    auto& document = editor.getDocument();

    switch (itemId)
    {
        case newCurveItem:
            newCurve();
            return;
        case openCurveItem:
            editor.promptOpenCurve();
            return;
        case saveItem:
            document.saveCurve();
            return;
        case saveAsItem:
            saveCurveAs();
            return;
        case closeCurveItem:
            closeCurve();
            return;
        case settingsItem:
            editor.showSettingsDialog();
            return;
        case undoItem:
            editor.undoEdit();
            return;
        case redoItem:
            editor.redoEdit();
            return;
        case resetItem:
            resetToFactoryDefaults();
            return;
        case exportEqItem:
            if (document.hasActiveCurve)
                editor.showEQExportDialogForCurrentCurve();
            return;
        case importEqItem:
            importEQ();
            return;
        default:
            break;
    }

    if (itemId >= firstRecentCurveItem && itemId <= lastRecentCurveItem)
    {
        openRecentCurve (itemId - firstRecentCurveItem);
        return;
    }

    if (savedExports == nullptr)
        return;

    const auto exportIndex = SavedExportsMenu::entryIndexForResult (itemId, *savedExports);

    if (exportIndex >= 0)
        editor.showEQExportDialogForFile ((*savedExports)[(size_t) exportIndex].file);
}

void CurveCommands::openRecentCurve (int index)
{
    const auto& recent = editor.getRecentCurves().recentCurves();

    if (! juce::isPositiveAndBelow (index, recent.size()))
        return;

    if (const auto file = library.findRecentCurve (recent[index]))
        openCurveFile (*file);
}

//==============================================================================
void CurveCommands::showCurvePicker()
{
    if (curvePickerDialog != nullptr)
        return;

    const auto& document = editor.getDocument();
    juce::String message;

    if (document.hasActiveCurve)
    {
        message << "Active curve: " << document.activeCurveName;

        if (document.hasUnsavedChanges)
            message << "\n(Unsaved changes: permanent save is out of date)";

        message << "\n\nChoose an action:";
    }
    else
    {
        message << "No curve is currently open.\n\nChoose an action:";
    }

    curvePickerDialog = makeDialog ("Curve", message, juce::MessageBoxIconType::NoIcon);
    curvePickerDialog->addButton ("New Curve...", 1);
    curvePickerDialog->addButton ("Open Curve...", 2);
    curvePickerDialog->addButton ("Save", 3);
    curvePickerDialog->addButton ("Save As...", 4);
    curvePickerDialog->addButton ("Close Curve", 5);
    curvePickerDialog->addButton ("Cancel", 0, escapeKey);

    for (const auto* text : { "Save", "Save As...", "Close Curve" })
        if (auto* button = findButton (*curvePickerDialog, text))
            button->setEnabled (document.hasActiveCurve);

    curvePickerDialog->enterModalState (true,
                                        modalCallback ([this, safe = SafeEditor (&editor)] (int result) {
                                            if (safe == nullptr || curvePickerDialog == nullptr)
                                                return;

                                            curvePickerDialog.reset();
                                            runCurvePickerAction (result);
                                        }),
                                        false);
}

void CurveCommands::runCurvePickerAction (int result)
{
    switch (result)
    {
        case 1:
            newCurve();
            break;
        case 2:
            editor.promptOpenCurve();
            break;
        case 3:
            editor.getDocument().saveCurve();
            break;
        case 4:
            saveCurveAs();
            break;
        case 5:
            closeCurve();
            break;
        default:
            break;
    }
}

//==============================================================================
void CurveCommands::reopenCurveOrOfferChooser()
{
    // Both lookups accept only existing files directly inside the Curves folder: a project or
    // a list file from elsewhere must never point a later save outside the library.
    if (const auto projectCurve = library.findProjectCurve (editor.getProcessor().getValueTreeState().state))
    {
        openCurveFile (*projectCurve);
        return;
    }

    if (editor.readPreferences().prefLoadLastCurve)
    {
        if (const auto lastCurve = library.findLastActiveCurve())
        {
            openCurveFile (*lastCurve);
            return;
        }
    }

    if (curveDialog != nullptr)
        return;

    curveDialog = makeDialog ("Sonvel", "Choose a curve to begin:", juce::MessageBoxIconType::InfoIcon);
    curveDialog->addButton ("New Curve", 1, returnKey);
    curveDialog->addButton ("Open Existing", 2);
    curveDialog->addButton ("Cancel", 0, escapeKey);

    runCurveDialog ([this] (int result, juce::AlertWindow&) { runChooserAction (result); });
}

void CurveCommands::runChooserAction (int result)
{
    if (result == 1)
        newCurve();
    else if (result == 2)
        editor.promptOpenCurve();
}

//==============================================================================
bool CurveCommands::keyPressed (const juce::KeyPress& key)
{
    using juce::KeyPress;
    using juce::ModifierKeys;

    if (! key.getModifiers().isAnyModifierKeyDown()
        && (key.isKeyCode (KeyPress::spaceKey) || key.isKeyCode (KeyPress::tabKey)))
    {
        if (! editor.isFineTuneModeOn() || ! editor.readPreferences().prefEnableFineTuneAB)
            return false;

        editor.setCompareFlat (! editor.isCompareFlat());
        return true;
    }

    const auto ctrl = ModifierKeys::commandModifier;
    const auto ctrlShift = ModifierKeys::commandModifier | ModifierKeys::shiftModifier;

    if (key == KeyPress ('z', ctrl, 0))
    {
        editor.undoEdit();
        return true;
    }

    if (key == KeyPress ('y', ctrl, 0) || key == KeyPress ('z', ctrlShift, 0))
    {
        editor.redoEdit();
        return true;
    }

    if (key == KeyPress ('s', ctrl, 0))
    {
        editor.getDocument().saveCurve();
        return true;
    }

    if (key == KeyPress ('s', ctrlShift, 0))
    {
        saveCurveAs();
        return true;
    }

    return false;
}
