#pragma once

#include "curve/EarGains.h"

/** One undo or redo entry: the working curve (its shared values and each ear's offsets) and
    the selected band as they were. */
struct EditSnapshot
{
    BandGains gains {};
    float masterGain = 0.0f;
    int selectedBand = 0;
    EarGains::Offsets ears {};
};
