#pragma once

#include "curve/CalibrationSession.h"
#include "curve/CurveDocument.h"
#include "curve/EditSteps.h"
#include "editor/window/CalibrationBalanceControl.h"
#include "editor/window/SelectedBandInfoComponent.h"
#include "editor/window/WindowNotices.h"

#include <functional>

/** The guided session and the check, as the window runs them: the band panel's guided,
    verify and answer buttons and the Guided button's menu wired to the calibration session; what a match or a change of
    the session's state does to the curve and the window (the band it leads selected, the
    curve kept when it ends); and the bands no one can match by ear, filled from their
    neighbours on a commit. Plain code: it is given what it works on, and asks the window
    through `Window` for the rest. */
class GuidedSessionControl : private CurveDocument::Listener
{
public:
    struct Window
    {
        std::function<float()> getMasterGain;
        std::function<bool()> isFineTuneModeOn;
        std::function<int()> getSelectedBand;
        std::function<void (int band)> selectBand;
        std::function<void()> focusGraph;

        /** Ends an edit gesture as the user's own end: the smoothness check follows. */
        std::function<void()> endEditGesture;

        /** The calibrated-band count changed. */
        std::function<void()> calibrationChanged;

        /** Bands were filled from their neighbours. */
        std::function<void()> repaintGraph;

        /** The session's state changed: the transport's buttons, the progress and the graph
            show it. */
        std::function<void()> sessionShown;
    };

    GuidedSessionControl (CalibrationSession& session,
                          CurveDocument& document,
                          EditSteps& editSteps,
                          const CalibrationBalanceControl& balance,
                          WindowNotices& notices,
                          SelectedBandInfoComponent& bandPanel,
                          Window window);

    /** From now on the buttons follow the document: each ear keeps its own guided record, so
        they follow an ear chosen by undo, a restored project or linking. */
    void followDocument() { subscription = document.subscribe (*this); }

    /** A confirmed match: the band's working value, one undo step, the band calibrated. */
    void setMatchedBandValue (int band, float gainDb);

    /** The session started, moved on, paused or ended. A session left or ended is kept with
        the curve at once, so it can be resumed from the file even if the window closes now. */
    void sessionStateChanged();

    /** The band panel's guided and verify buttons, for the selected band and mode. */
    void updateControls();

    /** The band panel's comparison for `band`: the reference or, chained, its anchor band. */
    void showComparison (int band);

    /** The Guided button's menu under `button`, and what its chosen item starts. */
    void showMenu (juce::Component& button);

    /** Bands not matchable by ear at this level take their value from their neighbours (on
        commit), one undo step, and the window says so. */
    void fillUnmatchableBands();

private:
    void documentChanged() override { updateControls(); }

    void startGuided (bool precise);
    void resume();
    void startVerification();
    void menuItemChosen (int item);

    CalibrationSession& session;
    CurveDocument& document;
    EditSteps& editSteps;
    const CalibrationBalanceControl& balance;
    WindowNotices& notices;
    SelectedBandInfoComponent& bandPanel;
    Window window;

    bool wasGuided = false;
    CurveDocument::Subscription subscription;

    JUCE_DECLARE_NON_COPYABLE (GuidedSessionControl)
};
