#include "engine/UserLockFile.h"
#include "engine/SingleInstanceClaim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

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

// Instances come and go on several threads at once (hosts construct and destroy them where they
// like); the claim must never be held by two at the same moment, and once all have gone, the
// next one gets it.
TEST_F (LockFolder, NeverTwoHoldersWhileClaimsComeAndGoOnManyThreads)
{
    const auto file = folder.getChildFile ("lock");
    std::atomic<int> holders { 0 };
    std::atomic<int> mostHolders { 0 };
    std::atomic<int> timesHeld { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([&] {
            for (int round = 0; round < 300; ++round)
            {
                SingleInstanceClaim claim (file);

                for (int attempt = 0; attempt < 3 && ! claim.tryClaim(); ++attempt)
                    std::this_thread::yield();

                if (claim.isHeld())
                {
                    const auto now = ++holders;
                    int seen = mostHolders.load();

                    while (now > seen && ! mostHolders.compare_exchange_weak (seen, now))
                    {
                    }

                    ++timesHeld;
                    std::this_thread::yield();
                    --holders;
                }
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mostHolders.load(), 1);
    EXPECT_GT (timesHeld.load(), 0);

    SingleInstanceClaim next (file);
    EXPECT_TRUE (next.isHeld());
}

// A test build takes the lock folder from SONVEL_TEST_LOCK_FOLDER (the suites point it into
// their build tree, so two checkouts' runs never silence each other); unset, empty or relative,
// the lock stays where every host process of the account looks for it.
TEST (UserLockFolder, TestBuildsTakeTheFolderFromTheEnvironmentAndFallBackToTheSharedOne)
{
    const char* suiteValue = std::getenv ("SONVEL_TEST_LOCK_FOLDER");
    const juce::String saved = suiteValue != nullptr ? juce::String (suiteValue) : juce::String();
    const auto shared = juce::File ("/var/tmp").isDirectory() ? juce::File ("/var/tmp") : juce::File ("/tmp");
    const auto lockName = juce::String (SingleInstanceClaim::kLockName) + "." + juce::String ((juce::uint64)::geteuid());

    struct Case
    {
        const char* value;
        bool injected;
    };

    for (const auto& c : { Case { "/some/build/tree/locks", true }, Case { nullptr, false }, Case { "", false }, Case { "relative/locks", false } })
    {
        if (c.value != nullptr)
            ::setenv ("SONVEL_TEST_LOCK_FOLDER", c.value, 1);
        else
            ::unsetenv ("SONVEL_TEST_LOCK_FOLDER");

        const auto expectedFolder = c.injected ? juce::File (c.value) : shared;
        EXPECT_EQ (UserLockFile::lockFolder(), expectedFolder) << (c.value != nullptr ? c.value : "(unset)");
        EXPECT_EQ (UserLockFile::fileForCurrentUser (SingleInstanceClaim::kLockName), expectedFolder.getChildFile (lockName));
    }

    if (suiteValue != nullptr)
        ::setenv ("SONVEL_TEST_LOCK_FOLDER", saved.toRawUTF8(), 1);
    else
        ::unsetenv ("SONVEL_TEST_LOCK_FOLDER");
}
