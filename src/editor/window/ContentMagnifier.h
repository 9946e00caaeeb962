#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the window draws its content larger than designed (see EditorLayout::contentScale):
    each of its children is laid out in designed units and drawn through a scale transform. */
namespace ContentMagnifier
{
/** Gives `child` `bounds` in designed units, drawn at `scale`. */
void place (juce::Component& child, juce::Rectangle<int> bounds, float scale);

/** Draws every child of `window` at `scale`, except the framework's own: the host's resize
    corner and `tooltipWindow` place themselves in the window's real pixels. */
void magnifyChildren (juce::Component& window, float scale, const juce::Component* tooltipWindow);
} // namespace ContentMagnifier
