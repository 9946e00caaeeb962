#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Milliseconds from some fixed point, read by the window's animations on every frame. The
    product reads the framework's high-resolution counter; a test hands in its own, so a
    frame shows the moment the test chose however slowly the machine runs. */
using AnimationClock = std::function<double()>;

inline AnimationClock systemAnimationClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}
