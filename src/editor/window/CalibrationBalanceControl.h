#pragma once

#include "curve/CalibrationChoice.h"
#include "curve/CurveDocument.h"
#include "curve/MatchableBands.h"
#include "storage/Preferences.h"

class ZadaruzorOvovadidedAudioProcessor;

/** What the open curve is matched with (its calibration choice) and the balance of band
    levels the processor plays for it, kept up to date with the choice and the sample rate;
    and which bands can be matched by ear at that balance. Plain code: no component. */
class CalibrationBalanceControl
{
public:
    explicit CalibrationBalanceControl (ZadaruzorOvovadidedAudioProcessor& processor);

    const CalibrationChoice& getChoice() const noexcept { return choice; }

    /** The open curve's choice from now on (a curve opened or made), applied at once.
        Returns whether the processor's balance was recomputed. */
    bool use (const CalibrationChoice& newChoice);

    /** The window's tick. A window opening over a curve plays that curve's band levels; with
        none open, the settings' choice. A new sample rate needs the balance again (the top
        bands move). Returns whether the processor's balance was recomputed. */
    bool refresh (const CurveDocument& document, const Preferences& settings);

    /** The bands the band noise can be matched by ear at this balance, width, colour and
        master level. */
    MatchableBands::Mask bandsMatchedByEar (float masterLevel) const;

    /** What each band is matched against at this balance, width and colour: -1 for the
        reference, or a chained band's comparison band. */
    std::array<int, kNumBands> comparisonBands() const;

    /** Bands not matchable by ear take their value from their neighbours (a linked, balanced
        curve only). Returns whether any band moved. */
    bool fillUnmatchableBands (CurveDocument& document, float masterLevel) const;

private:
    bool apply();

    ZadaruzorOvovadidedAudioProcessor& processor;
    CalibrationChoice choice;
    bool settled = false;
};
