#pragma once

#include "curve/CalibrationChoice.h"

#include "curve/CurveDocument.h"
#include "curve/EditSteps.h"
#include "export/EQExportMenuEntry.h"
#include "storage/CurveEditLock.h"
#include "storage/CurveLibrary.h"
#include "storage/CurveOperations.h"
#include "storage/Preferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class CurveEntryList;
class EditHistory;
class FileChooserWindow;
class RecentCurveList;
class ZadaruzorOvovadidedAudioProcessor;

/** What the user does with curves and where they do it from: the main menu, the curve
    picker's actions, the start-up chooser, the keyboard, and the dialogs of new curve, open
    with recovery, save as, close, rename, duplicate, delete and reset.

    The window owns one of these and every dialog it opens. Each dialog is modal but
    asynchronous, and its callback reaches the window through a SafePointer, so answering
    a dialog after the window has gone does nothing. The dialogs that share a slot open only
    while it is empty, so a second click or shortcut never stacks a second dialog.

    The commands see the window only through `Window`: the curve document, the lists and
    settings they read, and the few things only the window can do. The definitions are
    split by concern: new, open, save as and close (CurveCommands.cpp), the library rows
    (CurveRowCommands.cpp), import (CurveImportCommands.cpp), the menus, the picker, reset
    and the keys (CurveMenuCommands.cpp), and the start-up (StartupCommands.cpp). */
class CurveCommands
{
public:
    /** What the commands work on, implemented by the plug-in window. */
    class Window
    {
    public:
        virtual ~Window() = default;

        /** The component the dialogs open over and whose existence their answers check. */
        virtual juce::Component& getWindowComponent() = 0;

        /** The curve (its master gain and mode included), and its undo steps. */
        virtual CurveDocument& getDocument() = 0;
        virtual EditSteps& getEditSteps() = 0;
        virtual RecentCurveList& getRecentCurves() = 0;
        virtual const DataRoot& getDataRoot() const = 0;
        virtual Preferences readPreferences() const = 0;
        virtual ZadaruzorOvovadidedAudioProcessor& getProcessor() = 0;

        virtual bool isCompareFlat() const = 0;
        virtual void setCompareFlat (bool flat) = 0;

        virtual void applyFactoryDefaults() = 0;

        virtual void promptOpenCurve() = 0;
        virtual void showSettingsDialog() = 0;

        /** The curve now open was matched (or is to be matched) with `choice`: the band noise
            plays its balance from now on, and the curve's files record it. */
        virtual void useCalibrationChoice (const CalibrationChoice& choice) = 0;

        /** The About card; already showing, it stays. */
        virtual void showAbout() = 0;
        virtual void showEQExportDialogForCurrentCurve() = 0;
        virtual void showEQExportDialogForFile (const juce::File& exportFile) = 0;
    };

    explicit CurveCommands (Window& window);
    ~CurveCommands();

    //==============================================================================
    void newCurve();

    /** Opens a library curve, asking first whether to save the open curve's unsaved changes. */
    void openCurveFile (const juce::File& file);

    /** Commit with no curve open: the New Curve dialog, whose "Create" keeps the working
        values as a new library curve and whose "Cancel" leaves them on screen. */
    void offerNewCurveForWorkingValues();
    void saveCurveAs();
    void closeCurve();

    /** The row operations of the library browser: `row` indexes `list.entries`; a row
        outside the list does nothing. */
    void renameCurve (CurveEntryList& list, int row);
    void duplicateCurve (CurveEntryList& list, int row);
    void deleteCurve (CurveEntryList& list, int row);

    void resetToFactoryDefaults();

    /** The window's document names another curve, or none: the edit lock follows it, so other
        windows know which curve this one is autosaving. */
    void followOpenCurve();

    /** Whether another window (of this host or another) is editing `curveFile`. */
    bool isCurveOpenElsewhere (const juce::File& curveFile) const { return editLock.isHeldElsewhere (curveFile); }

    /** A save or an autosave the document could not write: a warning naming the file. */
    void reportCurveWriteFailure (const juce::File& file, bool wasPermanentSave);

    /** "Import EQ...": asks for an equaliser configuration file, then importEQFile. */
    void importEQ();

    /** Reads an equaliser configuration (EQImport) and, unless it is refused with a message,
        makes a new curve of its values through the New Curve dialog, the name suggested from
        the file name. */
    void importEQFile (const juce::File& file);

    //==============================================================================
    /** The main menu as it stands right now; `showFileMenu` shows it below the menu button. */
    juce::PopupMenu buildFileMenu();
    void showFileMenu();
    void handleMenuResult (int itemId);

    void showCurvePicker();

    /** The part of the start-up logic after the splash and open-curve checks: the host
        project's curve, then the last active curve when the preference allows it, else
        the start-up chooser. */
    void reopenCurveOrOfferChooser();

    bool keyPressed (const juce::KeyPress& key);

    //==============================================================================
    juce::AlertWindow* getCurveDialog() const noexcept { return curveDialog.get(); }
    juce::AlertWindow* getRecoveryPrompt() const noexcept { return recoveryPrompt.get(); }
    juce::AlertWindow* getResetDialog() const noexcept { return resetDialog.get(); }
    juce::AlertWindow* getLinkEarsDialog() const noexcept { return linkEarsDialog.get(); }

    /** Asks which ear a per-ear curve keeps when its ears are linked again. */
    void askHowToLinkEars();
    juce::AlertWindow* getCurvePickerDialog() const noexcept { return curvePickerDialog.get(); }

    /** Import EQ's file chooser while it is open. */
    FileChooserWindow* getImportChooser() const noexcept { return importChooser.get(); }

    /** Main menu item IDs; the saved exports follow SavedExportsMenu's. */
    enum MenuItemId
    {
        newCurveItem = 40000,
        openCurveItem = 40001,
        saveItem = 40002,
        saveAsItem = 40003,
        closeCurveItem = 40004,
        exportEqItem = 40005,
        importEqItem = 40007,
        settingsItem = 40010,
        aboutItem = 40011,
        firstRecentCurveItem = 40100,
        lastRecentCurveItem = 40199,
        undoItem = 30000,
        redoItem = 30001,
        resetItem = 20000,
        linkEarsItem = 20001
    };

private:
    using SafeWindow = juce::Component::SafePointer<juce::Component>;

    juce::Component& component() { return window.getWindowComponent(); }

    std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title,
                                                   const juce::String& message,
                                                   juce::MessageBoxIconType icon);
    void showWarning (const juce::String& title, const juce::String& message);
    void reportNewCurveFailure (const juce::String& title, const CurveOperations::NewCurve& result);

    void reportRowFailure (const juce::String& title,
                           CurveOperations::Outcome outcome,
                           const juce::File& file,
                           const juce::String& typedName,
                           const juce::String& nothingDone);

    /** The warning for a name another curve already shows, as every naming dialog gives it. */
    static juce::String takenNameText (const juce::String& name, const juce::String& nothingDone);
    bool checkNameFits (const juce::String& title, const juce::String& typedName);

    /** Runs `next` once the open curve's unsaved changes are dealt with: at once when there
        are none, else after a successful "Save" or after "Don't Save"; "Cancel" drops it. */
    void whenChangesAreSettled (std::function<void()> next);

    void askForNewCurveName();
    void createNewCurve (const juce::String& typedName);
    void createImportedCurve (const juce::String& typedName);
    void importEQFileNow (const juce::File& file);
    void startCurve (const juce::String& title, const juce::String& typedName, const EarGains& gains);
    void saveUnderNewName (const juce::String& typedName);
    void saveWorkingValuesAsNewCurve (const juce::String& typedName);
    void saveWorkingValuesUnderName (const juce::String& typedName, const juce::String& title);
    void openCurveFileNow (const juce::File& file);
    void forgetEditsOfAnotherCurve();
    void applyRecoveryAnswer (const CurveOperations::OpenedCurve& curve, bool recover);
    void discardAutosave (const CurveOperations::OpenedCurve& curve);
    void answerClosePrompt (int result);

    /** Says that the curve in `curveFile` is being edited in another window, so `operation`
        leaves it (and its autosave) alone. */
    void reportOpenElsewhere (const juce::String& title, const juce::File& curveFile, const juce::String& nothingDone);

    /** Shows the dialog waiting in the curve dialog slot; when it is answered the slot is
        emptied and `onAnswer` gets the result and the dialog (for its text fields). */
    void runCurveDialog (std::function<void (int, juce::AlertWindow&)> onAnswer);

    using CurveNameHandler = void (CurveCommands::*) (const juce::String&);

    /** Asks for a curve name in the curve dialog slot, then hands the typed name to `finish`. */
    void askForCurveName (const juce::String& title,
                          const juce::String& message,
                          const juce::String& initialName,
                          const juce::String& confirmText,
                          CurveNameHandler finish);

    using RowNameHandler = void (CurveCommands::*) (CurveEntryList&, int, const juce::String&);

    /** Asks for a curve name for a library row, then hands the typed name to `finish`. */
    void askForRowName (CurveEntryList& list,
                        int row,
                        const juce::String& title,
                        const juce::String& message,
                        const juce::String& initialName,
                        const juce::String& fieldLabel,
                        const juce::String& confirmText,
                        RowNameHandler finish);
    void finishRename (CurveEntryList& list, int row, const juce::String& typedName);
    void finishDuplicate (CurveEntryList& list, int row, const juce::String& typedName);
    void finishDelete (CurveEntryList* list, const CurveEntry& entry);
    void releaseRowDialog (juce::AlertWindow* dialog);

    void openRecentCurve (int index);
    void runCurvePickerAction (int result);
    void runChooserAction (int result);

    Window& window;
    CurveLibrary library;
    CurveOperations operations;
    CurveEditLock editLock;

    std::unique_ptr<juce::AlertWindow> curveDialog;
    std::unique_ptr<juce::AlertWindow> recoveryPrompt;
    std::unique_ptr<juce::AlertWindow> resetDialog;
    std::unique_ptr<juce::AlertWindow> linkEarsDialog;
    std::unique_ptr<juce::AlertWindow> curvePickerDialog;

    // Rename and duplicate do not share a slot: each dialog belongs to its own operation.
    std::vector<std::unique_ptr<juce::AlertWindow>> rowDialogs;

    std::unique_ptr<FileChooserWindow> importChooser;
    EarGains importedCurve {}; // the curve the import's name dialog is creating

    // Held by the menu's callback as well, so the entries outlive the asynchronous result.
    std::shared_ptr<std::vector<EQExportMenuEntry>> savedExports;

    JUCE_DECLARE_NON_COPYABLE (CurveCommands)
};
