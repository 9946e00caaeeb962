/*
 * Shows a notice over the graph and counts it down by timer ticks until it hides itself; calling
 * show again restarts the count.
 */
#include "editor/window/SmoothnessNotice.h"

#include "curve/SmoothnessCheck.h"

void SmoothnessNotice::show (const juce::String& text, int ticks, juce::Rectangle<int> graphBounds, const juce::String& noticeTitle)
{
    // The text must be set before placeOver, which measures it to find the height. Double line
    // breaks become single ones to keep the notice low.
    setNotice (noticeTitle.isNotEmpty() ? noticeTitle : juce::String (kSmoothnessWarningTitle), text.replace ("\n\n", "\n"));
    setVisible (true);
    ticksLeft = ticks;
    placeOver (graphBounds);
}

void SmoothnessNotice::hide()
{
    ticksLeft = 0;
    setVisible (false);
}

void SmoothnessNotice::tick()
{
    if (ticksLeft > 0 && --ticksLeft == 0)
        hide();
}

void SmoothnessNotice::placeOver (juce::Rectangle<int> graphBounds)
{
    const auto plot = graphBounds.reduced (56, 20);
    const auto width = juce::jmin (440, plot.getWidth());
    const auto height = juce::jmin (getPreferredHeight (width), plot.getHeight());

    setBounds (plot.getX() + (plot.getWidth() - width) / 2, plot.getY(), width, height);
    toFront (false);
}
