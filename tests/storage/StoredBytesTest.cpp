#include "curve/CalibrationStats.h"
#include "curve/EarGains.h"
#include "engine/ParameterIds.h"
#include "storage/CurveFile.h"
#include "storage/PreferenceStore.h"

#include "support/ProcessorHarness.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using testutils::ProcessorHarness;

// What the plug-in stores, byte for byte: curve files, settings.xml and the host's state chunk
// are read by every later version and by projects that outlive it, so a refactor that changes
// how values are typed inside the code must leave these bytes alone.

namespace
{
std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString().toStdString();
}

/** When a change of format is meant: SONVEL_STORED_BYTES_DIR=<folder> keeps what a run wrote
    there, one file per case, to be compared and taken into StoredBytesGolden.inc. */
void showWhenAsked (const std::string& what, const std::string& bytes)
{
    if (const auto* folder = std::getenv ("SONVEL_STORED_BYTES_DIR"))
        juce::File (folder).getChildFile (what).replaceWithData (bytes.data(), bytes.size());
}

BandGains ramp (float start, float step)
{
    BandGains gains {};

    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = std::round ((start + step * (float) i) * 10.0f) / 10.0f;

    return gains;
}

Preferences changedPreferences()
{
    Preferences p;
    p.prefShowStartupAnim = false;
    p.prefLoadLastCurve = true;
    p.prefHighContrast = true;
    p.prefCalibrationSensitivity = CalibrationSensitivity::high;
    p.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus6Db;
    p.prefAuditionMode = AuditionMode::bandSolo;
    p.prefAuditionBoostAmount = AuditionBoost::plus6Db;
    p.prefAuditionDuckAmount = AuditionDuck::by24Db;
    p.prefListeningLevel = ListeningLoudness::quiet;
    p.prefExportSmoothing = ExportSmoothing::high;
    return p;
}

#include "StoredBytesGolden.inc"
} // namespace

TEST (StoredBytes, LinkedCurveFile)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("Linked.svcurve");
    CalibrationStats stats;
    stats.bandCalibrated[3] = true;
    stats.commitCount = 2;
    stats.revisitCount = 1;
    stats.revisitDeltaSum = 0.5f;

    ASSERT_TRUE (writeCurveFile (file, "Linked", ramp (-3.0f, 0.3f), 0.6f, stats));
    const auto bytes = fileBytes (file);
    showWhenAsked ("linked-curve", bytes);
    EXPECT_EQ (bytes, std::string (kLinkedCurveFile));
}

TEST (StoredBytes, PerEarCurveFile)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("Ears.svcurve");
    EarStatistics earStats;
    earStats[0].bandCalibrated[0] = true;
    earStats[1].commitCount = 1;

    ASSERT_TRUE (writeCurveEars (file, "Ears", EarGains::separate (ramp (2.0f, -0.1f), ramp (-1.0f, 0.2f)), 0.75f, {}, earStats));
    const auto bytes = fileBytes (file);
    showWhenAsked ("per-ear-curve", bytes);
    EXPECT_EQ (bytes, std::string (kPerEarCurveFile));
}

TEST (StoredBytes, SettingsFileAndStateChunk)
{
    TemporaryFolder temp;
    DataRoot root { temp.getChild ("Sonvel") };
    ProcessorHarness harness;
    PreferenceStore store { *harness, root };

    store.writePreferences (changedPreferences());
    ASSERT_TRUE (store.saveSettingsFile());
    const auto settings = fileBytes (store.getSettingsFile());
    showWhenAsked ("settings.xml", settings);
    EXPECT_EQ (settings, std::string (kSettingsFile));

    auto& tree = harness->getValueTreeState();
    tree.getParameter (ParameterIds::band (4))->setValueNotifyingHost (0.25f);
    tree.getParameter (ParameterIds::masterGain)->setValueNotifyingHost (0.5f);
    tree.getParameter (ParameterIds::noiseColor)->setValueNotifyingHost (1.0f);
    harness->setStateProperty ("activeCurveName", "Studio");
    harness->setStateProperty ("activeCurveFile", "Studio.svcurve");
    harness->setEarOffsets (ramp (0.5f, 0.0f), ramp (-0.5f, 0.0f), true);

    juce::MemoryBlock chunk;
    harness->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 8u);
    const auto* bytes = static_cast<const char*> (chunk.getData());

    // The framework's wrapper: magic, the text's byte count, the text, a terminating zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    const auto textSize = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_EQ (chunk.getSize(), 9u + textSize);
    const std::string text (bytes + 8, textSize);
    showWhenAsked ("state-chunk", text);
    EXPECT_EQ (text, std::string (kStateChunkText));
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);
}
