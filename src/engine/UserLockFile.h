#pragma once

#include <juce_core/juce_core.h>

/** An exclusive, non-blocking lock on a file that belongs to the current account.

    The lock counts as held only when this account could open the file itself, the file is its
    own and the lock was granted. juce::InterProcessLock (JUCE 7.0.5, POSIX) reports success when
    it cannot open its file at all, so one account's lock file, readable but not writable by the
    others, made every instance of every other account believe it held the lock. Here any
    failure means "not held".

    The lock is an flock() on the open file description: it conflicts with every other opening
    of the file, in this process or another, and goes away with the descriptor (also when a
    process dies). The lock counts only while its file is still the one at the path: a holder
    may remove the file, and one who opened it just before then opens the new one. */
class UserLockFile
{
public:
    explicit UserLockFile (const juce::File& file);
    ~UserLockFile();

    bool isHeld() const noexcept { return handle >= 0; }

    /** The lock file for a lock name and the current account: in lockFolder(), named after the
        account's user id, so every account has a lock of its own. */
    static juce::File fileForCurrentUser (const juce::String& lockName);

    /** Where the lock files live: the machine's shared temporary folder, the one place every
        host process of every account sees.

        Builds with the test suites (SONVEL_LOCK_FOLDER_FROM_ENVIRONMENT) take the folder from
        SONVEL_TEST_LOCK_FOLDER when it names an absolute path, so each build tree's suites
        decide the rule among themselves and never silence another checkout's run or a
        plug-in the developer is playing. Product builds have no such input. */
    static juce::File lockFolder();

private:
    int handle = -1;

#if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> windowsLock;
#endif

    JUCE_DECLARE_NON_COPYABLE (UserLockFile)
};
