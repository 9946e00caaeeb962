#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// Internal to JUCE on Linux (juce_linux_Messaging.cpp) but exported. The test programs are
// built without JUCE_MODAL_LOOPS_PERMITTED, so runDispatchLoopUntil is not available; this
// is the one place that relies on the internal call.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testutils
{
/** Delivers every message already waiting on the message thread: posted calls, button
    clicks, repaints. */
inline void pumpPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Keeps delivering messages for `milliseconds`, so that timers get their turns. */
inline void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    do
    {
        pumpPendingMessages();
        juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounterHiRes() < end);

    pumpPendingMessages();
}

/** Delivers messages until `condition` holds or `timeoutMs` has passed; returns whether it
    held. Timer-driven behaviour is checked with this rather than fixed sleeps, so a slow
    machine makes a test slower, not flaky. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        pumpPendingMessages();
        juce::Thread::sleep (1);
    }

    return true;
}
} // namespace testutils
