#include "editor/commands/CurveCommands.h"

#include <algorithm>

#include "curve/CurveDocument.h"
#include "editor/commands/CommandDialogs.h"
#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/library/CurveEntryList.h"
#include "storage/RecentCurveList.h"

using namespace CommandDialogs;

void CurveCommands::renameCurve (CurveEntryList& list, int row)
{
    auto* entry = list.getEntry (row);

    if (entry == nullptr)
        return;

    loadCurveEntry (*entry);

    // The message asks for the name; a label over the field would ask a second time.
    askForRowName (list, row, "Rename Curve", "Enter a new name:", entry->name, {}, "Rename", &CurveCommands::finishRename);
}

void CurveCommands::finishRename (CurveEntryList& list, int row, const juce::String& typedName)
{
    auto* entry = list.getEntry (row);

    if (entry == nullptr)
        return;

    if (typedName.trim().isNotEmpty() && ! checkNameFits ("Rename Curve", typedName))
        return;

    // Moving the files under a window that is still autosaving to them would split its work
    // between the old name and the new one.
    if (editLock.isHeldElsewhere (entry->file))
    {
        reportOpenElsewhere ("Rename Curve", entry->file, "Nothing was renamed.");
        return;
    }

    const auto result = operations.renameCurve (*entry, typedName);

    if (result.outcome != CurveOperations::Outcome::done)
    {
        reportRowFailure ("Rename Curve", result.outcome, result.oldFile.existsAsFile() ? result.oldFile : entry->file, typedName, "Nothing was renamed.");
        return;
    }

    window.getDocument().curveFilesMoved (result.oldFile, { entry->name, entry->file, entry->autosaveFile });

    // The window that has the curve open holds the new name's lock by now.
    editLock.removeLockFileOf (result.oldFile);
    window.getRecentCurves().replaceCurve (result.oldFile.getFileName(), result.oldName, entry->file.getFileName());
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

// Returns while the dialog is still open; `finish` is called later with the typed text, and only
// for result 1. Cancel and Escape give 0 and change nothing.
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

    // rowDialogs owns the dialog while it is open, so the raw pointer stays good until
    // releaseRowDialog is called.
    auto* shown = rowDialogs.emplace_back (std::move (dialog)).get();

    // The row list may be gone by the time the answer comes (the library window closed).
    shown->enterModalState (true,
                            modalCallback ([this, safe = SafeWindow (&component()), shown, listRef = juce::WeakReference<CurveEntryList> (&list), row, finish] (int result) {
                                // Has to come first: the lines below use `this`, which must not be
                                // touched once the component is gone.
                                if (safe == nullptr)
                                    return;

                                // Read before the release, which destroys the dialog together with
                                // its text field.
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
        reportRowFailure ("Duplicate Curve", result.outcome, target, typedName, "No copy was made.");
        return;
    }

    // Right below its source: the row under the pointer (the one whose button was pressed)
    // stays where it is, and the copy appears next to it instead of shifting every row down.
    const auto below = std::min ((size_t) row + 1, list.entries.size());
    list.entries.insert (list.entries.begin() + (std::ptrdiff_t) below, std::move (result.copy));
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
    // Copied because the answer may come after the rows have moved or the list has gone.
    const auto target = *entry;

    if (! window.readPreferences().prefConfirmDelete)
    {
        finishDelete (&list, target);
        return;
    }

    SonvelAlertWindow::showQuestion (
        &component(),
        juce::MessageBoxIconType::WarningIcon,
        "Delete Curve",
        "Delete curve '" + target.name + "'?\n\nThis cannot be undone.",
        "Delete",
        [this, safe = SafeWindow (&component()), listRef = juce::WeakReference<CurveEntryList> (&list), target] (bool confirmed) {
            if (safe != nullptr && confirmed)
                finishDelete (listRef.get(), target);
        },
        // A deletion cannot be taken back: Return must not be enough.
        SonvelAlertWindow::DefaultAnswer::cancel);
}

void CurveCommands::finishDelete (CurveEntryList* list, const CurveEntry& target)
{
    if (editLock.isHeldElsewhere (target.file))
    {
        reportOpenElsewhere ("Delete Curve", target.file, "Nothing was deleted.");
        return;
    }

    // A curve whose files are still there stays everywhere: in the list, the recent curves
    // and the window; it would only come back at the next listing.
    if (! operations.deleteCurveFiles (target))
    {
        showWarning ("Delete Curve",
                     "The curve \"" + target.name + "\" could not be deleted:\n" + target.file.getFullPathName()
                         + "\n\nCheck that the Curves folder can be written to.");
        return;
    }

    auto& document = window.getDocument();

    if (document.hasActiveCurve() && document.getActiveCurveFile() == target.file)
        closeCurve();

    editLock.removeLockFileOf (target.file);

    window.getRecentCurves().removeCurve (target.file.getFileName(), target.name);

    // The user confirmed the deletion, so the files go even if the list's window has closed.
    if (list == nullptr)
        return;

    auto& entries = list->entries;
    const auto row = std::find_if (entries.begin(), entries.end(), [&target] (const CurveEntry& e) { return e.file == target.file; });

    if (row != entries.end())
        entries.erase (row);

    list->changed();
}
