#pragma once

#include "curve/EditSnapshot.h"

#include <optional>
#include <vector>

/** Undo and redo of the working curve, one entry per edit gesture (a node drag, a node
    double-click, a master slider drag).

    It records values only and never touches a control: the editor hands in the current
    snapshot and applies whatever snapshot it gets back. It belongs to the editor window,
    not to a curve, so opening or closing curves leaves it alone. The stacks are not capped;
    a snapshot is about a hundred bytes, so even a very long session stays small. */
class EditHistory
{
public:
    /** Remembers `current` as the state before the gesture; ignored while one is pending,
        so a double-click inside a press does not lose the state from before the press. */
    void beginEditGesture (const EditSnapshot& current);

    /** Closes the pending gesture, adding an undo entry when it changed the curve. Returns
        true when a gesture was pending, which is when the smoothness check runs, whether or
        not the curve changed. */
    bool endEditGesture (const EditSnapshot& current);

    /** An edit made in one step outside any gesture (a change by the host, a value typed into
        the master gain box): adds `before` as an undo entry when the curve changed. */
    void recordEdit (const EditSnapshot& before, const EditSnapshot& after);

    /** The snapshot to apply, or nothing when there is nothing to undo. */
    std::optional<EditSnapshot> undoEdit (const EditSnapshot& current);

    /** The snapshot to apply, or nothing when there is nothing to redo. */
    std::optional<EditSnapshot> redoEdit (const EditSnapshot& current);

    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }
    bool isGesturePending() const noexcept { return gesturePending; }

    const std::vector<EditSnapshot>& getUndoStack() const noexcept { return undoStack; }
    const std::vector<EditSnapshot>& getRedoStack() const noexcept { return redoStack; }

    /** Forgets a gesture whose end will never come (its window closed). */
    void dropPendingGesture() noexcept { gesturePending = false; }

    /** Empties both stacks and drops a pending gesture (reset to factory defaults). */
    void clear() noexcept;

private:
    std::vector<EditSnapshot> undoStack;
    std::vector<EditSnapshot> redoStack;
    bool gesturePending = false;
    EditSnapshot pendingSnapshot;
};
