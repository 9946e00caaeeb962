#pragma once

#include "editor/window/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** "Safe headroom": the switch, and under it the gain it applies to the music for the curve
    now playing ("Output -6.3 dB"), empty while it is off.

    Both are direct children of the window with their member names as component IDs. The
    window hands the switch's clicks to the processor and shows what the processor applies,
    so a restored project or another window's change shows here too. */
class HeadroomControl
{
public:
    HeadroomControl();

    void addTo (juce::Component& window);
    void layOut (const EditorLayout& layout);

    /** Shows the switch's state and the gain; repaints only what changed. */
    void show (bool on, float gainDb);

    /** The user flipped the switch (not called by show()). */
    std::function<void (bool on)> onSwitch;

    /** The gain line: "Output -6.3 dB" ("Output 0.0 dB" for a curve that only cuts), empty
        while the switch is off. */
    static juce::String gainText (bool on, float gainDb);

    static constexpr const char* tooltip = "Lowers your music by the curve's largest boost, so that nothing the correction boosts "
                                           "can go above full scale. Kept with the project.";

    juce::ToggleButton safeHeadroomToggle { "Safe headroom" };
    juce::Label headroomGainLabel;

    JUCE_DECLARE_NON_COPYABLE (HeadroomControl)
};
