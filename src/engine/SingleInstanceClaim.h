#pragma once

#include "engine/UserLockFile.h"

#include <atomic>
#include <memory>

/** Whether this plug-in instance is the one that may process.

    The rule holds per user account: each account has a lock file of its own, so one account's
    instance never silences another's, and an account that cannot open or lock its file does
    not count as holding it (it stays silent rather than loud).

    Two layers: an instance first claims a process-wide flag, and only the holder of that flag
    takes the lock file, which then decides between processes. The flag keeps a second instance
    in the same host process out without relying on how a platform's lock treats two openings
    in one process.

    An instance that loses the race asks again with tryClaim() (the processor does so on the
    message thread, several times a second), so once the holder is gone, in this process or
    another, one of the waiting instances takes over. The holder releases both layers only when
    it is destroyed, after its last block, so two instances never process at the same moment. */
class SingleInstanceClaim
{
public:
    static constexpr const char* kLockName = "Nimbrel.Sonvel.SingleInstance";

    /** Claims the current account's lock file for kLockName. */
    SingleInstanceClaim();

    /** Claims the given lock file (tests point this at a folder of their own). */
    explicit SingleInstanceClaim (const juce::File& lockFile);

    ~SingleInstanceClaim();

    /** Tries to take the claim when it is not held; returns whether it is held now. Call from
        one thread at a time (the message thread); isHeld() may be read from any thread. */
    bool tryClaim();

    bool isHeld() const noexcept { return held.load (std::memory_order_acquire); }

private:
    juce::File lockFile;
    std::unique_ptr<UserLockFile> lock;
    std::atomic<bool> held { false };

    JUCE_DECLARE_NON_COPYABLE (SingleInstanceClaim)
};
