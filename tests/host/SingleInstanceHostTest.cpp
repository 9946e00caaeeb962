#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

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

    // Wait for the child to report that it holds the lock. The child's output is read a byte
    // at a time: a larger read blocks until it is full or the child exits.
    juce::String reported;
    for (int i = 0; i < 64 && ! reported.endsWithChar ('\n'); ++i)
    {
        char byte = 0;
        if (child.readProcessOutput (&byte, 1) != 1)
            break;
        reported += juce::String::charToString (byte);
    }

    ASSERT_EQ (reported.trim(), "SOUND");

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
