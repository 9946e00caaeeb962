#pragma once

#include "engine/BandLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A small drawing of a curve in a library row: the 24 band gains as one smooth line on a
    log-frequency axis, -12 dB at the bottom edge and +12 dB at the top, with nothing else
    around it. It takes no clicks, so a press on it selects the row beneath. */
class MiniCurvePreview : public juce::Component
{
public:
    MiniCurvePreview();

    void setGains (const BandGains& newGains);
    const BandGains& getGains() const noexcept { return gains; }

    /** The line for `gains` in a preview with local bounds `bounds`: inset by 4 at the sides
        and 3 at the top and bottom. Gains beyond +-12 dB go past the edges, not clamped. */
    static juce::Path makeCurvePath (const BandGains& gains, juce::Rectangle<float> bounds);

    void paint (juce::Graphics&) override;

private:
    BandGains gains {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniCurvePreview)
};
