#pragma once

#include "curve/CalibrationStats.h"
#include "curve/EarGains.h"

#include <optional>

/** One undo or redo entry: the working curve (its shared values and each ear's offsets) and
    the selected band as they were. */
struct EditSnapshot
{
    BandGains gains {};
    float masterGain = 0.0f;
    int selectedBand = 0;
    EarGains::Offsets ears {};

    /** The calibration marks too, for a step that changes them (reset to factory defaults
        clears them; its undo brings them back). Gestures leave the marks alone and carry none. */
    struct Calibration
    {
        CalibrationStats curve;
        EarStatistics ears {};
    };

    std::optional<Calibration> calibration {};
};
