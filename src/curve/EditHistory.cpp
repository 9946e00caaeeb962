#include "curve/EditHistory.h"

#include <cmath>

namespace
{
/** A gesture that moved nothing by more than this left the curve as it was: selecting a band
    alone is not an edit worth an undo step. */
constexpr float kChangeTolerance = 1.0e-4f;

bool curveChanged (const EditSnapshot& before, const EditSnapshot& after) noexcept
{
    if (std::abs (after.masterGain - before.masterGain) > kChangeTolerance || after.ears.perEar != before.ears.perEar)
        return true;

    // A step that carries the calibration marks is one on its own, even over a flat curve.
    if (before.calibration.has_value() || after.calibration.has_value())
        return true;

    for (size_t i = 0; i < before.gains.size(); ++i)
        if (std::abs (after.ears.left[i] - before.ears.left[i]) > kChangeTolerance
            || std::abs (after.ears.right[i] - before.ears.right[i]) > kChangeTolerance)
            return true;

    for (size_t i = 0; i < before.gains.size(); ++i)
        if (std::abs (after.gains[i] - before.gains[i]) > kChangeTolerance)
            return true;

    return false;
}
} // namespace

void EditHistory::beginEditGesture (const EditSnapshot& current)
{
    if (gesturePending)
        return;

    gesturePending = true;
    pendingSnapshot = current;
}

bool EditHistory::endEditGesture (const EditSnapshot& current)
{
    if (! gesturePending)
        return false;

    gesturePending = false;

    if (curveChanged (pendingSnapshot, current))
    {
        undoStack.push_back (pendingSnapshot);
        // Redo entries continue from the state before this edit, so they no longer apply once it
        // is made.
        redoStack.clear();
    }

    return true;
}

void EditHistory::recordEdit (const EditSnapshot& before, const EditSnapshot& after)
{
    if (curveChanged (before, after))
    {
        undoStack.push_back (before);
        redoStack.clear();
    }
}

std::optional<EditSnapshot> EditHistory::undoEdit (const EditSnapshot& current)
{
    if (undoStack.empty())
        return std::nullopt;

    auto restored = undoStack.back();
    undoStack.pop_back();
    // The caller has to apply the snapshot returned, as its own state now waits on the other
    // stack.
    redoStack.push_back (current);
    return restored;
}

std::optional<EditSnapshot> EditHistory::redoEdit (const EditSnapshot& current)
{
    if (redoStack.empty())
        return std::nullopt;

    auto restored = redoStack.back();
    redoStack.pop_back();
    undoStack.push_back (current);
    return restored;
}

void EditHistory::clear() noexcept
{
    undoStack.clear();
    redoStack.clear();
    gesturePending = false;
    pendingSnapshot = {};
}
