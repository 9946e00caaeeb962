#pragma once

#include "editor/look/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The start-up cover: the window's background with the bar logo settling into the glowing
    line and the product name, for 2.45 s. It swallows every click, so nothing under it can
    be used while it shows, and on its first tick at or after the end it hands the window
    back to the window, which then runs the start-up chooser if one was asked for.

    A click on it, or Escape in the window, skips the rest: the cover goes at its next tick
    and the click reaches nothing beneath. */
class SplashComponent : public juce::Component,
                        private juce::Timer
{
public:
    /** `onFinished` runs once, on the first tick at or after the end; it may delete this
        component. */
    explicit SplashComponent (std::function<void()> onFinished);

    /** Reads time from `clock` from now on and starts the animation again. */
    void setClock (AnimationClock clock);

    double getElapsedSeconds() const;

    /** Ends the splash at its next tick (a frame later), not inside the caller's event. */
    void skip() noexcept { skipped = true; }
    bool isSkipped() const noexcept { return skipped; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    std::function<void()> onFinished;
    AnimationClock clock = systemAnimationClock();
    double startTimeMs = 0.0;
    bool skipped = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplashComponent)
};
