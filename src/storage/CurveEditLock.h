#pragma once

#include "engine/UserLockFile.h"
#include "storage/DataRoot.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Which window is editing a library curve.

    A window holds the lock of the curve it has open for as long as it has it open. Its
    commits keep writing that curve's autosave, so another window (another instance in the
    same host, or a host of its own) that finds the lock taken must neither offer that autosave
    for recovery nor write over it.

    Each lock is an flock() on a file of its own in the data root's "Locks" folder
    (UserLockFile), so it ends with the process that took it: the lock file a crashed host
    leaves behind is held by nobody and keeps no curve locked. Lock files stay in place when
    released. The lock file of a curve that was renamed or deleted is removed, but only while
    this window holds its lock (UserLockFile tells a lock on a removed file from one on the
    file in place, so the next window is never left with a lock nobody else sees). Inside one process a
    table of the locks held answers first, as not every platform's lock tells two openings in
    one process apart.

    Message thread only. */
class CurveEditLock
{
public:
    explicit CurveEditLock (const DataRoot& root);
    ~CurveEditLock();

    /** From now on holds the lock of `curveFile`, letting go of the one held before; a
        default juce::File only lets go. Returns whether the lock is held: false when another
        window holds it or its lock file cannot be made. */
    bool hold (const juce::File& curveFile);
    void release();

    bool isHolding (const juce::File& curveFile) const;

    /** Whether a window other than this one is editing `curveFile`: another instance's window
        in this process or any window of another process. When the lock file cannot even be
        made there is nothing to tell, and the answer is false. */
    bool isHeldElsewhere (const juce::File& curveFile) const;

    /** After `curveFile` was renamed or deleted: removes its lock file, unless another window
        holds that lock. It goes while this window holds the lock (its own one, or taken for
        the moment). Returns whether no lock file is left. */
    bool removeLockFileOf (const juce::File& curveFile);

    /** The lock file of a library curve: the curve file's name with ".lock" in the "Locks"
        folder of the data root. */
    juce::File lockFileFor (const juce::File& curveFile) const;

private:
    DataRoot root;
    juce::File heldCurve;
    juce::File heldLockFile;
    std::unique_ptr<UserLockFile> lock;

    JUCE_DECLARE_NON_COPYABLE (CurveEditLock)
};
