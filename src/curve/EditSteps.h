#pragma once

#include "curve/CurveDocument.h"
#include "curve/EditHistory.h"

#include <functional>
#include <optional>
#include <vector>

/** The undo and redo steps of the working curve: what a step keeps (the document's bands and
    ears, the master gain and the selected band), a gesture as one step however many values it
    passes through, an edit made in one go, and a change that came from outside any gesture
    (the host, the master gain's text box), joined by the band changes that arrive with it.

    The master gain and the selected band belong to the window, which hands them over as
    functions. Message thread only. */
class EditSteps
{
public:
    struct Window
    {
        std::function<float()> getMasterGain;

        /** Sets the master gain as its control does, running its change handler. */
        std::function<void (float)> setMasterGain;
        std::function<int()> getSelectedBand;
        std::function<void (int)> selectBand;
    };

    EditSteps (CurveDocument& document, EditHistory& history, Window window);

    /** The step as things are now. */
    EditSnapshot current() const;

    void beginGesture();

    /** True when the gesture ended with a new step: it changed something. */
    bool endGesture();

    /** What changed since `before` is one step. */
    void record (const EditSnapshot& before) { history.recordEdit (before, current()); }

    /** As `record`, but when a gesture is under way the change joins that gesture's step. */
    void recordUnlessInGesture (const EditSnapshot& before);

    void undo();
    void redo();

    EditHistory& getHistory() noexcept { return history; }

    /** Runs `edit`, an edit made in one go, as one step. */
    template <typename Edit>
    void recordEdit (Edit&& edit)
    {
        const auto before = current();
        edit();
        record (before);
    }

    /** A master gain change from outside a gesture, not made by the window itself: the start
        of a step of its own, which waits for the band changes that come with it. Returns
        whether it started one. */
    bool externalChangeStarted (float previousMasterGain);

    /** The start of the waiting external step, or now when none waits; none waits afterwards. */
    EditSnapshot takeExternalStart();

    /** A reset drops whatever gesture or external step was under way. */
    void dropPendingSteps();

private:
    /** The current step for undoing or redoing the newest step of `stack`. */
    EditSnapshot currentFor (const std::vector<EditSnapshot>& stack) const;
    void apply (const EditSnapshot& snapshot);

    CurveDocument& document;
    EditHistory& history;
    Window window;
    std::optional<EditSnapshot> externalStart;
};
