#pragma once

#include "engine/BandLayout.h"

/** One undo or redo entry: the working curve and the selected band as they were. */
struct EditSnapshot
{
    BandGains gains {};
    float masterGain = 0.0f;
    int selectedBand = 0;
};
