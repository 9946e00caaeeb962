#include "export/pipewire/PipeWireParamEqExport.h"

#include "engine/CurveCases.h"
#include "engine/SafeHeadroom.h"
#include "export/ApoCorrectionChain.h"
#include "export/ExportTextFormats.h"
#include "export/PerEarCurve.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

// What PipeWire 1.4's param_eq reads from the export, read the way its loader reads it: the
// preamp from the first line only ("%*s %6s %*s"), then every line its filter pattern takes
// ("%*s %*d: %3s %3s %*s %8s %*s %*s %6s %*s %*c %6s"), anything else skipped. Debian 12 ships
// PipeWire 0.3.65, which has no param_eq, so no daemon plays these here; the filter-chain
// export is the one played through the real daemon (tests/pipewire).

namespace
{
const juce::File destination ("/home/user/.local/share/Sonvel/Exports");

struct ReadFilter
{
    double frequency = 0.0, gain = 0.0, q = 0.0;
};

struct ReadFile
{
    std::optional<double> preampDb;
    std::vector<ReadFilter> filters;
};

ReadFile readAsParamEq (const juce::String& text)
{
    ReadFile read;
    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].toStdString();
        char gain[7] = {}, q[7] = {}, freq[9] = {}, filter[4] = {}, type[4] = {};

        if (i == 0)
        {
            if (std::sscanf (line.c_str(), "%*s %6s %*s", gain) == 1)
                read.preampDb = std::stod (gain);

            continue;
        }

        if (std::sscanf (line.c_str(), "%*s %*d: %3s %3s %*s %8s %*s %*s %6s %*s %*c %6s", filter, type, freq, gain, q) == 5
            && std::string (filter) == "ON" && std::string (type) == "PK")
            read.filters.push_back ({ std::stod (freq), std::stod (gain), std::stod (q) });
    }

    return read;
}

double responseDb (const std::vector<ReadFilter>& filters, double preampDb, double frequency)
{
    double sum = preampDb;

    for (const auto& f : filters)
        sum += testutils::rbjPeakResponseDb (48000.0, f.frequency, f.q, f.gain, frequency);

    return sum;
}

std::vector<ExportFileText> filesFor (const EarGains& gains)
{
    return buildExportFiles (destination.getChildFile ("Studio Cans - PipeWire param_eq.conf"), "Studio Cans", gains, exportTypePipeWireParamEq, {}, BandNoiseWidth::calibration, 48000);
}

std::vector<std::string> configuredFiles (const juce::String& conf, const std::string& key)
{
    static const std::regex pattern (R"re((filename\d?) = "([^"]*)")re");
    std::vector<std::string> found;
    const auto s = conf.toStdString();

    for (auto it = std::sregex_iterator (s.begin(), s.end(), pattern); it != std::sregex_iterator(); ++it)
        if ((*it)[1] == key)
            found.push_back ((*it)[2]);

    return found;
}
} // namespace

TEST (PipeWireParamEqExport, EachEarsFileIsReadForItsOwnChannelWithThePreampOnTheFirstLine)
{
    for (const auto& gains : { testutils::perEarCurve(), EarGains::linked (testutils::measuredStyleCurve()) })
    {
        SCOPED_TRACE (gains.perEar ? "per ear" : "linked");
        const auto files = filesFor (gains);
        ASSERT_EQ (files.size(), 2u + (gains.perEar ? 1u : 0u));
        const auto& conf = files.front().text;
        EXPECT_TRUE (conf.contains ("label = param_eq"));
        EXPECT_TRUE (conf.contains ("inputs = [ \"eq:In 1\" \"eq:In 2\" ]"));
        EXPECT_TRUE (conf.contains ("outputs = [ \"eq:Out 1\" \"eq:Out 2\" ]"));

        // The configuration names the files the export writes, where it writes them:
        // filename1 the left ear's (channel 1, FL), filename2 the right ear's.
        const std::vector<std::pair<std::string, const BandGains*>> expected = gains.perEar
                                                                                   ? std::vector<std::pair<std::string, const BandGains*>> { { "filename1", &gains.left }, { "filename2", &gains.right } }
                                                                                   : std::vector<std::pair<std::string, const BandGains*>> { { "filename", &gains.left } };

        const auto headroom = SafeHeadroom::gainDb (gains.left, gains.right, 48000.0);

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& [key, curve] = expected[i];
            const auto named = configuredFiles (conf, key);
            ASSERT_EQ (named.size(), 1u) << key;
            const auto& part = files[i + 1];
            EXPECT_EQ (named.front(), part.file.getFullPathName().toStdString());
            EXPECT_EQ (part.file.getParentDirectory(), destination);

            const auto read = readAsParamEq (part.text);
            ASSERT_TRUE (read.preampDb.has_value()) << key;
            EXPECT_EQ (*read.preampDb, headroom) << "the plug-in's own headroom gain, shared by both ears";
            ASSERT_EQ (read.filters.size(), (size_t) kNumBands) << key;

            // Played at 48 kHz, each file gives its ear's curve at every band centre, lowered
            // by the preamp, within 0.1 dB; the other ear's curve would miss.
            const auto* other = curve == &gains.left ? &gains.right : &gains.left;
            double worst = 0.0, worstOther = 0.0;

            for (int band = 0; band < kNumBands; ++band)
            {
                const auto played = responseDb (read.filters, *read.preampDb, exactBandCentreFrequency (band)) - *read.preampDb;
                worst = std::max (worst, std::abs (played - (*curve)[(size_t) band]));
                worstOther = std::max (worstOther, std::abs (played - (*other)[(size_t) band]));
            }

            EXPECT_LT (worst, 0.1) << key;

            if (gains.perEar)
            {
                EXPECT_GT (worstOther, 1.0) << key << " is the other ear's";
            }
        }
    }
}

TEST (PipeWireParamEqExport, MatchesItsGoldenTexts)
{
    // Written by the code when the format was added and checked by eye; a change to it shows
    // here.
    const juce::File golden { SONVEL_EXPORT_GOLDEN_DIR };

    for (const auto& gains : { EarGains::linked (testutils::measuredStyleCurve()), testutils::perEarCurve() })
    {
        const auto files = filesFor (gains);
        juce::String joined;

        for (const auto& part : files)
            joined << "==== " << part.file.getFileName() << " ====\n"
                   << part.text;

        const auto file = golden.getChildFile (juce::String ("type8-") + (gains.perEar ? "per-ear" : "linked") + "-48000.txt");

        if (juce::SystemStats::getEnvironmentVariable ("SONVEL_WRITE_GOLDEN", {}) == "1")
            file.replaceWithText (joined, false, false, "\n");

        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        EXPECT_EQ (joined.toStdString(), file.loadFileAsString().toStdString()) << file.getFileName();
    }
}

TEST (PipeWireParamEqExport, AQuoteInThePathIsEscapedForTheReader)
{
    const auto parts = writePipeWireParamEqExport ("Cans", EarGains::linked ({}), 48000, juce::File ("/tmp/odd \"folder\""));
    const auto line = juce::StringArray::fromLines (parts.front().text)[parts.front().text.substring (0, parts.front().text.indexOf ("filename =")).retainCharacters ("\n").length()];
    EXPECT_EQ (line.trim(), "filename = \"/tmp/odd \\\"folder\\\"/Cans - PipeWire param_eq - filters.txt\"");
}
