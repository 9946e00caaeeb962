#include "HostTestSupport.h"
#include "engine/CurveCases.h"
#include "support/ResponseMeasurement.h"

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

float normalisedBand (float gainDb)
{
    return (gainDb + 12.0f) / 24.0f;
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

TEST_F (HostedLv2Plugin, BandParameterShapesTheAudio)
{
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);

    const double centre = 992.38952060058;
    const double flat = hosttest::processSineRms (*instance, centre, 0.2f);
    EXPECT_NEAR (20.0 * std::log10 (flat / (0.2 / std::sqrt (2.0))), 0.0, 0.05);

    auto* band13 = hosttest::findParameter (*instance, "Band 13");
    ASSERT_NE (band13, nullptr);
    band13->setValueNotifyingHost (normalisedBand (6.0f));

    const double boosted = hosttest::processSineRms (*instance, centre, 0.2f);
    EXPECT_NEAR (20.0 * std::log10 (boosted / flat), 6.0, 0.1);
}

TEST_F (HostedLv2Plugin, ReportsNoLatencyAndAFlatCurvePassesEverySampleOnTime)
{
    // A host compensates the latency the plug-in reports; the chain is minimum-phase and adds
    // none, so the report must be 0 and an impulse must come out at the sample it went in.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    hosttest::expectNoLatencyAndAnImpulseOnTime (*instance);
}

TEST_F (HostedLv2Plugin, EveryCentreGetsItsBandValueAt48kHz)
{
    constexpr double rate = 48000.0;
    auto instance = hosttest::instantiate (format, rate, 512);
    ASSERT_NE (instance, nullptr);

    const auto& curve = testutils::followableCurves()[1];
    ASSERT_STREQ (curve.name, "headphone-like correction");
    std::vector<double> centres;

    for (int band = 0; band < kNumBands; ++band)
    {
        hosttest::findParameter (*instance, "Band " + juce::String (band))->setValueNotifyingHost (normalisedBand (curve.gains[(size_t) band]));
        centres.push_back (bandCentreFrequency (band));
    }

    juce::MidiBuffer midi;
    const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { instance->processBlock (buffer, midi); }, rate, centres);

    for (int band = 0; band < kNumBands; ++band)
        EXPECT_NEAR (measured[(size_t) band], curve.gains[(size_t) band], 0.1) << "band " << band;
}

TEST_F (HostedLv2Plugin, StateSavedInOneInstanceRestoresInAnother)
{
    juce::MemoryBlock state;
    {
        auto first = hosttest::instantiate (format);
        ASSERT_NE (first, nullptr);
        hosttest::findParameter (*first, "Band 5")->setValueNotifyingHost (normalisedBand (4.5f));
        hosttest::findParameter (*first, "Master Gain")->setValueNotifyingHost (0.4f);
        hosttest::findParameter (*first, "Noise Color")->setValueNotifyingHost (1.0f);
        hosttest::exchangeParameters (*first);
        first->getStateInformation (state);
    }

    auto second = hosttest::instantiate (format);
    ASSERT_NE (second, nullptr);
    auto* band5 = hosttest::findParameter (*second, "Band 5");
    ASSERT_NE (band5, nullptr);
    EXPECT_FLOAT_EQ (band5->getValue(), 0.5f);

    second->setStateInformation (state.getData(), (int) state.getSize());
    hosttest::exchangeParameters (*second);
    EXPECT_NEAR (band5->getValue(), normalisedBand (4.5f), 1.0e-5f);
    EXPECT_NEAR (hosttest::findParameter (*second, "Master Gain")->getValue(), 0.4f, 1.0e-5f);
    EXPECT_EQ (hosttest::findParameter (*second, "Noise Color")->getValue(), 1.0f);

    // The restored band is what the audio gets, not only what the host reads back.
    const double centre = bandCentreFrequency (5);
    juce::MidiBuffer midi;
    const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { second->processBlock (buffer, midi); }, 44100.0, { centre });
    EXPECT_NEAR (measured[0], 4.5, 0.1);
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

TEST_F (HostedLv2Plugin, EditorOpens)
{
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);

    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    instance->editorBeingDeleted (editor.get());
    editor.reset();
}
