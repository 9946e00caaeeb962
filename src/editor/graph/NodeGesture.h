#pragma once

#include "curve/CalibrationStats.h"

class BandEditing;
class CalibrationSession;
class CurveDocument;

/** One band held in the graph, from the press (or the first arrow key) to its release: one
    undo step however many values it passes through, the band's noise while the reference
    plays or the band's audition over the music in fine-tune mode, and at the release the
    calibration record of what the gesture did. Plain logic over the document, the window's
    BandEditing and the session, so the graph's component only turns events into these calls. */
class NodeGesture
{
public:
    NodeGesture (CurveDocument& document, BandEditing& bands, CalibrationSession& session);

    /** A press on `band`: selects it and starts the gesture; with `audition` in fine-tune
        mode it auditions the band, otherwise a playing reference gives way to the band's noise. */
    void begin (int band, bool audition);

    /** Moves the held band to `gainDb`, within the correction limit. */
    void moveTo (float gainDb);

    /** The release: records the calibration, gives the reference back, ends the audition and
        the undo step. */
    void end();

    /** An arrow key held on `band`: the first step starts a keyboard gesture, each step moves
        the band by `deltaDb` on the 0.1 dB grid. False when a mouse gesture holds a band. */
    bool stepKey (int band, float deltaDb);

    /** The arrow keys are up, or the focus left: the keyboard gesture ends, if there is one. */
    void endKeyboard();

    /** A double-click or Delete: the band to 0 dB as one edit that counts as calibrating it. */
    void resetToZero (int band);

    bool isActive() const noexcept { return draggedBand >= 0; }
    int getBand() const noexcept { return draggedBand; }
    int getAuditionedBand() const noexcept { return auditionedBand; }
    bool isKeyboard() const noexcept { return keyboardGesture; }

    /** The held band's value at the press, where a drag measures from. */
    float getStartGain() const noexcept { return dragStart.dragStartGain; }

private:
    CurveDocument& document;
    BandEditing& bands;
    CalibrationSession& session;

    int draggedBand = -1;
    int auditionedBand = -1;
    CalibrationStats::DragStart dragStart;
    bool keyboardGesture = false;
};
