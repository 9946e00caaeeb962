#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double kTone = 992.38952060058;

bool producesSound (juce::AudioPluginInstance& instance)
{
    return hosttest::processSineRms (instance, kTone, 0.2f) > 0.01;
}

juce::String runChild (juce::ChildProcess& child)
{
    return child.readAllProcessOutput().trim();
}

juce::StringArray childCommand (const juce::String& mode, const juce::String& argument = {})
{
    return { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), mode, argument };
}

/** The same child, started under another account (the conventional "nobody"), without the
    display: that account may not use this one's X authority, and the child needs no window. */
juce::StringArray childCommandAsOtherUser (const juce::String& mode, const juce::String& argument = {})
{
    juce::StringArray command { "env", "-u", "DISPLAY", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
    command.addArray (childCommand (mode, argument));
    return command;
}

/** Reads the child's first line as it comes (a larger read blocks until the child exits). */
juce::String readFirstLine (juce::ChildProcess& child)
{
    juce::String reported;

    for (int i = 0; i < 64 && ! reported.endsWithChar ('\n'); ++i)
    {
        char byte = 0;
        if (child.readProcessOutput (&byte, 1) != 1)
            break;
        reported += juce::String::charToString (byte);
    }

    return reported.trim();
}
} // namespace

namespace hosttest
{
/** Child side: "--child-probe" loads an instance, reports whether it processes, and exits;
    "--child-hold <file>" loads one, reports, then keeps it until the file exists. */
int runChildMode (const juce::String& mode, const juce::String& argument)
{
    juce::VST3PluginFormat format;
    auto instance = instantiate (format);

    if (instance == nullptr)
    {
        std::cout << "LOAD-FAILED" << std::endl;
        return 2;
    }

    std::cout << (producesSound (*instance) ? "SOUND" : "SILENT") << std::endl;

    if (mode == "--child-hold")
    {
        const juce::File release (argument);

        for (int i = 0; i < 600 && ! release.exists(); ++i)
            juce::Thread::sleep (50);
    }

    return 0;
}
} // namespace hosttest

TEST (SingleInstance, SecondInstanceInTheSameHostIsSilentForItsWholeLife)
{
    juce::VST3PluginFormat format;
    auto first = hosttest::instantiate (format);
    auto second = hosttest::instantiate (format);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_TRUE (producesSound (*first));
    EXPECT_FALSE (producesSound (*second));

    first.reset();
    EXPECT_FALSE (producesSound (*second));

    auto third = hosttest::instantiate (format);
    ASSERT_NE (third, nullptr);
    EXPECT_TRUE (producesSound (*third));
}

TEST (SingleInstance, OneRuleForBothFormatsInOneHost)
{
    // A host that loads the VST3 on one track and the LV2 on another: the formats are two
    // shared objects with a copy of the code each, and still only one instance plays.
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    {
        auto first = hosttest::instantiate (vst3);
        auto second = hosttest::instantiate (lv2);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        EXPECT_TRUE (producesSound (*first));
        EXPECT_FALSE (producesSound (*second));
    }

    auto first = hosttest::instantiate (lv2);
    auto second = hosttest::instantiate (vst3);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (producesSound (*first));
    EXPECT_FALSE (producesSound (*second));
}

TEST (SingleInstance, InstanceInAnotherProcessIsSilencedByTheHolder)
{
    juce::VST3PluginFormat format;
    auto holder = hosttest::instantiate (format);
    ASSERT_NE (holder, nullptr);
    ASSERT_TRUE (producesSound (*holder));

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (childCommand ("--child-probe")));
    EXPECT_EQ (runChild (child), "SILENT");
}

TEST (SingleInstance, HolderInAnotherProcessSilencesThisOneUntilItExits)
{
    juce::TemporaryFile release;
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (childCommand ("--child-hold", release.getFile().getFullPathName())));

    // Wait for the child to report that it holds the lock.
    ASSERT_EQ (readFirstLine (child), "SOUND");

    juce::VST3PluginFormat format;
    {
        auto local = hosttest::instantiate (format);
        ASSERT_NE (local, nullptr);
        EXPECT_FALSE (producesSound (*local));
    }

    ASSERT_TRUE (release.getFile().create().wasOk());
    EXPECT_TRUE (child.waitForProcessToFinish (30000));

    auto afterExit = hosttest::instantiate (format);
    ASSERT_NE (afterExit, nullptr);
    EXPECT_TRUE (producesSound (*afterExit));
}

TEST (SingleInstance, EveryAccountKeepsTheRuleWithALockOfItsOwn)
{
    // This account's holder must neither silence another account's first instance nor let
    // that account's second instance play: the other account has a lock file of its own.
    // (With one lock file for all, created by whoever came first, the other account could
    // not open it, and every one of its instances believed it held the lock.)
    if (::geteuid() != 0 || ! juce::File ("/usr/bin/setpriv").existsAsFile())
        GTEST_SKIP() << "starting a child under another user id needs root and setpriv";

    juce::VST3PluginFormat format;
    auto holder = hosttest::instantiate (format);
    ASSERT_NE (holder, nullptr);
    ASSERT_TRUE (producesSound (*holder));

    // The other account's child must be able to read the release file's folder.
    const auto releaseFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sonvel-other-user-" + juce::Uuid().toString());
    ASSERT_TRUE (releaseFolder.createDirectory().wasOk());
    ::chmod (releaseFolder.getFullPathName().toRawUTF8(), 0755);
    const auto release = releaseFolder.getChildFile ("release");

    juce::ChildProcess first;
    ASSERT_TRUE (first.start (childCommandAsOtherUser ("--child-hold", release.getFullPathName()), juce::ChildProcess::wantStdOut));
    EXPECT_EQ (readFirstLine (first), "SOUND");

    juce::ChildProcess second;
    ASSERT_TRUE (second.start (childCommandAsOtherUser ("--child-probe"), juce::ChildProcess::wantStdOut));
    EXPECT_EQ (runChild (second), "SILENT");

    EXPECT_TRUE (release.create().wasOk());
    EXPECT_TRUE (first.waitForProcessToFinish (30000));
    releaseFolder.deleteRecursively();
}
