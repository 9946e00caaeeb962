#include "export/ExportTextFormats.h"

#include "engine/CurveCases.h"
#include "export/PerEarCurve.h"

#include <gtest/gtest.h>

// Every text the export could write before its formats became one table, kept as files: a
// change to how formats are found or written that moves a single byte of an existing export
// shows here. The files were written by the code as it stood. A text corrected on purpose
// changes in the code and here together, in one commit that names the bytes and why.

namespace
{
const juce::File goldenFolder { SONVEL_EXPORT_GOLDEN_DIR };

struct GoldenCase
{
    ExportType type;
    bool perEar;
    int rate;
};

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases;

    for (const auto type : { exportType24Band, exportType10Band, exportType5Band, exportTypeParametric })
        for (const auto perEar : { false, true })
            cases.push_back ({ type, perEar, kDefaultConfigurationRate });

    for (const auto type : { exportTypeEqualizerApo, exportTypeGraphicEq })
        for (const auto perEar : { false, true })
            for (const auto rate : kConfigurationRates)
                cases.push_back ({ type, perEar, rate });

    return cases;
}

juce::String goldenName (const GoldenCase& c)
{
    return "type" + juce::String ((int) c.type) + (c.perEar ? "-per-ear" : "-linked") + "-" + juce::String (c.rate) + ".txt";
}

juce::String textFor (const GoldenCase& c)
{
    const auto gains = c.perEar ? testutils::perEarCurve() : EarGains::linked (testutils::measuredStyleCurve());
    return buildExportDocument ("Studio Cans", gains, c.type, ExportPreferences { ExportSmoothing::medium, true }, BandNoiseWidth::octave, c.rate);
}
} // namespace

TEST (ExportGoldenFiles, EveryExistingExportIsByteForByteWhatItWas)
{
    for (const auto& c : goldenCases())
    {
        const auto file = goldenFolder.getChildFile (goldenName (c));

        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        juce::MemoryBlock expected;
        ASSERT_TRUE (file.loadFileAsData (expected));
        EXPECT_EQ (textFor (c).toStdString(), expected.toString().toStdString()) << goldenName (c);
    }
}
