#pragma once

#include "engine/UserLockFile.h"

#include <memory>

/** Decides once, at construction, whether this plug-in instance is the one that may process.

    The rule holds per user account: each account has a lock file of its own, so one account's
    instance never silences another's, and an account that cannot open or lock its file does
    not count as holding it (it stays silent rather than loud).

    Two layers: an instance first claims a process-wide flag, and only the holder of that flag
    takes the lock file, which then decides between processes. The flag keeps a second instance
    in the same host process out without relying on how a platform's lock treats two openings
    in one process. An instance that loses either race stays silent for its whole life, even
    after the holder is gone; one constructed after the holder is gone claims anew. */
class SingleInstanceClaim
{
public:
    static constexpr const char* kLockName = "Nimbrel.Sonvel.SingleInstance";

    /** Claims the current account's lock file for kLockName. */
    SingleInstanceClaim();

    /** Claims the given lock file (tests point this at a folder of their own). */
    explicit SingleInstanceClaim (const juce::File& lockFile);

    ~SingleInstanceClaim();

    bool isHeld() const noexcept { return held; }

private:
    std::unique_ptr<UserLockFile> lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (SingleInstanceClaim)
};
