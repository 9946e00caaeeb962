#pragma once

#include "engine/CorrectionEqualiser.h"
#include "engine/Ear.h"

/** The correction for each ear: the left output channel runs the left chain and the right
    channel the right one, each a full CorrectionEqualiser (interaction solve, double
    precision, glides). A mono output runs the left chain only, which the caller gives the
    curve both ears share.

    While both ears ask for the same curve (a linked curve), the right chain takes the left
    one's solve instead of solving again, so a linked curve costs what a single chain on two
    channels did; a per-ear curve solves twice on a change and filters the same number of
    channels.

    Audio thread only, allocation-free after prepare(). */
class EarEqualisers
{
public:
    void prepare (double sampleRate, int maximumBlockSize);

    /** The correction wanted at the band's centre for one ear (both counts as the left). */
    void setBandGain (Ear ear, int band, float gainDb) noexcept;

    /** Channel 0 through the left chain, channel 1 through the right. A channel past the
        second is no output of the plug-in's (a wider input than output) and is cleared. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    CorrectionEqualiser& ear (Ear which) noexcept { return which == Ear::right ? right : left; }
    const CorrectionEqualiser& ear (Ear which) const noexcept { return which == Ear::right ? right : left; }

private:
    CorrectionEqualiser left, right;
};
