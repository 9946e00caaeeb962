/*
 * Checks the EasyEffects preset writer against ApoCorrectionChain, which supplies the expected
 * bells and preamp. The curve tests write a preset, equaliserOf parses it and hands back the
 * equaliser object, and expectChannel compares one side of it with one chain. The chain must be
 * built from the same gains and rate as the preset, or the values differ. The last test checks
 * which preset folder is picked under a temporary home.
 */
#include "export/easyeffects/EasyEffectsPresetExport.h"

#include "engine/CurveCases.h"
#include "export/ApoCorrectionChain.h"
#include "export/PerEarCurve.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

// The preset as JSON, key by key. EasyEffects 7.0.0 itself loads it in tests/pipewire and the
// values are read back from its settings there.

namespace
{
const char* const bandKeys[] = { "frequency", "gain", "mode", "mute", "q", "slope", "solo", "type" };
const char* const equaliserKeys[] = { "balance", "bypass", "input-gain", "left", "mode", "num-bands", "output-gain", "pitch-left", "pitch-right", "right", "split-channels" };

void expectChannel (const juce::var& channel, const ApoCorrectionChain& chain)
{
    ASSERT_TRUE (channel.isObject());
    // An exact count, so a band beyond the last one fails too; the loop below would not notice it.
    ASSERT_EQ (channel.getDynamicObject()->getProperties().size(), kNumBands);

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& b = channel[juce::Identifier ("band" + juce::String (band))];
        const auto& filter = chain.getFilters()[(size_t) band];
        ASSERT_TRUE (b.isObject()) << band;

        // A missing key reads as a void var, which converts to false or 0, so the mute and solo
        // checks below would pass without it. Presence is therefore checked separately.
        for (const auto* key : bandKeys)
            EXPECT_TRUE (b.hasProperty (key)) << "band" << band << " lacks " << key << ", which the 7.0.0 loader requires";

        EXPECT_DOUBLE_EQ ((double) b["frequency"], filter.frequencyHz);
        EXPECT_DOUBLE_EQ ((double) b["gain"], filter.gainDb);
        EXPECT_DOUBLE_EQ ((double) b["q"], filter.q);
        EXPECT_EQ (b["type"].toString(), "Bell");
        EXPECT_EQ (b["mode"].toString(), "APO (DR)");
        EXPECT_EQ (b["slope"].toString(), "x1");
        EXPECT_FALSE ((bool) b["mute"]);
        EXPECT_FALSE ((bool) b["solo"]);
    }
}

// Failures here don't stop the test: text that doesn't parse gives a void var, which then fails
// the isObject checks made on it later. The returned var shares ownership of the parsed object, so
// it stays valid after preset is gone.
juce::var equaliserOf (const juce::String& text)
{
    const auto preset = juce::JSON::parse (text);
    EXPECT_TRUE (preset["output"].isObject());
    EXPECT_EQ (preset["output"]["plugins_order"].size(), 1);
    EXPECT_EQ (preset["output"]["plugins_order"][0].toString(), "equalizer#0");
    EXPECT_TRUE (preset["output"]["blocklist"].isArray());
    return preset["output"]["equalizer#0"];
}
} // namespace

TEST (EasyEffectsPreset, LinkedCurveGivesBothChannelsTheBellsAndThePreampAsInputGain)
{
    const auto gains = testutils::measuredStyleCurve();
    const ApoCorrectionChain chain (gains, 48000.0);
    const auto eq = equaliserOf (writeEasyEffectsPreset (EarGains::linked (gains), 48000));
    ASSERT_TRUE (eq.isObject());

    for (const auto* key : equaliserKeys)
        EXPECT_TRUE (eq.hasProperty (key)) << key;

    EXPECT_DOUBLE_EQ ((double) eq["input-gain"], chain.getPreampDb());
    EXPECT_EQ ((int) eq["num-bands"], kNumBands);
    EXPECT_EQ (eq["mode"].toString(), "IIR");
    EXPECT_FALSE ((bool) eq["split-channels"]);
    EXPECT_FALSE ((bool) eq["bypass"]);
    expectChannel (eq["left"], chain);
    expectChannel (eq["right"], chain);
}

TEST (EasyEffectsPreset, PerEarCurveSplitsTheChannelsEachWithItsEarAndOneSharedPreamp)
{
    const auto ears = testutils::perEarCurve();
    const ApoCorrectionChain left (ears.left, 96000.0), right (ears.right, 96000.0);
    const auto eq = equaliserOf (writeEasyEffectsPreset (ears, 96000));

    EXPECT_TRUE ((bool) eq["split-channels"]);
    // The lower gain wins: with preamps of -3 dB and -5 dB, both ears would get -5 dB, which keeps
    // their balance.
    EXPECT_DOUBLE_EQ ((double) eq["input-gain"], std::min (left.getPreampDb(), right.getPreampDb()));
    expectChannel (eq["left"], left);
    expectChannel (eq["right"], right);
}

TEST (EasyEffectsPreset, PresetFolderIsTheNewerEasyEffectsOnesThatExists)
{
    TemporaryFolder home;
    EXPECT_EQ (easyEffectsPresetFolder (home.folder), juce::File());

    const auto seven = home.getChild (".config/easyeffects/output");
    ASSERT_TRUE (seven.createDirectory());
    EXPECT_EQ (easyEffectsPresetFolder (home.folder), seven);

    // The older folder stays in place, so this step tests the preference between two existing
    // folders.
    const auto eight = home.getChild (".local/share/easyeffects/output");
    ASSERT_TRUE (eight.createDirectory());
    EXPECT_EQ (easyEffectsPresetFolder (home.folder), eight);
}
