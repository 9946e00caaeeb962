/*
 * Builds a fresh popup menu of the guided session's entries, so that each one's enabled state
 * comes from the offer passed in that call.
 */
#include "editor/window/GuidedMenu.h"

namespace GuidedMenu
{
juce::PopupMenu build (const Offer& offer)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Guided Calibration");
    menu.addItem (preciseItem, "Precise", offer.start);
    menu.addItem (quickItem, "Quick", offer.start);
    menu.addItem (resumeItem, "Resume", offer.start && offer.resume);
    menu.addSeparator();
    menu.addItem (verifyItem, "Verify", offer.start && offer.verify);
    return menu;
}
} // namespace GuidedMenu
