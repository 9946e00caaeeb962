#pragma once

#include "editor/look/AnimationClock.h"

namespace testutils
{
/** A clock that moves only when the test moves it, so an animation shows exactly the moment
    a test asks for, however slowly the machine runs. Hand `get()` to an animation, which
    starts from the time at that moment; then `setSeconds` moves it. */
struct FakeAnimationClock
{
    AnimationClock get()
    {
        return [this] { return nowMs; };
    }

    /** Time since the animation was handed this clock. */
    void setSeconds (double seconds)
    {
        nowMs = startMs + seconds * 1000.0;
    }

    double startMs = 50000.0;
    double nowMs = startMs;
};
} // namespace testutils
