#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The menu of the Guided button beside Play: the guided session's ways in. */
namespace GuidedMenu
{
enum Item
{
    preciseItem = 1,
    quickItem,
    resumeItem,
    verifyItem
};

/** What the menu offers now. */
struct Offer
{
    /** Calibration mode, no guided match or check waiting for an answer. */
    bool start = false;

    /** The curve holds a session left unfinished. */
    bool resume = false;

    /** A finished calibration to check (no session left unfinished). */
    bool verify = false;
};

/** The four items, each with the caption of its button in the band panel, enabled as `offer`
    says. */
juce::PopupMenu build (const Offer& offer);
} // namespace GuidedMenu
