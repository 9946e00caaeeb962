#pragma once

#include "storage/Preferences.h"

/** What the graph needs of the window, beyond the curve document and the calibration session
    it reads and edits directly: the preferences, the selected band, the edit gestures (one
    undo step each) and the transport's state after a press changed the noise. The window
    implements it; the graph never sees the window itself. */
class BandEditing
{
public:
    virtual ~BandEditing() = default;

    virtual Preferences readPreferences() const = 0;

    virtual int getSelectedBand() const = 0;

    /** Selects a band: its noise, the band panel and the graph follow. */
    virtual void selectBand (int band) = 0;

    /** One gesture is one undo step, however many values it passes through. */
    virtual void beginEditGesture() = 0;
    virtual void endEditGesture() = 0;

    /** The graph switched the processor's noise (band noise under a press, the reference after
        it): the transport buttons follow. */
    virtual void noiseModeChanged() = 0;
};
