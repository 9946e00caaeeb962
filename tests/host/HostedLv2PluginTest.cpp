#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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

namespace
{
/** Counts, per host parameter, the values the plug-in reports (JUCE's LV2 host calls its
    parameter listeners for each patch:Set the plug-in writes while running). */
struct ReportedValues : private juce::AudioProcessorParameter::Listener
{
    explicit ReportedValues (juce::AudioPluginInstance& instanceIn)
        : instance (instanceIn)
    {
        for (auto* p : instance.getParameters())
            if (p != instance.getBypassParameter())
                p->addListener (this);
    }

    ~ReportedValues() override
    {
        for (auto* p : instance.getParameters())
            p->removeListener (this);
    }

    /** The parameters (by name) the plug-in has not reported since the last clear. */
    juce::StringArray unreported() const
    {
        juce::StringArray names;

        for (auto* p : instance.getParameters())
            if (p != instance.getBypassParameter() && reports.count (p->getParameterIndex()) == 0)
                names.add (p->getName (100));

        return names;
    }

    void clear() { reports.clear(); }

    juce::AudioPluginInstance& instance;
    std::map<int, int> reports;

private:
    void parameterValueChanged (int index, float) override { ++reports[index]; }
    void parameterGestureChanged (int, bool) override {}
};

float normalisedBand (float gainDb)
{
    return (gainDb + 12.0f) / 24.0f;
}
} // namespace

TEST_F (HostedLv2Plugin, FirstRunReportsEveryValueToTheHost)
{
    // The LV2 parameters are properties, not control ports, so a host learns their values only
    // from what the plug-in writes while it runs. The plug-in writes all of them in its first
    // run, defaults included, so a host that starts from anything else (Ardour 7 starts its
    // property controls at 0) is told the truth without a change.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    ReportedValues reported (*instance);

    hosttest::exchangeParameters (*instance);
    EXPECT_TRUE (reported.unreported().isEmpty()) << reported.unreported().joinIntoString (", ");
    EXPECT_NEAR (hosttest::findParameter (*instance, "Master Gain")->getValue(), 0.75f, 1.0e-6f);
    EXPECT_EQ (hosttest::findParameter (*instance, "Instructions Visible")->getValue(), 1.0f);

    // Later runs report only what changed.
    reported.clear();
    hosttest::exchangeParameters (*instance);
    EXPECT_TRUE (reported.reports.empty());
}

TEST_F (HostedLv2Plugin, HostLearnsRestoredValuesInTheFirstRunAfterTheRestore)
{
    // What JUCE's LV2 host can know: it keeps its own copy of the values and hears from the
    // plug-in only while running it, so right after setStateInformation it still reads the
    // values it had; the next block reports every restored value (unchanged ones too), and
    // the audio has the restored curve from that block on.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    auto* band13 = hosttest::findParameter (*instance, "Band 13");
    auto* masterGain = hosttest::findParameter (*instance, "Master Gain");
    ASSERT_NE (band13, nullptr);
    ASSERT_NE (masterGain, nullptr);

    band13->setValueNotifyingHost (normalisedBand (4.5f));
    hosttest::exchangeParameters (*instance);
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    band13->setValueNotifyingHost (normalisedBand (-3.0f));
    masterGain->setValueNotifyingHost (0.2f);
    hosttest::exchangeParameters (*instance);
    ReportedValues reported (*instance);

    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (band13->getValue(), normalisedBand (-3.0f), 1.0e-5f) << "JUCE's LV2 host now reads restored values before a run: the README's note on it is out of date";
    EXPECT_NEAR (masterGain->getValue(), 0.2f, 1.0e-5f);

    hosttest::exchangeParameters (*instance);
    EXPECT_TRUE (reported.unreported().isEmpty()) << reported.unreported().joinIntoString (", ");
    EXPECT_NEAR (band13->getValue(), normalisedBand (4.5f), 1.0e-5f);
    EXPECT_NEAR (masterGain->getValue(), 0.75f, 1.0e-5f);
    EXPECT_NEAR (20.0 * std::log10 (hosttest::processSineRms (*instance, 20.0 * std::pow (1000.0, 13.0 / 23.0), 0.2f) / (0.2 / std::sqrt (2.0))), 4.5, 0.05);
}

TEST_F (HostedLv2Plugin, ValueTheHostSetsBeforeARestoreWithoutARunOverridesTheRestore)
{
    // JUCE's LV2 host hands its values to the plug-in only in the next run, and a restore does
    // not clear the ones still waiting: a value set and then restored before any block
    // reaches the plug-in after the restore, and the plug-in applies it and reports it. Both
    // then agree on it (never a value shown that is not applied); the restored one is lost.
    // This is why pluginval's randomised state test fails on JUCE-hosted LV2.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    auto* band13 = hosttest::findParameter (*instance, "Band 13");
    ASSERT_NE (band13, nullptr);

    band13->setValueNotifyingHost (normalisedBand (4.5f));
    hosttest::exchangeParameters (*instance);
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    band13->setValueNotifyingHost (normalisedBand (-3.0f));
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    hosttest::exchangeParameters (*instance);

    EXPECT_NEAR (band13->getValue(), normalisedBand (-3.0f), 1.0e-5f);
    EXPECT_NEAR (20.0 * std::log10 (hosttest::processSineRms (*instance, 20.0 * std::pow (1000.0, 13.0 / 23.0), 0.2f) / (0.2 / std::sqrt (2.0))), -3.0, 0.05);
}

namespace
{
/** The number after `property` in `text`, -1 when it is not there. */
int versionNumber (const juce::String& text, const juce::String& property)
{
    const int at = text.indexOf (property + " ");
    return at < 0 ? -1 : text.substring (at + property.length() + 1).getIntValue();
}
} // namespace

TEST_F (HostedLv2Plugin, TheBundleCarriesAReleaseVersionWhereHostsReadIt)
{
    // LV2 hosts read a plug-in's version from the bundle's manifest (the LV2 core requires it
    // there, so the newest of several installed bundles can be chosen without loading them),
    // as a minor and a micro number: an odd one, or minor 0, marks a development build that
    // hosts should not offer by default. The description file must say the same, with the
    // release's own number as its revision.
    const auto bundle = hosttest::lv2BundleFolder().getChildFile ("Sonvel.lv2");
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();

    const auto entryStart = manifest.indexOf (juce::String ("<") + hosttest::kLv2Uri + ">\n");
    ASSERT_GE (entryStart, 0) << manifest;
    const auto entry = manifest.substring (entryStart, manifest.indexOf (entryStart, " .\n"));

    const auto version = juce::StringArray::fromTokens (SONVEL_VERSION, ".", "");
    ASSERT_EQ (version.size(), 3);
    const int minor = 2 * (100 * version[0].getIntValue() + version[1].getIntValue());
    const int micro = 2 * version[2].getIntValue();

    EXPECT_EQ (versionNumber (entry, "lv2:minorVersion"), minor) << entry;
    EXPECT_EQ (versionNumber (entry, "lv2:microVersion"), micro) << entry;
    EXPECT_EQ (versionNumber (description, "lv2:minorVersion"), minor);
    EXPECT_EQ (versionNumber (description, "lv2:microVersion"), micro);
    EXPECT_TRUE (minor > 0 && minor % 2 == 0 && micro % 2 == 0) << "a release, not a development build";
    EXPECT_TRUE (description.contains (juce::String ("doap:revision \"") + SONVEL_VERSION + "\""));
}
