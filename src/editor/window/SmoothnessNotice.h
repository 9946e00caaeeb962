#pragma once

#include "editor/window/WindowNotice.h"

/** The smoothness warning after an edit, over the top of the graph for a few seconds. It
    never takes a click, so it cannot eat a double-click on a node. */
class SmoothnessNotice : public WindowNotice
{
public:
    /** Shows `text` for `ticks` ticks of the window's timer, placed over `graphBounds`, under
        `noticeTitle` (the smoothness warning's unless given). */
    void show (const juce::String& text, int ticks, juce::Rectangle<int> graphBounds, const juce::String& noticeTitle = {});
    void hide();

    /** One tick of the window's timer: the notice goes when its time is up. */
    void tick();

    /** Over the top of the plot, clear of the gain labels on the left, where a jagged curve's
        nodes are least likely to be. */
    void placeOver (juce::Rectangle<int> graphBounds);

private:
    int ticksLeft = 0;
};
