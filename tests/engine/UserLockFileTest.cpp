#include "engine/UserLockFile.h"
#include "engine/SingleInstanceClaim.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct LockFolder : public ::testing::Test
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sonvel-lock-test-" + juce::Uuid().toString());

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (LockFolder, OneHolderPerFileUntilItLetsGo)
{
    const auto file = folder.getChildFile ("lock");
    {
        UserLockFile first (file);
        EXPECT_TRUE (first.isHeld());

        // Another opening of the same file, here in the same process, as another process's.
        UserLockFile second (file);
        EXPECT_FALSE (second.isHeld());
    }

    UserLockFile afterwards (file);
    EXPECT_TRUE (afterwards.isHeld());
}

TEST_F (LockFolder, AFileThisAccountCannotOpenOrDoesNotOwnIsNotHeld)
{
    const auto target = folder.getChildFile ("target");
    ASSERT_TRUE (target.create().wasOk());
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile ("link"), true));
    ASSERT_TRUE (folder.getChildFile ("directory").createDirectory().wasOk());

    juce::StringArray unusable { "missing/lock", "directory", "link" };

    // Root can open any file, so "cannot open" is shown by a file of another account.
    if (::geteuid() == 0)
    {
        const auto foreign = folder.getChildFile ("foreign");
        ASSERT_TRUE (foreign.create().wasOk());
        ASSERT_EQ (::chown (foreign.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        ASSERT_EQ (::chmod (foreign.getFullPathName().toRawUTF8(), 0644), 0);
        unusable.add ("foreign");
    }

    for (const auto& name : unusable)
    {
        UserLockFile lock (folder.getChildFile (name));
        EXPECT_FALSE (lock.isHeld()) << name;

        // The instance claim counts such a lock as not held, and leaves the way free for the
        // next instance of this process.
        {
            SingleInstanceClaim claim (folder.getChildFile (name));
            EXPECT_FALSE (claim.isHeld()) << name;
        }

        SingleInstanceClaim next (folder.getChildFile ("lock"));
        EXPECT_TRUE (next.isHeld()) << name;
    }
}
