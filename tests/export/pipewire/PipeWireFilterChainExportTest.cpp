/*
 * Checks the PipeWire filter-chain text by pulling its nodes and links out with regular
 * expressions and comparing them with ApoCorrectionChain built for the same gains and rate.
 * nodesOf and linksOf turn the text into lists, and expectChain picks one chain out of them by
 * name prefix and follows it from the preamp to the last bell. The prefix is empty for a linked
 * curve and names the ear for a per-ear one. Further tests cover awkward curve names and a flat
 * curve.
 */
#include "export/pipewire/PipeWireFilterChainExport.h"

#include "engine/CurveCases.h"
#include "export/ApoCorrectionChain.h"
#include "export/ExportTextFormats.h"
#include "export/PerEarCurve.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

#include <regex>

// What the fragment asks of PipeWire, read back the way its loader reads the builtin nodes. The
// real daemon plays it in tests/pipewire; here: which bells, in which chain, with which ends.

namespace
{
struct Node
{
    std::string name, label;
    double freq = 0.0, q = 0.0, gain = 0.0;
};

// Keeps the order of the text, which expectChain relies on to find the preamp first. A node whose
// spacing or key order differs from the pattern is skipped without an error, so it shows up only
// as a wrong node count.
std::vector<Node> nodesOf (const juce::String& text)
{
    static const std::regex line (R"re(\{ type = builtin name = (\S+) label = (\S+) control = \{ "Freq" = (\S+) "Q" = (\S+) "Gain" = (\S+) \} \})re");
    std::vector<Node> nodes;
    const auto s = text.toStdString();

    for (auto it = std::sregex_iterator (s.begin(), s.end(), line); it != std::sregex_iterator(); ++it)
        nodes.push_back ({ (*it)[1], (*it)[2], std::stod ((*it)[3]), std::stod ((*it)[4]), std::stod ((*it)[5]) });

    return nodes;
}

std::vector<std::pair<std::string, std::string>> linksOf (const juce::String& text)
{
    // The port suffixes stay outside the captures, so a link holds bare node names that compare
    // directly with Node::name.
    static const std::regex line (R"re(\{ output = "(\S+):Out" input = "(\S+):In" \})re");
    std::vector<std::pair<std::string, std::string>> links;
    const auto s = text.toStdString();

    for (auto it = std::sregex_iterator (s.begin(), s.end(), line); it != std::sregex_iterator(); ++it)
        links.emplace_back ((*it)[1], (*it)[2]);

    return links;
}

/** One chain's nodes, preamp first then the 24 bells, each linked to the next. */
void expectChain (const std::vector<Node>& nodes, const std::vector<std::pair<std::string, std::string>>& links, const std::string& prefix, const ApoCorrectionChain& chain, double preampDb)
{
    std::vector<Node> mine;

    // rfind from position 0 is a starts-with test: "left_" takes left_preamp and left_band1 but no
    // right_ node, and the empty prefix takes every node.
    for (const auto& node : nodes)
        if (node.name.rfind (prefix, 0) == 0)
            mine.push_back (node);

    ASSERT_EQ (mine.size(), (size_t) kNumBands + 1) << prefix;
    EXPECT_EQ (mine[0].name, prefix + "preamp");
    EXPECT_EQ (mine[0].label, "bq_highshelf");
    EXPECT_EQ (mine[0].freq, 0.0) << "a shelf at 0 Hz is a plain gain";
    EXPECT_NEAR (mine[0].gain, preampDb, 1.0e-9);

    // Entry 0 is the preamp, so the bell for a band sits at band + 1, and its link comes from the
    // entry before it. Band 0 expects preamp -> band1, and band 23 expects band23 -> band24.
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& node = mine[(size_t) band + 1];
        const auto& filter = chain.getFilters()[(size_t) band];
        EXPECT_EQ (node.name, prefix + "band" + std::to_string (band + 1));
        EXPECT_EQ (node.label, "bq_peaking");
        EXPECT_NEAR (node.freq, filter.frequencyHz, 1.0e-9);
        EXPECT_NEAR (node.q, filter.q, 1.0e-9);
        EXPECT_NEAR (node.gain, filter.gainDb, 1.0e-9);

        const std::pair<std::string, std::string> link { mine[(size_t) band].name, node.name };
        EXPECT_NE (std::find (links.begin(), links.end(), link), links.end()) << link.first << " -> " << link.second;
    }
}
} // namespace

TEST (PipeWireFilterChainExport, LinkedCurveIsOneChainOfPreampAnd24BellsThatTheModuleRunsPerChannel)
{
    for (const int rate : kConfigurationRates)
    {
        SCOPED_TRACE (rate);
        const auto gains = testutils::measuredStyleCurve();
        const auto text = writePipeWireFilterChainExport ("Studio Cans", EarGains::linked (gains), rate);
        const ApoCorrectionChain chain (gains, rate);

        EXPECT_TRUE (text.startsWith ("# Studio Cans: Sonvel correction for PipeWire's filter-chain, 24 peaking filters designed at " + juce::String (rate) + " Hz\n"));
        EXPECT_TRUE (text.contains ("name = libpipewire-module-filter-chain"));
        EXPECT_TRUE (text.contains ("node.description = \"Sonvel: Studio Cans\""));
        EXPECT_TRUE (text.contains ("node.name = \"sonvel_studio_cans\"\n                media.class = Audio/Sink"));
        EXPECT_TRUE (text.contains ("audio.rate = " + juce::String (rate) + "\n"));
        EXPECT_FALSE (text.contains ("inputs =")) << "without explicit ends the one chain runs on each channel";
        EXPECT_FALSE (text.contains ("outputs ="));
        expectChain (nodesOf (text), linksOf (text), "", chain, chain.getPreampDb());
        EXPECT_EQ (nodesOf (text).size(), (size_t) kNumBands + 1);
        // expectChain finds every link it needs but ignores extra ones. With the total fixed as
        // well, no stray or doubled link can pass.
        EXPECT_EQ (linksOf (text).size(), (size_t) kNumBands);

        // The same bells and preamp as the Equalizer APO file for this rate.
        const auto apo = buildExportDocument ("Studio Cans", gains, exportTypeEqualizerApo, {}, BandNoiseWidth::calibration, rate);
        // Compared as text with one decimal, the form the Equalizer APO file uses for its preamp.
        EXPECT_TRUE (apo.contains ("Preamp: " + juce::String (chain.getPreampDb(), 1) + " dB"));
    }
}

TEST (PipeWireFilterChainExport, PerEarCurveIsTwoChainsWithTheLeftEarOnTheLeftInputAndOutput)
{
    const auto ears = testutils::perEarCurve();
    const auto text = writePipeWireFilterChainExport ("Per ear", ears, 48000);
    const ApoCorrectionChain left (ears.left, 48000.0), right (ears.right, 48000.0);
    // Both chains get the lower of the two preamps, so neither ear is turned down more than the
    // other.
    const auto preamp = std::min (left.getPreampDb(), right.getPreampDb());
    const auto nodes = nodesOf (text);
    const auto links = linksOf (text);

    EXPECT_EQ (nodes.size(), 2 * ((size_t) kNumBands + 1));
    // 24 links per ear and none left over, so nothing can join the left chain to the right one.
    EXPECT_EQ (links.size(), 2 * (size_t) kNumBands);
    expectChain (nodes, links, "left_", left, preamp);
    expectChain (nodes, links, "right_", right, preamp);
    EXPECT_TRUE (text.contains ("inputs = [ \"left_preamp:In\" \"right_preamp:In\" ]\n"));
    EXPECT_TRUE (text.contains ("outputs = [ \"left_band24:Out\" \"right_band24:Out\" ]\n"));
    EXPECT_NE (left.getFilters()[16].gainDb, right.getFilters()[16].gainDb) << "the two ears differ at band 16";
}

TEST (PipeWireFilterChainExport, NamesCannotBreakOutOfTheirStringsOrComments)
{
    // The name holds quotes, a backslash and a line break followed by what would read as a setting
    // of its own. In the description the quotes must become single ones, the backslash a slash and
    // the line break a space.
    const auto text = writePipeWireFilterChainExport ("Cans \"A\\B\"\ncontext.modules = [ ]", EarGains::linked ({}), 48000);
    const auto lines = juce::StringArray::fromLines (text);

    for (const auto& line : lines)
    {
        if (line.contains ("Cans"))
        {
            EXPECT_TRUE (line.startsWith ("#") || line.contains ("\"Sonvel: Cans 'A/B' context.modules = [ ]\"")) << line;
        }
    }

    // indexOf matches whole lines, so this fails only if the tail of the name has landed on a line
    // by itself.
    EXPECT_EQ (lines.indexOf ("context.modules = [ ]"), -1);
    // Letters go to lower case and each run of other characters becomes one underscore, so the
    // quote and line break before context give a single one. A name with no letters or digits
    // falls back to "curve".
    EXPECT_EQ (pipeWireSinkNodeName ("Cans \"A\\B\"\ncontext"), "sonvel_cans_a_b_context");
    EXPECT_EQ (pipeWireSinkNodeName ("!!!"), "sonvel_curve");
    EXPECT_EQ (pipeWireSinkNodeName ("HD 650 #2"), "sonvel_hd_650_2");
}

TEST (PipeWireFilterChainExport, FlatCurveHasNoPreampAndBellsAtZero)
{
    const auto nodes = nodesOf (writePipeWireFilterChainExport ({}, EarGains::linked ({}), 48000));
    ASSERT_EQ (nodes.size(), (size_t) kNumBands + 1);

    // Covers the preamp as well as the bells: a flat curve still writes all its nodes, each with a
    // gain of exactly 0.
    for (const auto& node : nodes)
        EXPECT_EQ (node.gain, 0.0) << node.name;
}
