/*
 * Exercises undo and redo of curve edits, where a begin and end pair around a drag forms one
 * entry. The state at the press goes on the undo stack if the release differs from it; undo and
 * redo then take the caller's current state and hand back the one to show. The tests follow both
 * stacks and the pending gesture through normal drags, unpaired calls, empty stacks and clearing.
 */
#include "curve/EditHistory.h"

#include <gtest/gtest.h>

namespace
{
// Bands other than `band` keep the default gain, so two snapshots of the same band differ only in
// the values passed here.
EditSnapshot snapshot (int band, float gain, int selectedBand = 0, float masterGain = 0.75f)
{
    EditSnapshot s;
    s.gains[(size_t) band] = gain;
    s.masterGain = masterGain;
    s.selectedBand = selectedBand;
    return s;
}

/** One press-drag-release from `before` to `after`; returns whether the smoothness check runs. */
bool gesture (EditHistory& history, const EditSnapshot& before, const EditSnapshot& after)
{
    history.beginEditGesture (before);
    return history.endEditGesture (after);
}

// Compares exactly, without a tolerance, because a restored snapshot must be the stored one and
// not a recomputed curve.
void expectSameCurve (const EditSnapshot& actual, const EditSnapshot& expected)
{
    EXPECT_EQ (actual.gains, expected.gains);
    EXPECT_EQ (actual.masterGain, expected.masterGain);
    EXPECT_EQ (actual.selectedBand, expected.selectedBand);
}
} // namespace

// The return value and the new entry are independent: each release after a press asks for the
// smoothness check, while an entry needs a gain or master gain change of more than a tiny
// tolerance. Moving 1.0 to 1.00005 is 0.00005, below 1e-4, and adds nothing; a changed selection
// alone adds nothing either.
TEST (EditHistory, GestureAddsAnEntryOnlyWhenTheCurveChanged)
{
    struct Case
    {
        const char* what;
        EditSnapshot after;
        bool addsEntry;
    };

    const auto before = snapshot (3, 1.0f, 3);
    const Case cases[] = {
        { "press and release without movement", before, false },
        { "only the selection moved", snapshot (3, 1.0f, 9), false },
        { "band moved by less than 1e-4 dB", snapshot (3, 1.00005f, 3), false },
        { "band moved by one step", snapshot (3, 1.1f, 3), true },
        { "master gain moved by 0.001", snapshot (3, 1.0f, 3, 0.751f), true },
        { "master gain moved by less than 1e-4", snapshot (3, 1.0f, 3, 0.75005f), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new history per case, so an entry from one row cannot make canUndo() true in the next.
        EditHistory history;

        EXPECT_TRUE (gesture (history, before, c.after)) << "the smoothness check runs either way";
        EXPECT_EQ (history.canUndo(), c.addsEntry);
        EXPECT_FALSE (history.isGesturePending());
    }
}

TEST (EditHistory, EndWithoutBeginChangesNothingAndSkipsTheCheck)
{
    EditHistory history;
    EXPECT_FALSE (history.endEditGesture (snapshot (0, 5.0f)));
    EXPECT_FALSE (history.canUndo());
}

// The second begin is ignored while a gesture is pending. Undo therefore returns to 2 dB, the
// state before the whole drag, and not to the 4 dB seen midway.
TEST (EditHistory, NestedBeginKeepsTheStateFromTheFirstPress)
{
    const auto atPress = snapshot (6, 2.0f, 6);
    EditHistory history;

    history.beginEditGesture (atPress);
    history.beginEditGesture (snapshot (6, 4.0f, 6));
    ASSERT_TRUE (history.endEditGesture (snapshot (6, 0.0f, 6)));

    // Must hold before back() is called, which is undefined on an empty stack.
    ASSERT_EQ (history.getUndoStack().size(), 1u);
    expectSameCurve (history.getUndoStack().back(), atPress);
}

TEST (EditHistory, TwoDragsUndoneTwiceAndRedoneOnceShowTheFirstDrag)
{
    const auto original = snapshot (2, 0.0f, 2);
    const auto afterFirst = snapshot (2, 3.0f, 2);
    const auto afterSecond = snapshot (2, 5.0f, 2);

    EditHistory history;
    gesture (history, original, afterFirst);
    gesture (history, afterFirst, afterSecond);

    // The caller owns the current state and must pass it in, since each undo stores it for redo.
    // After both undos the undo stack is empty and redo holds afterSecond below afterFirst.
    auto current = afterSecond;
    current = history.undoEdit (current).value();
    expectSameCurve (current, afterFirst);
    current = history.undoEdit (current).value();
    expectSameCurve (current, original);
    // The failed call must leave redo alone too: had it pushed `current`, the redo below would
    // return the original instead of the first drag.
    EXPECT_FALSE (history.undoEdit (current).has_value()) << "nothing left to undo";

    current = history.redoEdit (current).value();
    expectSameCurve (current, afterFirst);
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (history.canRedo());

    // Undo holds the original at this point; the new edit adds the state after the first drag,
    // giving the two entries checked below.
    gesture (history, current, snapshot (2, -1.0f, 2));
    EXPECT_FALSE (history.canRedo()) << "a new edit drops what was undone";
    EXPECT_EQ (history.getUndoStack().size(), 2u);
}

// A click without movement after an undo must not cost the user the undone edit; only a gesture
// that adds an entry clears redo.
TEST (EditHistory, GestureWithoutChangeKeepsTheRedoStack)
{
    EditHistory history;
    gesture (history, snapshot (0, 0.0f), snapshot (0, 1.0f));
    const auto current = history.undoEdit (snapshot (0, 1.0f)).value();

    gesture (history, current, current);
    EXPECT_TRUE (history.canRedo());
}

TEST (EditHistory, UndoRestoresTheSelectedBandOfTheSnapshot)
{
    EditHistory history;
    const auto before = snapshot (7, 0.0f, 3);
    gesture (history, before, snapshot (7, 2.0f, 7));

    // The argument carries selected band 7, and that is what redo returns later; the 3 comes from
    // the snapshot taken at the press.
    const auto restored = history.undoEdit (snapshot (7, 2.0f, 7));
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ (restored->selectedBand, 3);

    const auto redone = history.redoEdit (*restored);
    ASSERT_TRUE (redone.has_value());
    EXPECT_EQ (redone->selectedBand, 7);
}

TEST (EditHistory, EmptyHistoryOffersNothing)
{
    EditHistory history;
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
    EXPECT_FALSE (history.undoEdit (snapshot (0, 1.0f)).has_value());
    EXPECT_FALSE (history.redoEdit (snapshot (0, 1.0f)).has_value());
    EXPECT_TRUE (history.getRedoStack().empty()) << "a failed undo must not push the current state";
}

TEST (EditHistory, ClearEmptiesBothStacksAndDropsThePendingGesture)
{
    EditHistory history;
    gesture (history, snapshot (0, 0.0f), snapshot (0, 1.0f));
    gesture (history, snapshot (0, 1.0f), snapshot (0, 2.0f));
    // Leaves one entry on each stack, and the begin that follows adds a pending gesture, so
    // clear() has all three to remove.
    ASSERT_TRUE (history.undoEdit (snapshot (0, 2.0f)).has_value());
    history.beginEditGesture (snapshot (0, 1.0f));

    history.clear();

    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());
    EXPECT_FALSE (history.isGesturePending());
    // A release arriving after clear() counts as an end without a begin: no check, and no entry
    // for the canUndo() below to find.
    EXPECT_FALSE (history.endEditGesture (snapshot (0, 9.0f)));
    EXPECT_FALSE (history.canUndo());
}
