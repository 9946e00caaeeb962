#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

/** Whether the instance starts to play within the time: a waiting instance takes over from
    the message thread of the plug-in's own, so this host only has to keep asking. */
bool playsWithin (juce::AudioPluginInstance& instance, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (;;)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 0.2f * (float) std::sin (0.1 * i));

        instance.processBlock (buffer, midi);

        if (buffer.getMagnitude (0, 512) > 0.01f)
            return true;

        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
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

TEST (SingleInstance, SecondInstanceInTheSameHostWaitsAndTakesOverWhenTheFirstGoes)
{
    juce::VST3PluginFormat format;
    auto first = hosttest::instantiate (format);
    auto second = hosttest::instantiate (format);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_TRUE (producesSound (*first));
    EXPECT_FALSE (producesSound (*second));
    EXPECT_FALSE (playsWithin (*second, 600)) << "never while the first is there";

    first.reset();
    EXPECT_TRUE (playsWithin (*second, 1000));

    auto third = hosttest::instantiate (format);
    ASSERT_NE (third, nullptr);
    EXPECT_FALSE (producesSound (*third));
}

TEST (SingleInstance, OneRuleForBothFormatsInOneHost)
{
    // A host that loads the VST3 on one track and the LV2 on another: the formats are two
    // shared objects with a copy of the code each, and still only one instance plays, and
    // the other takes over when it goes, in either order.
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    {
        auto first = hosttest::instantiate (vst3);
        auto second = hosttest::instantiate (lv2);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        EXPECT_TRUE (producesSound (*first));
        EXPECT_FALSE (producesSound (*second));

        first.reset();
        EXPECT_TRUE (playsWithin (*second, 1000)) << "LV2 after VST3";
    }

    auto first = hosttest::instantiate (lv2);
    auto second = hosttest::instantiate (vst3);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (producesSound (*first));
    EXPECT_FALSE (producesSound (*second));

    first.reset();
    EXPECT_TRUE (playsWithin (*second, 1000)) << "VST3 after LV2";
}

// JUCE's LV2 hosting builds a new plug-in instance before it frees the old one at every
// prepare; the new one waits for the claim and plays once the old one is gone.
TEST (SingleInstance, LV2InstanceRebuiltByEveryPreparePlaysAgainWithinASecond)
{
    juce::LV2PluginFormat lv2;
    auto instance = hosttest::instantiate (lv2);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (producesSound (*instance));

    for (int prepare = 0; prepare < 3; ++prepare)
    {
        instance->releaseResources();
        instance->prepareToPlay (44100.0, 512);
        EXPECT_TRUE (playsWithin (*instance, 1000)) << "prepare " << prepare;
    }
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
    auto local = hosttest::instantiate (format);
    ASSERT_NE (local, nullptr);
    EXPECT_FALSE (producesSound (*local));

    ASSERT_TRUE (release.getFile().create().wasOk());
    EXPECT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_TRUE (playsWithin (*local, 1000)) << "the waiting instance takes over from the other process";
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

    // The other account must be able to make its own lock file beside this account's, as in
    // the machine's shared temporary folder; the suite's folder in the build tree is this
    // account's.
    if (const char* lockFolder = std::getenv ("SONVEL_TEST_LOCK_FOLDER"); lockFolder != nullptr)
        ::chmod (lockFolder, 01777);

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
