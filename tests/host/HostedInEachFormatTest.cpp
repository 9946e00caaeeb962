#include "HostTestSupport.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

// What a host of either format must get alike: the band parameters shaping the audio, a
// project restored in a new instance, and the window.

namespace
{
enum class Format
{
    vst3,
    lv2
};

void PrintTo (Format format, std::ostream* out)
{
    *out << (format == Format::vst3 ? "VST3" : "LV2");
}

struct HostedInEachFormat : public ::testing::TestWithParam<Format>
{
    std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 44100.0, int block = 512)
    {
        if (GetParam() == Format::vst3)
            return hosttest::instantiate (vst3, rate, block);

        return hosttest::instantiate (lv2, rate, block);
    }

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};

float normalisedBand (float gainDb)
{
    return (gainDb + 12.0f) / 24.0f;
}

/** The band centres, 20 Hz to 20 kHz in 23 equal steps on a log scale. */
double centreOf (int band)
{
    return 20.0 * std::pow (1000.0, band / 23.0);
}
} // namespace

TEST_P (HostedInEachFormat, BandParameterShapesTheAudio)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    const double centre = centreOf (13);
    const double flat = hosttest::processSineRms (*instance, centre, 0.2f);
    EXPECT_NEAR (20.0 * std::log10 (flat / (0.2 / std::sqrt (2.0))), 0.0, 0.05);

    auto* band13 = hosttest::findParameter (*instance, "Band 13");
    ASSERT_NE (band13, nullptr);
    band13->setValueNotifyingHost (normalisedBand (6.0f));

    const double boosted = hosttest::processSineRms (*instance, centre, 0.2f);
    EXPECT_NEAR (20.0 * std::log10 (boosted / flat), 6.0, 0.1);
}

TEST_P (HostedInEachFormat, EveryCentreGetsItsBandValueAt48kHz)
{
    // A typical headphone correction: what the user drew is what each band centre receives,
    // not the sum of overlapping bells.
    constexpr double rate = 48000.0;
    auto instance = instantiate (rate, 512);
    ASSERT_NE (instance, nullptr);

    const float curve[] = { 4.0f, 4.0f, 4.0f, 3.5f, 3.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -2.0f, -3.0f, -4.0f, -3.0f, -1.0f, 1.0f, 3.0f, 4.0f, 2.0f, 0.0f };
    std::vector<double> centres;

    for (int band = 0; band < 24; ++band)
    {
        auto* parameter = hosttest::findParameter (*instance, "Band " + juce::String (band));
        ASSERT_NE (parameter, nullptr) << band;
        parameter->setValueNotifyingHost (normalisedBand (curve[band]));
        centres.push_back (centreOf (band));
    }

    juce::MidiBuffer midi;
    const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { instance->processBlock (buffer, midi); }, rate, centres);

    for (int band = 0; band < 24; ++band)
        EXPECT_NEAR (measured[(size_t) band], curve[band], 0.1) << "band " << band;
}

TEST_P (HostedInEachFormat, StateSavedInOneInstanceRestoresInAnother)
{
    juce::MemoryBlock state;
    {
        auto first = instantiate();
        ASSERT_NE (first, nullptr);
        hosttest::findParameter (*first, "Band 5")->setValueNotifyingHost (normalisedBand (4.5f));
        hosttest::findParameter (*first, "Master Gain")->setValueNotifyingHost (0.4f);
        hosttest::findParameter (*first, "Noise Color")->setValueNotifyingHost (1.0f);
        hosttest::exchangeParameters (*first);
        first->getStateInformation (state);
    }

    auto second = instantiate();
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
    juce::MidiBuffer midi;
    const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { second->processBlock (buffer, midi); }, 44100.0, { centreOf (5) });
    EXPECT_NEAR (measured[0], 4.5, 0.1);
}

TEST_P (HostedInEachFormat, EditorOpensAtItsDefaultSize)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    // The window's default size (980 x 560), as the host's frame around it gets it.
    EXPECT_EQ (editor->getWidth(), 980);
    EXPECT_EQ (editor->getHeight(), 560);

    instance->editorBeingDeleted (editor.get());
    editor.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedInEachFormat,
                          ::testing::Values (Format::vst3, Format::lv2),
                          [] (const ::testing::TestParamInfo<Format>& info) { return std::string (info.param == Format::vst3 ? "VST3" : "LV2"); });

TEST_P (HostedInEachFormat, BypassPassesTheDrySignalWithoutAClickAndProcessingResumesAfterIt)
{
    // The host's bypass (the VST3 "Bypass" parameter, the LV2 "enabled" port) over a boosted
    // tone: once it is on (after a 5 ms crossfade), each channel leaves exactly as it came in;
    // once off, the boost is back. Neither switch is a click: no step between neighbouring
    // output samples exceeds the steady boosted tone's (framework's default bypass switched
    // at the block edge: a step of 0.161 on entry and 0.137 on exit, against 0.040 steady).
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    hosttest::findParameter (*instance, "Band 13")->setValueNotifyingHost (normalisedBand (9.0f));

    constexpr int block = 512;
    constexpr double rate = 44100.0;
    constexpr float amplitude = 0.1f;
    const double frequency = centreOf (13);
    const float steadyStep = amplitude * juce::Decibels::decibelsToGain (9.0f) * (float) (juce::MathConstants<double>::twoPi * frequency / rate);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::int64 index = 0;
    float previous = 0.0f;
    float largestStep = 0.0f;

    for (int b = 0; b < 100; ++b)
    {
        const bool bypassed = b >= 40 && b < 60;

        if (b == 40 || b == 60)
            bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

        std::vector<float> input;

        for (int i = 0; i < block; ++i, ++index)
        {
            const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) index / rate);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, -0.5f * v);
            input.push_back (v);
        }

        instance->processBlock (buffer, midi);

        if (b >= 30)
        {
            for (int i = 0; i < block; ++i)
            {
                largestStep = std::max (largestStep, std::abs (buffer.getSample (0, i) - previous));
                previous = buffer.getSample (0, i);
            }
        }
        else
        {
            previous = buffer.getSample (0, block - 1);
        }

        if (bypassed && b > 40)
        {
            for (int i = 0; i < block; ++i)
            {
                ASSERT_EQ (buffer.getSample (0, i), input[(size_t) i]) << "block " << b << " sample " << i;
                ASSERT_EQ (buffer.getSample (1, i), -0.5f * input[(size_t) i]) << "block " << b << " sample " << i;
            }
        }
        else if ((b >= 30 && b < 40) || b >= 61)
        {
            EXPECT_NEAR (juce::Decibels::gainToDecibels (buffer.getMagnitude (0, 0, block) / amplitude), 9.0f, 0.1f) << "block " << b;
        }
    }

    EXPECT_LT (largestStep, 1.05f * steadyStep) << "steady step " << steadyStep;
}
