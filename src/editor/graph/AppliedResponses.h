#pragma once

#include "editor/graph/AppliedResponseCurve.h"

class ZadaruzorOvovadidedAudioProcessor;

/** What the equaliser applies, as the graph draws it under the nodes: one response line, or
    one for each ear while it plays a per-ear curve. Read from the band parameters, the ears'
    offsets, the Flat comparison and the sample rate the processor holds; recomputed only when
    one of them changed. */
class AppliedResponses
{
public:
    /** Reads the processor; true when a line changed (or the per-ear choice did), so the caller
        repaints. `fineTuneOn` tells whether the Flat comparison can take the correction away. */
    bool refresh (ZadaruzorOvovadidedAudioProcessor& processor, bool fineTuneOn);

    /** The plot's range in dB either side of 0: `correctionLimit`, or more while the lines
        drawn go beyond it (up to the band limit), so that they are never cut off. */
    float gainRange (float correctionLimit) const;

    const AppliedResponseCurve& both() const noexcept { return appliedResponse; }
    const AppliedResponseCurve& left() const noexcept { return appliedLeftResponse; }
    const AppliedResponseCurve& right() const noexcept { return appliedRightResponse; }

    /** Whether the equaliser plays a per-ear curve, drawn as a line for each ear. */
    bool isShowingEars() const noexcept { return showingEarResponses; }

private:
    AppliedResponseCurve appliedResponse;
    AppliedResponseCurve appliedLeftResponse, appliedRightResponse;
    bool showingEarResponses = false;
};
