#include "engine/SingleInstanceClaim.h"

#include <atomic>

namespace
{
std::atomic<bool> claimedInThisProcess { false };
}

SingleInstanceClaim::SingleInstanceClaim()
{
    bool expected = false;

    if (! claimedInThisProcess.compare_exchange_strong (expected, true))
        return;

    systemLock = std::make_unique<juce::InterProcessLock> (kLockName);
    held = systemLock->enter (0);

    if (! held)
    {
        systemLock.reset();
        claimedInThisProcess.store (false);
    }
}

SingleInstanceClaim::~SingleInstanceClaim()
{
    if (! held)
        return;

    systemLock->exit();
    systemLock.reset();
    claimedInThisProcess.store (false);
}
