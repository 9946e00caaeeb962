#pragma once

#include "engine/BandLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The band values the window shows, one hidden slider per band. The graph reads and moves
    them, undo and redo set them, and each change runs `onBandChange`, which the window
    points at the curve document. They are never on screen, so they have no component IDs. */
class BandSliders
{
public:
    BandSliders();

    /** Takes the values the project stored, with any outside `limit` pulled inside it; the
        band parameters keep what the project stored, so the equaliser goes on playing the
        committed curve until the user edits or loads one, even under a tighter limit. */
    void setUp (const BandGains& stored, float limit);

    float getGain (int band) const { return (float) sliders[(size_t) clampBand (band)].getValue(); }
    void setGain (int band, float gainDb, juce::NotificationType notification) { sliders[(size_t) clampBand (band)].setValue (gainDb, notification); }

    juce::Slider& getSlider (int band) { return sliders[(size_t) clampBand (band)]; }

    std::function<void (int band)> onBandChange;

private:
    std::array<juce::Slider, kNumBands> sliders;

    JUCE_DECLARE_NON_COPYABLE (BandSliders)
};
