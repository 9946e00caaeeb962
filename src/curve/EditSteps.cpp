#include "curve/EditSteps.h"

#include <utility>

EditSteps::EditSteps (CurveDocument& curveDocument, EditHistory& editHistory, Window windowToUse)
    : document (curveDocument)
    , history (editHistory)
    , window (std::move (windowToUse))
{
}

EditSnapshot EditSteps::current() const
{
    return { document.getWorkingGains(), window.getMasterGain(), window.getSelectedBand(), document.getWorkingEars() };
}

void EditSteps::beginGesture()
{
    history.beginEditGesture (current());
}

bool EditSteps::endGesture()
{
    const auto entriesBefore = history.getUndoStack().size();

    if (! history.endEditGesture (current()))
        return false;

    // A press that changed nothing is not an edit (a plain click on a node, the first click
    // of a double-click).
    return history.getUndoStack().size() != entriesBefore;
}

void EditSteps::recordUnlessInGesture (const EditSnapshot& before)
{
    if (! history.isGesturePending())
        record (before);
}

void EditSteps::undo()
{
    if (const auto snapshot = history.undoEdit (currentFor (history.getUndoStack())))
        apply (*snapshot);
}

void EditSteps::redo()
{
    if (const auto snapshot = history.redoEdit (currentFor (history.getRedoStack())))
        apply (*snapshot);
}

EditSnapshot EditSteps::currentFor (const std::vector<EditSnapshot>& stack) const
{
    // A step that brings calibration marks back must take today's along, for its redo.
    auto now = current();

    if (! stack.empty() && stack.back().calibration.has_value())
        now.calibration = document.keepCalibration();

    return now;
}

void EditSteps::apply (const EditSnapshot& snapshot)
{
    // Each band runs the band-change handler, which limits the value to the current correction
    // limit and, in fine-tune mode, writes the band parameter; the change flag is refreshed
    // once at the end rather than 25 times on half-restored values.
    document.beginApplyingSnapshot();
    document.restoreSnapshotValues (snapshot.gains, snapshot.ears);
    window.setMasterGain (snapshot.masterGain);
    window.selectBand (snapshot.selectedBand);

    if (snapshot.calibration.has_value())
        document.restoreCalibration (*snapshot.calibration);

    document.endApplyingSnapshot();
}

bool EditSteps::externalChangeStarted (float previousMasterGain)
{
    if (document.isApplyingSnapshot() || history.isGesturePending() || externalStart.has_value())
        return false;

    auto before = current();
    before.masterGain = previousMasterGain;
    externalStart = before;
    return true;
}

EditSnapshot EditSteps::takeExternalStart()
{
    const auto before = externalStart.value_or (current());
    externalStart.reset();
    return before;
}

void EditSteps::dropPendingSteps()
{
    history.dropPendingGesture();
    externalStart.reset();
}
