#include "export/easyeffects/EasyEffectsApoImportExport.h"

#include "engine/CurveCases.h"
#include "engine/SafeHeadroom.h"
#include "export/ExportTextFormats.h"
#include "export/PerEarCurve.h"
#include "export/apo/ApoConfigParser.h"
#include "export/apo/EQImport.h"
#include "export/apo/EqualizerApoExport.h"

#include <gtest/gtest.h>

// EasyEffects' import of Equalizer APO text reads no "Channel:" lines: it appends every
// filter it finds to the one channel it imports into. So each file here must be one ear's
// whole correction on its own, read back as that ear (by our import, which reads the same
// lines), and never hold a Channel line.

namespace
{
std::vector<ExportFileText> filesFor (const EarGains& gains)
{
    const juce::File main ("/home/user/Exports/Studio Cans - EasyEffects import.txt");
    return buildExportFiles (main, "Studio Cans", gains, exportTypeEasyEffectsApoImport, {}, BandNoiseWidth::calibration, 48000);
}
} // namespace

TEST (EasyEffectsApoImportExport, APerEarCurveGetsOneWholeFilePerEarWithTheSharedPreamp)
{
    const auto gains = testutils::perEarCurve();
    const auto files = filesFor (gains);
    ASSERT_EQ (files.size(), 3u);
    EXPECT_EQ (files[1].file.getFileName(), "Studio Cans - EasyEffects import - left.txt");
    EXPECT_EQ (files[2].file.getFileName(), "Studio Cans - EasyEffects import - right.txt");
    EXPECT_TRUE (files[0].text.contains (files[1].file.getFileName()) && files[0].text.contains (files[2].file.getFileName()))
        << "the note names both files";

    const auto headroom = SafeHeadroom::gainDb (gains.left, gains.right, 48000.0);

    for (const auto& [index, ear] : { std::pair<size_t, const BandGains*> { 1, &gains.left }, std::pair<size_t, const BandGains*> { 2, &gains.right } })
    {
        SCOPED_TRACE (files[index].file.getFileName().toStdString());
        const auto& text = files[index].text;
        EXPECT_FALSE (text.containsIgnoreCase ("Channel:"));

        const auto config = ApoConfigParser::parse (text);
        EXPECT_EQ (config.preampDb.value_or (99.0), headroom) << "both files lower alike, keeping the balance";
        EXPECT_EQ ((int) config.filters.size(), kNumBands) << "EasyEffects takes at most 32";

        const auto response = EQImport::responseAtBandCentres (config);

        for (int band = 0; band < kNumBands; ++band)
            EXPECT_NEAR (response[(size_t) band], (*ear)[(size_t) band], 0.05) << "band " << band;
    }
}

TEST (EasyEffectsApoImportExport, ALinkedCurveIsTheEqualizerApoTextItself)
{
    const auto curve = testutils::measuredStyleCurve();
    const auto files = filesFor (EarGains::linked (curve));
    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files[0].text, writeEqualizerApoExport ("Studio Cans", curve, 48000));
}

TEST (EasyEffectsApoImportExport, MatchesItsGoldenText)
{
    // Written by the code when the format was added and checked by eye.
    const juce::File golden { SONVEL_EXPORT_GOLDEN_DIR };
    juce::String joined;

    for (const auto& part : filesFor (testutils::perEarCurve()))
        joined << "==== " << part.file.getFileName() << " ====\n"
               << part.text;

    const auto file = golden.getChildFile ("type9-per-ear-48000.txt");

    if (juce::SystemStats::getEnvironmentVariable ("SONVEL_WRITE_GOLDEN", {}) == "1")
        file.replaceWithText (joined, false, false, "\n");

    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_EQ (joined.toStdString(), file.loadFileAsString().toStdString());
}
