/*
 * Takes the process flag, then the lock file, and gives both back if the second step fails.
 */
#include "engine/SingleInstanceClaim.h"

namespace
{
std::atomic<bool> claimedInThisProcess { false };
}

SingleInstanceClaim::SingleInstanceClaim()
    : SingleInstanceClaim (UserLockFile::fileForCurrentUser (kLockName))
{
}

SingleInstanceClaim::SingleInstanceClaim (const juce::File& lockFileToUse)
    : lockFile (lockFileToUse)
{
    tryClaim();
}

SingleInstanceClaim::~SingleInstanceClaim()
{
    // A waiting instance must not clear the flag, which may belong to another instance.
    if (! isHeld())
        return;

    held.store (false, std::memory_order_release);
    lock.reset();
    // Cleared last, so the next claimant in this process finds the file lock already released.
    claimedInThisProcess.store (false);
}

bool SingleInstanceClaim::tryClaim()
{
    if (isHeld())
        return true;

    bool expected = false;

    if (! claimedInThisProcess.compare_exchange_strong (expected, true))
        return false;

    lock = std::make_unique<UserLockFile> (lockFile);

    if (! lock->isHeld())
    {
        lock.reset();
        claimedInThisProcess.store (false);
        return false;
    }

    held.store (true, std::memory_order_release);
    return true;
}
