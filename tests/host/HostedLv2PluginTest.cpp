#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace
{
struct HostedLv2Plugin : public ::testing::Test
{
    juce::LV2PluginFormat format;
};

/** The files mapped into this process whose path contains `part`. */
std::set<std::string> mappedFilesWith (const std::string& part)
{
    std::set<std::string> paths;
    std::ifstream maps ("/proc/self/maps");
    std::string line;

    while (std::getline (maps, line))
    {
        const auto slash = line.find ('/');

        if (slash == std::string::npos)
            continue;

        const auto path = line.substr (slash);

        if (path.find (part) != std::string::npos)
            paths.insert (path);
    }

    return paths;
}
} // namespace

TEST_F (HostedLv2Plugin, ScanFindsTheBuiltBundleWithItsIdentity)
{
    auto description = hosttest::describePlugin (format);
    ASSERT_NE (description, nullptr) << "no " << hosttest::kLv2Uri << " in " << hosttest::lv2BundleFolder().getFullPathName();

    EXPECT_EQ (description->pluginFormatName, "LV2");
    EXPECT_EQ (description->fileOrIdentifier, hosttest::kLv2Uri);
    EXPECT_EQ (description->name, "Sonvel");
    EXPECT_EQ (description->manufacturerName, "Nimbrel");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    // The instance runs the shared object built in this tree, not an installed copy.
    auto instance = hosttest::instantiateDescribed (format, *description, 48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto mapped = mappedFilesWith ("/Sonvel.lv2/");
    ASSERT_EQ (mapped.size(), 1u);
    EXPECT_EQ (juce::File (*mapped.begin()).getParentDirectory(), hosttest::lv2BundleFolder().getChildFile ("Sonvel.lv2"));
}

TEST_F (HostedLv2Plugin, LilvListsTheBuiltBundle)
{
    // lv2info reads bundles the way most Linux hosts find plug-ins (through lilv), from
    // LV2_PATH alone here.
    juce::ChildProcess lv2info;
    ASSERT_TRUE (lv2info.start (juce::StringArray { "env", "LV2_PATH=" + hosttest::lv2BundleFolder().getFullPathName(), "lv2info", hosttest::kLv2Uri }))
        << "lv2info (lilv-utils) is installed by scripts/setup.sh";
    const auto output = lv2info.readAllProcessOutput();
    EXPECT_EQ (lv2info.getExitCode(), 0u) << output;

    EXPECT_TRUE (output.startsWith (juce::String (hosttest::kLv2Uri) + "\n")) << output;
    EXPECT_TRUE (output.contains ("Name:              Sonvel\n")) << output;
    EXPECT_TRUE (output.contains ("Author:            Nimbrel\n")) << output;
    EXPECT_TRUE (output.contains ("Bundle:            file://" + hosttest::lv2BundleFolder().getChildFile ("Sonvel.lv2").getFullPathName() + "/\n")) << output;
}

TEST_F (HostedLv2Plugin, HostSeesTheTwentyEightParametersAndItsBypass)
{
    // JUCE's LV2 host lists the bypass first and the plug-in's parameters in the order of their
    // URIs, so each is found by name.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        juce::String name;
        float defaultNormalised;
    };

    std::vector<Expected> expected {
        { "Master Gain", 0.75f },
        { "Fine-Tune With Music", 0.0f },
        { "Instructions Visible", 1.0f },
        { "Noise Color", 0.0f },
    };

    for (int i = 0; i < 24; ++i)
        expected.push_back ({ "Band " + juce::String (i), 0.5f });

    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), 29);

    // The host's bypass, from the bundle's "enabled" port (as the VST3 host adds "Bypass").
    ASSERT_NE (instance->getBypassParameter(), nullptr);
    EXPECT_TRUE (params.contains (instance->getBypassParameter()));
    EXPECT_TRUE (instance->getBypassParameter()->isBoolean());
    EXPECT_EQ (instance->getBypassParameter()->getValue(), 0.0f);

    for (const auto& e : expected)
    {
        auto* p = hosttest::findParameter (*instance, e.name);
        ASSERT_NE (p, nullptr) << e.name;
        EXPECT_NE (p, instance->getBypassParameter());
        EXPECT_NEAR (p->getDefaultValue(), e.defaultNormalised, 1.0e-6f) << e.name;
        EXPECT_NEAR (p->getValue(), e.defaultNormalised, 1.0e-6f) << e.name;
    }
}

TEST_F (HostedLv2Plugin, ReportsNoLatencyAndAFlatCurvePassesEverySampleOnTime)
{
    // A host compensates the latency the plug-in reports; the chain is minimum-phase and adds
    // none, so the report must be 0 and an impulse must come out at the sample it went in.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    hosttest::expectNoLatencyAndAnImpulseOnTime (*instance);
}

TEST_F (HostedLv2Plugin, InstanceJuceMakesInPrepareToPlayIsASecondInstance)
{
    // JUCE's LV2 host replaces the plug-in instance in every prepareToPlay, constructing the
    // new one before it frees the old: the single-instance rule, decided at construction,
    // makes that replacement silent, and the replacement after it plays again.
    auto description = hosttest::describePlugin (format);
    ASSERT_NE (description, nullptr);
    auto instance = hosttest::instantiateDescribed (format, *description, 44100.0, 512);
    ASSERT_NE (instance, nullptr);
    EXPECT_LT (hosttest::processSineRms (*instance, 992.0, 0.2f), 1.0e-6);

    instance->prepareToPlay (44100.0, 512);
    EXPECT_NEAR (hosttest::processSineRms (*instance, 992.0, 0.2f), 0.2 / std::sqrt (2.0), 0.01);
}
