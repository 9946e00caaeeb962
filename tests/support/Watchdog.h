#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testutils
{
/** Ends the whole test program with a message when the scope it guards has not finished within
    its limit. A call that loops forever cannot be interrupted from another thread, so a test of
    "this must not hang" otherwise only fails at the suite's time limit, with no word of which
    input hung. The limit is a hang guard, far above any plausible run time, not a timing. */
class Watchdog
{
public:
    Watchdog (juce::String whatToName, std::chrono::seconds limit)
        : what (std::move (whatToName))
        , thread ([this, limit] {
            const auto deadline = std::chrono::steady_clock::now() + limit;

            while (! finished.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));

            if (! finished.load())
            {
                std::fprintf (stderr, "%s has not finished after %d s\n", what.toRawUTF8(), (int) limit.count());
                std::abort();
            }
        })
    {
    }

    ~Watchdog()
    {
        finished = true;
        thread.join();
    }

private:
    juce::String what;
    std::atomic<bool> finished { false };
    std::thread thread;
};
} // namespace testutils
