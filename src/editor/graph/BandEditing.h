#pragma once

#include "storage/Preferences.h"

/** What the graph edits through: the band values as the window holds them, the selected band,
    the edit gestures and the noise state around a press. The window implements it; the graph
    never sees the window itself, so it can be built over anything that keeps bands. */
class BandEditing
{
public:
    virtual ~BandEditing() = default;

    virtual float getBandGain (int band) const = 0;

    /** Sets a band as a user's edit does: the window carries it to the document, the band
        noise and the metrics. */
    virtual void setBandGain (int band, float gainDb) = 0;

    virtual float clampToCorrectionLimit (float gainDb) const = 0;
    virtual Preferences readPreferences() const = 0;

    virtual int getSelectedBand() const = 0;
    virtual void selectBand (int band) = 0;

    /** One gesture is one undo step, however many values it passes through. */
    virtual void beginEditGesture() = 0;
    virtual void endEditGesture() = 0;

    virtual bool isFineTuneModeOn() const = 0;
    virtual bool isReferencePlaying() const = 0;
    virtual void startAudition (int band) = 0;

    /** The graph switched the processor's noise (band noise under a press, the reference after
        it): the transport buttons follow. */
    virtual void noiseModeChanged() = 0;

    /** A band's calibration changed: the progress display follows. */
    virtual void calibrationChanged() = 0;

    /** A gesture ended: everything that shows the curve or its scores repaints. */
    virtual void curveDisplaysChanged() = 0;
};
