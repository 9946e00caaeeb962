#pragma once

#include "engine/CalibrationBalance.h"
#include "engine/HeadphoneTarget.h"

/** What a curve was matched with: balanced band levels toward a target at a listening level,
    or the raw levels (each band at the reference's RMS) of curves made before the balance
    existed. `recorded` says whether the curve file holds the choice; a curve that does not
    (every older file) reads as raw levels and is written back without it, byte for byte. */
struct CalibrationChoice
{
    bool recorded = false;
    bool balanced = false;
    int target = HeadphoneTarget::kHarmanOverEar2018;
    int level = ListeningLevel::kModerate;

    /** A new curve's choice from the user's settings. */
    static CalibrationChoice forNewCurve (bool balanced, int target, int level) noexcept
    {
        return { true, balanced, HeadphoneTarget::clampTarget (target), ListeningLevel::clampLevel (level) };
    }

    bool operator== (const CalibrationChoice& other) const noexcept
    {
        return recorded == other.recorded && balanced == other.balanced && target == other.target && level == other.level;
    }

    bool operator!= (const CalibrationChoice& other) const noexcept { return ! operator== (other); }
};
