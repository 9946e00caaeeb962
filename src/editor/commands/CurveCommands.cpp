#include "editor/commands/CurveCommands.h"

#include "editor/commands/CommandDialogs.h"

#include "curve/CurveDocument.h"
#include "curve/EditHistory.h"
#include "editor/dialogs/FileChooserWindow.h"
#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/library/CurveEntryList.h"
#include "editor/library/SavedExportsMenu.h"
#include "editor/look/DisplayTexts.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "export/ExportFiles.h"
#include "export/apo/EQImport.h"
#include "storage/AtomicFileReplace.h"
#include "storage/CurveFile.h"
#include "storage/CurveFileName.h"
#include "storage/RecentCurveList.h"

#include <algorithm>

using namespace CommandDialogs;

CurveCommands::CurveCommands (Window& commandsWindow)
    : window (commandsWindow)
    , library (commandsWindow.getDataRoot())
    , operations (library)
    , editLock (commandsWindow.getDataRoot())
{
}

CurveCommands::~CurveCommands() = default;

//==============================================================================
std::unique_ptr<juce::AlertWindow> CurveCommands::makeDialog (const juce::String& title,
                                                              const juce::String& message,
                                                              juce::MessageBoxIconType icon)
{
    // The caller owns the dialog and keeps it in curveDialog or recoveryPrompt while it is shown;
    // destroying it takes it off the screen.
    return std::make_unique<SonvelAlertWindow> (title, message, icon, &component());
}

void CurveCommands::showWarning (const juce::String& title, const juce::String& message)
{
    // The box owns itself and its look, so it may outlive the window it is centred on.
    SonvelAlertWindow::showMessage (&component(), juce::MessageBoxIconType::WarningIcon, title, message);
}

void CurveCommands::reportNewCurveFailure (const juce::String& title, const CurveOperations::NewCurve& result)
{
    if (result.outcome == CurveOperations::Outcome::nameTaken)
    {
        showWarning (title, takenNameText (result.name, "Nothing was saved."));
        return;
    }

    if (result.outcome == CurveOperations::Outcome::noFreeFileName)
    {
        showWarning (title,
                     "There are too many curves named \"" + result.name + "\" already.\n\n"
                                                                          "Nothing was saved. Please choose another name.");
        return;
    }

    showWarning (title,
                 "The curve \"" + result.name + "\" could not be written to:\n" + fileTextForMessage (result.file)
                     + "\n\n" + fileWriteFailureSentence() + "\n\nNothing was saved.");
}

void CurveCommands::reportCurveWriteFailure (const juce::File& file, bool wasPermanentSave)
{
    const auto where = fileTextForMessage (file);

    if (wasPermanentSave)
        showWarning ("Curve Not Saved",
                     "The curve could not be written to:\n" + where
                         + "\n\n" + fileWriteFailureSentence() + "\n\nThe saved curve is unchanged.");
    else
        showWarning ("Autosave Failed",
                     "The working copy could not be autosaved to:\n" + where
                         + "\n\n" + fileWriteFailureSentence() + "\n\nYour changes are still in the window but not in the autosave file.");
}

juce::String CurveCommands::takenNameText (const juce::String& name, const juce::String& nothingDone)
{
    // nothingDone has to be a full sentence, since another one follows it: "Nothing was saved."
    // gives "Nothing was saved. Please choose another name."
    return "A curve named \"" + name.trim() + "\" already exists.\n\n" + nothingDone + " Please choose another name.";
}

void CurveCommands::reportRowFailure (const juce::String& title,
                                      CurveOperations::Outcome outcome,
                                      const juce::File& file,
                                      const juce::String& typedName,
                                      const juce::String& nothingDone)
{
    switch (outcome)
    {
        case CurveOperations::Outcome::nameTaken:
            showWarning (title, takenNameText (typedName, nothingDone));
            return;
        case CurveOperations::Outcome::emptyName:
            showWarning (title, "The name is empty. " + nothingDone);
            return;
        case CurveOperations::Outcome::sourceMissing:
        {
            // Something still at the path (a folder, a pipe, a file it may not read) is named
            // for what it is; only a path with nothing at it has been moved or deleted.
            const auto check = checkCurveFile (file);

            if (file.exists() && ! check.readable())
                showWarning (title, "The curve file could not be read, because " + check.reason + ":\n" + file.getFullPathName() + "\n\n" + nothingDone);
            else
                showWarning (title, "The curve file could not be read:\n" + file.getFullPathName() + "\n\nIt may have been moved or deleted. " + nothingDone);

            return;
        }
        case CurveOperations::Outcome::noFreeFileName:
        case CurveOperations::Outcome::writeFailed:
            if (outcome == CurveOperations::Outcome::noFreeFileName)
                showWarning (title, "The curve could not be written to:\n" + file.getFullPathName() + "\n\n" + nothingDone + " Check that the Curves folder can be written to.");
            else
                showWarning (title, "The curve could not be written to:\n" + file.getFullPathName() + "\n\n" + fileWriteFailureSentence() + "\n\n" + nothingDone);
            return;
        case CurveOperations::Outcome::done:
            return;
    }
}

//==============================================================================
void CurveCommands::newCurve()
{
    // A dialog in curveDialog is still waiting for its answer, and putting another in its place
    // would destroy it unanswered.
    if (curveDialog != nullptr)
        return;

    whenChangesAreSettled ([this] { askForNewCurveName(); });
}

void CurveCommands::askForNewCurveName()
{
    // Checked again because this may run much later, after the question about unsaved changes.
    if (curveDialog != nullptr)
        return;

    askForCurveName ("New Curve", "Enter Curve Name:", operations.suggestFreeName ("New Curve"), "Create", &CurveCommands::createNewCurve);
}

void CurveCommands::askForCurveName (const juce::String& title,
                                     const juce::String& message,
                                     const juce::String& initialName,
                                     const juce::String& confirmText,
                                     CurveNameHandler finish)
{
    curveDialog = makeDialog (title, message, juce::MessageBoxIconType::InfoIcon);
    // The message already asks for the name ("Enter Curve Name:"); a label over the field
    // would ask a second time.
    curveDialog->addTextEditor ("curveName", initialName);
    curveDialog->addButton (confirmText, 1, returnKey);
    curveDialog->addButton ("Cancel", 0, escapeKey);

    runCurveDialog ([this, finish] (int result, juce::AlertWindow& answered) {
        if (result == 1)
            (this->*finish) (answered.getTextEditorContents ("curveName"));
    });
}

// curveDialog must be filled before the call. It stays the owner while the dialog is shown, which
// is why the last argument tells JUCE not to delete the dialog when it is dismissed.
void CurveCommands::runCurveDialog (std::function<void (int, juce::AlertWindow&)> onAnswer)
{
    curveDialog->enterModalState (true,
                                  modalCallback ([this, safe = SafeWindow (&component()), onAnswer = std::move (onAnswer)] (int result) {
                                      // curveDialog is reached through this, so the window has to
                                      // be checked first; once it is gone, nothing else here may
                                      // be touched.
                                      if (safe == nullptr || curveDialog == nullptr)
                                          return;

                                      // The slot is free before the answer runs, which may open the next dialog.
                                      const std::unique_ptr<juce::AlertWindow> answered (std::move (curveDialog));
                                      // answered keeps the dialog alive until onAnswer returns, so
                                      // its text field can still be read.
                                      onAnswer (result, *answered);
                                  }),
                                  false);
}

void CurveCommands::createNewCurve (const juce::String& typedName)
{
    startCurve ("New Curve", typedName, {});
}

void CurveCommands::startCurve (const juce::String& title, const juce::String& typedName, const EarGains& gains)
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

    window.getDocument().startNewCurve ({ result.name, result.file, result.autosaveFile }, gains);

    const auto settings = window.readPreferences();
    window.useCalibrationChoice (calibrationChoiceForNewCurve (settings));

    forgetEditsOfAnotherCurve();
}

void CurveCommands::forgetEditsOfAnotherCurve()
{
    // Undo works on the curve that is open: an older step belongs to another curve, and
    // applying it here would put that curve's values into this one without a word.
    window.getEditSteps().getHistory().clear();
}

void CurveCommands::offerNewCurveForWorkingValues()
{
    if (curveDialog != nullptr)
        return;

    // Commit with no curve open: the edits on screen become a new curve, or stay on screen
    // when the user cancels. Nothing is opened behind the user's back.
    askForCurveName ("New Curve", "Enter Curve Name:", operations.suggestFreeName ("New Curve"), "Create", &CurveCommands::saveWorkingValuesAsNewCurve);
}

void CurveCommands::saveWorkingValuesAsNewCurve (const juce::String& typedName)
{
    saveWorkingValuesUnderName (typedName, "New Curve");
}

bool CurveCommands::checkNameFits (const juce::String& title, const juce::String& typedName)
{
    // The warning is shown here, so a caller that gets false just returns.
    if (curveNameFitsFileNames (typedName))
        return true;

    showWarning (title,
                 "The name is too long.\n\nA curve name can take at most " + juce::String (kMaxCurveFileStemBytes)
                     + " bytes in a file name (fewer characters when it holds accented or non-Latin letters). Nothing was saved; please choose a shorter name.");
    return false;
}

//==============================================================================
void CurveCommands::openCurveFile (const juce::File& file)
{
    // Anything at the path goes on to opening, which says why a folder or a pipe there cannot
    // be opened; only a file that has gone is passed over without a word.
    if (! file.exists())
        return;

    whenChangesAreSettled ([this, file] { openCurveFileNow (file); });
}

void CurveCommands::openCurveFileNow (const juce::File& file)
{
    // A recovery prompt still waiting for its answer belongs to the curve it names; opening
    // another curve under it would let that answer land on the wrong curve.
    if (recoveryPrompt != nullptr)
        return;

    // Another window is still committing to this curve's autosave: what it holds is that
    // window's work in progress, not unsaved changes to recover, and discarding it here would
    // throw that window's safety copy away.
    if (editLock.isHeldElsewhere (file))
    {
        reportOpenElsewhere ("Open Curve", file, "It was not opened here.");
        return;
    }

    juce::String whyNot;
    const auto opened = operations.readCurveForOpening (file, &whyNot);

    if (! opened.has_value())
    {
        if (whyNot.isNotEmpty())
            showWarning ("Open Curve", whyNot);

        return;
    }

    if (opened->notice.isNotEmpty())
        showWarning ("Open Curve", opened->notice);

    auto& document = window.getDocument();
    forgetEditsOfAnotherCurve();
    document.openCurve ({ opened->name, opened->file, opened->autosaveFile },
                        CurveDocument::CurveValues::of (opened->savedEars, opened->savedMasterGain),
                        CurveDocument::CurveValues::of (opened->autosavedEars, opened->autosavedMasterGain),
                        opened->autosaveStats,
                        opened->autosaveEarStats);

    // A curve plays the band levels it was matched with: an older one, the raw levels.
    window.useCalibrationChoice (readCalibrationChoice (opened->file));

    if (! opened->autosaveDiffers)
    {
        document.recoverAutosave();
        return;
    }

    if (! window.readPreferences().prefCheckAutosaveRecovery)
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
                                     modalCallback ([this, safe = SafeWindow (&component()), curve = *opened] (int result) {
                                         if (safe == nullptr || recoveryPrompt == nullptr)
                                             return;

                                         recoveryPrompt.reset();
                                         applyRecoveryAnswer (curve, result == 1);
                                     }),
                                     false);
}

void CurveCommands::applyRecoveryAnswer (const CurveOperations::OpenedCurve& curve, bool recover)
{
    auto& document = window.getDocument();

    if (! document.hasActiveCurve() || document.getActiveCurveFile() != curve.file)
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

    window.getDocument().discardAutosave (curve.permanentStats, curve.permanentEarStats);
}

void CurveCommands::followOpenCurve()
{
    const auto& document = window.getDocument();

    // Not reported when the lock cannot be had: the curve opened while no other window held
    // it, and a second window that opens it now hears about this one's lock all the same
    // unless nobody holds it at all.
    editLock.hold (document.hasActiveCurve() ? document.getActiveCurveFile() : juce::File());
}

void CurveCommands::reportOpenElsewhere (const juce::String& title, const juce::File& curveFile, const juce::String& nothingDone)
{
    juce::String name;
    BandGains gains {};
    float masterGain = 0.75f;

    if (! readCurveValues (curveFile, name, gains, masterGain) || name.isEmpty())
        name = curveFile.getFileNameWithoutExtension();

    SonvelAlertWindow::showMessage (&component(),
                                    juce::MessageBoxIconType::InfoIcon,
                                    title,
                                    "The curve \"" + name + "\" is open in another Sonvel window, which keeps autosaving it. " + nothingDone
                                        + "\n\nClose it in that window first, or duplicate it in the curve library to work on a copy.");
}

void CurveCommands::whenChangesAreSettled (std::function<void()> next)
{
    auto& document = window.getDocument();

    if (! document.hasActiveCurve())
    {
        next();
        return;
    }

    document.refreshChangeFlags();

    if (! document.hasUnsavedChanges())
    {
        next();
        return;
    }

    if (curveDialog != nullptr)
        return;

    // Replacing a changed curve without a word would drop the edits that were never saved.
    curveDialog = makeDialog ("Save Changes?",
                              "Curve:\n" + document.getActiveCurveName() + "\n\nSave changes to the permanent curve first?",
                              juce::MessageBoxIconType::QuestionIcon);
    curveDialog->addButton ("Save", 1);
    curveDialog->addButton ("Don't Save", 2);
    curveDialog->addButton ("Cancel", 0);

    runCurveDialog ([this, next = std::move (next)] (int result, juce::AlertWindow&) {
        auto& doc = window.getDocument();

        if (result == 1)
        {
            // A failed save has told the user already; the changes stay open.
            doc.saveCurve();

            if (doc.hasUnsavedChanges())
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

    const auto& document = window.getDocument();
    const auto initialName = document.getActiveCurveName().isNotEmpty() ? document.getActiveCurveName() : juce::String ("Curve");

    askForCurveName ("Save As...", "Save Curve As:", operations.suggestFreeName (initialName), "Save", &CurveCommands::saveUnderNewName);
}

void CurveCommands::saveUnderNewName (const juce::String& typedName)
{
    saveWorkingValuesUnderName (typedName, "Save As...");
}

void CurveCommands::saveWorkingValuesUnderName (const juce::String& typedName, const juce::String& title)
{
    // A name the curve already had (read from a file made elsewhere) is kept as it is, in a
    // file whose name is shortened to fit; only new names are held to the limit.
    if (typedName.trim() != window.getDocument().getActiveCurveName() && ! checkNameFits (title, typedName))
        return;

    auto& document = window.getDocument();
    document.recomputeMetrics();

    const auto masterGain = document.getMasterGain();
    const auto result = operations.saveCurveAs (typedName, document.workingCurve(), masterGain, document.getStatistics(), document.getEarStatistics());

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
    auto& document = window.getDocument();

    if (document.closeCurve())
    {
        component().repaint();
        return;
    }

    if (curveDialog != nullptr)
        return;

    curveDialog = makeDialog ("Save Changes Before Closing?",
                              "Curve:\n" + document.getActiveCurveName() + "\n\nSave changes to the permanent curve before closing?",
                              juce::MessageBoxIconType::QuestionIcon);
    curveDialog->addButton ("Save", 1);
    curveDialog->addButton ("Don't Save", 2);
    curveDialog->addButton ("Cancel", 0);

    runCurveDialog ([this] (int result, juce::AlertWindow&) { answerClosePrompt (result); });
}

// 1 saves and then closes, 2 closes without saving, and anything else leaves the curve open with
// its changes.
void CurveCommands::answerClosePrompt (int result)
{
    if (result == 1)
    {
        // A failed save leaves the changes unsaved, so closing again asks again.
        window.getDocument().saveCurve();
        // Calling closeCurve from inside the answer works because runCurveDialog emptied
        // curveDialog first; otherwise the check there would swallow the second prompt.
        closeCurve();
    }
    else if (result == 2)
    {
        window.getDocument().detach();
        component().repaint();
    }
}
