#include "storage/CurveEditLock.h"

#include <set>

namespace
{
/** The lock files this process holds, by full path. Windows' named lock lets a second opening
    in the same process through, so two instances in one host would both believe they held
    the curve without this. */
struct HeldInProcess
{
    juce::CriticalSection guard;
    std::set<juce::String> paths;
};

HeldInProcess& heldInProcess()
{
    static HeldInProcess held;
    return held;
}

bool isHeldInProcess (const juce::File& lockFile)
{
    auto& held = heldInProcess();
    const juce::ScopedLock scope (held.guard);
    return held.paths.count (lockFile.getFullPathName()) > 0;
}
} // namespace

CurveEditLock::CurveEditLock (const DataRoot& dataRoot)
    : root (dataRoot)
{
}

CurveEditLock::~CurveEditLock()
{
    release();
}

juce::File CurveEditLock::lockFileFor (const juce::File& curveFile) const
{
    // A library curve's file name has no folder in it, so the lock stays inside "Locks".
    return root.getChild ("Locks").getChildFile (curveFile.getFileName() + ".lock");
}

bool CurveEditLock::isHolding (const juce::File& curveFile) const
{
    return lock != nullptr && curveFile != juce::File() && heldCurve == curveFile;
}

bool CurveEditLock::hold (const juce::File& curveFile)
{
    if (isHolding (curveFile))
        return true;

    release();

    if (curveFile == juce::File())
        return false;

    const auto lockFile = lockFileFor (curveFile);

    if (isHeldInProcess (lockFile) || ! lockFile.getParentDirectory().createDirectory())
        return false;

    auto taken = std::make_unique<UserLockFile> (lockFile);

    if (! taken->isHeld())
        return false;

    {
        auto& held = heldInProcess();
        const juce::ScopedLock scope (held.guard);
        held.paths.insert (lockFile.getFullPathName());
    }

    lock = std::move (taken);
    heldCurve = curveFile;
    heldLockFile = lockFile;
    return true;
}

void CurveEditLock::release()
{
    if (lock == nullptr)
        return;

    {
        auto& held = heldInProcess();
        const juce::ScopedLock scope (held.guard);
        held.paths.erase (heldLockFile.getFullPathName());
    }

    lock.reset();
    heldCurve = juce::File();
    heldLockFile = juce::File();
}

bool CurveEditLock::removeLockFileOf (const juce::File& curveFile)
{
    if (curveFile == juce::File())
        return true;

    const auto lockFile = lockFileFor (curveFile);

    if (! lockFile.existsAsFile())
        return true;

    if (isHolding (curveFile))
        return lockFile.deleteFile();

    if (isHeldInProcess (lockFile))
        return false;

    // Removed while the lock is ours: a window that opened the file just before finds, once
    // it has the lock, that the file has gone and takes a fresh one.
    const UserLockFile probe (lockFile);
    return probe.isHeld() && lockFile.deleteFile();
}

bool CurveEditLock::isHeldElsewhere (const juce::File& curveFile) const
{
    if (curveFile == juce::File() || isHolding (curveFile))
        return false;

    const auto lockFile = lockFileFor (curveFile);

    if (isHeldInProcess (lockFile))
        return true;

    // Nobody has ever taken it, or the folder cannot be made: nothing stands in the way.
    if (! lockFile.existsAsFile())
        return false;

    // Taking the lock for a moment is the one way to learn that nobody holds it; a lock file
    // whose process has gone is free.
    const UserLockFile probe (lockFile);
    return ! probe.isHeld();
}
