#include "storage/CurveEditLock.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
struct LockedLibrary
{
    TemporaryFolder temp;
    DataRoot root { temp.getChild ("Sonvel") };
    juce::File bass = root.getChild ("Curves").getChildFile ("Bass.svcurve");
    juce::File treble = root.getChild ("Curves").getChildFile ("Treble.svcurve");
};

bool waitUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 400; ++i)
    {
        if (condition())
            return true;

        juce::Thread::sleep (10);
    }

    return condition();
}
} // namespace

TEST (CurveEditLock, TwoWindowsInOneProcessCannotBothEditACurve)
{
    LockedLibrary library;
    CurveEditLock first (library.root);
    CurveEditLock second (library.root);

    EXPECT_FALSE (second.isHeldElsewhere (library.bass)) << "nobody has opened it yet";
    ASSERT_TRUE (first.hold (library.bass));
    EXPECT_TRUE (first.hold (library.bass)) << "holding it again is no conflict";
    EXPECT_FALSE (first.isHeldElsewhere (library.bass)) << "a window's own lock is not another's";
    EXPECT_TRUE (second.isHeldElsewhere (library.bass));
    EXPECT_FALSE (second.hold (library.bass));
    EXPECT_FALSE (second.isHeldElsewhere (library.treble));

    // Holding another curve lets go of the first; so does going away.
    ASSERT_TRUE (first.hold (library.treble));
    EXPECT_FALSE (second.isHeldElsewhere (library.bass));
    EXPECT_TRUE (second.hold (library.bass));

    {
        CurveEditLock third (library.root);
        EXPECT_TRUE (third.isHeldElsewhere (library.bass));
        EXPECT_TRUE (third.isHeldElsewhere (library.treble));
        second.release();
        EXPECT_TRUE (third.hold (library.bass));
    }

    EXPECT_TRUE (second.hold (library.bass)) << "the lock of a window that closed is free";
    EXPECT_TRUE (library.root.getChild ("Locks/Bass.svcurve.lock").existsAsFile());
}

TEST (CurveEditLock, AnotherProcessHoldsTheLockOnlyWhileItLives)
{
    LockedLibrary library;
    CurveEditLock window (library.root);
    const auto lockFile = window.lockFileFor (library.bass);
    ASSERT_TRUE (lockFile.getParentDirectory().createDirectory());

    // A lock file left behind by a host that has gone holds nothing.
    ASSERT_TRUE (lockFile.replaceWithText ("left behind"));
    EXPECT_FALSE (window.isHeldElsewhere (library.bass));

    // Another process takes it: flock(1) holds it itself (-o keeps it from the command it
    // runs), so ending that process is a host that dies with the curve open.
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { "flock", "-o", lockFile.getFullPathName(), "sleep", "20" },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    ASSERT_TRUE (waitUntil ([&] { return window.isHeldElsewhere (library.bass); })) << "the other process never took the lock";
    EXPECT_FALSE (window.hold (library.bass));

    ASSERT_TRUE (other.kill());
    other.waitForProcessToFinish (5000);
    EXPECT_TRUE (waitUntil ([&] { return ! window.isHeldElsewhere (library.bass); })) << "a dead process kept the curve locked";
    EXPECT_TRUE (window.hold (library.bass));
}

TEST (CurveEditLock, NoLockFolderMeansNothingToTellAndNoLockHeld)
{
    LockedLibrary library;
    ASSERT_TRUE (library.root.getFolder().createDirectory());
    ASSERT_TRUE (library.root.getChild ("Locks").replaceWithText ("a file where the folder goes"));

    CurveEditLock window (library.root);
    EXPECT_FALSE (window.hold (library.bass));
    EXPECT_FALSE (window.isHeldElsewhere (library.bass));
}

TEST (CurveEditLock, ARenamedOrDeletedCurvesLockFileGoesUnlessAnotherWindowHoldsIt)
{
    LockedLibrary library;
    CurveEditLock first (library.root);
    CurveEditLock second (library.root);
    const auto lockFile = first.lockFileFor (library.bass);

    // Left behind by a window that closed long ago: nobody holds it, so it goes.
    ASSERT_TRUE (lockFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (lockFile.replaceWithText ({}));
    EXPECT_TRUE (second.removeLockFileOf (library.bass));
    EXPECT_FALSE (lockFile.exists());
    EXPECT_TRUE (second.removeLockFileOf (library.treble)) << "no lock file is nothing to remove";

    // Another window of this process has the curve open: its lock stays.
    ASSERT_TRUE (first.hold (library.bass));
    EXPECT_FALSE (second.removeLockFileOf (library.bass));
    EXPECT_TRUE (lockFile.existsAsFile());
    EXPECT_TRUE (second.isHeldElsewhere (library.bass));

    // The window's own lock goes, and the curve stays its own until it lets go.
    EXPECT_TRUE (first.removeLockFileOf (library.bass));
    EXPECT_FALSE (lockFile.exists());
    EXPECT_TRUE (second.isHeldElsewhere (library.bass));
    first.release();
    EXPECT_TRUE (second.hold (library.bass)) << "a fresh lock file after the old one was removed";
    EXPECT_TRUE (lockFile.existsAsFile());
    second.release();

    // Another process holds it: it stays.
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { "flock", "-o", lockFile.getFullPathName(), "sleep", "20" },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    ASSERT_TRUE (waitUntil ([&] { return first.isHeldElsewhere (library.bass); })) << "the other process never took the lock";
    EXPECT_FALSE (first.removeLockFileOf (library.bass));
    EXPECT_TRUE (lockFile.existsAsFile());
    ASSERT_TRUE (other.kill());
    other.waitForProcessToFinish (5000);
}
