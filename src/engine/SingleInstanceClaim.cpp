#include "engine/SingleInstanceClaim.h"

#include <atomic>

namespace
{
std::atomic<bool> claimedInThisProcess { false };
}

SingleInstanceClaim::SingleInstanceClaim()
    : SingleInstanceClaim (UserLockFile::fileForCurrentUser (kLockName))
{
}

SingleInstanceClaim::SingleInstanceClaim (const juce::File& lockFile)
{
    bool expected = false;

    if (! claimedInThisProcess.compare_exchange_strong (expected, true))
        return;

    lock = std::make_unique<UserLockFile> (lockFile);
    held = lock->isHeld();

    if (! held)
    {
        lock.reset();
        claimedInThisProcess.store (false);
    }
}

SingleInstanceClaim::~SingleInstanceClaim()
{
    if (! held)
        return;

    lock.reset();
    claimedInThisProcess.store (false);
}
