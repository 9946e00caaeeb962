/*
 * Writes a curve as a PipeWire filter-chain fragment built from one biquad node per filter. Each
 * correction chain is turned into two growing texts, its nodes and the links that join them in
 * series, which are then placed in the separate lists of one graph. The text around the graph
 * comes from an opening and a closing function that the param_eq export also calls. These two hold
 * matching halves of the same brackets, so they have to be used as a pair, with the graph's own
 * closing brace written in between.
 */
#include "export/pipewire/PipeWireFilterChainExport.h"

#include "curve/NumberFormatting.h"
#include "export/ApoCorrectionChain.h"
#include "export/apo/EqualizerApoExport.h"
#include "export/pipewire/PipeWireText.h"

namespace
{
/** One chain's nodes and the links between them, each node name starting with `prefix`. */
void writeChain (juce::String& nodes, juce::String& links, const ApoCorrectionChain& chain, double preampDb, const juce::String& prefix)
{
    // PipeWire 0.3's mixer copies a single input without applying its gain, so the preamp is
    // a high shelf at 0 Hz, which its biquad design turns into a plain gain of the shelf's.
    nodes << "                    { type = builtin name = " << prefix << "preamp label = bq_highshelf control = { \"Freq\" = 0.0 \"Q\" = 1.0 \"Gain\" = "
          << pipeWireNumber (preampDb, 1) << " } }\n";

    // The preamp is the head of the series, so the first link runs from "preamp:Out" to "band1:In"
    // and the next from "band1:Out" to "band2:In". A chain of 24 filters gives 25 nodes and 24
    // links.
    juce::String previous = prefix + "preamp";
    int number = 1;

    for (const auto& filter : chain.getFilters())
    {
        // Numbering starts at 1, so the last node is "band24" for 24 filters. The explicit outputs
        // of a per-ear graph refer to that name through kNumBands.
        const auto name = prefix + "band" + juce::String (number++);
        nodes << "                    { type = builtin name = " << name << " label = bq_peaking control = { \"Freq\" = "
              << pipeWireNumber (filter.frequencyHz, 2) << " \"Q\" = " << pipeWireNumber (filter.q, 3) << " \"Gain\" = "
              << pipeWireNumber (filter.gainDb, 2) << " } }\n";
        links << "                    { output = \"" << previous << ":Out\" input = \"" << name << ":In\" }\n";
        previous = name;
    }
}

juce::File installedFile (const juce::File& home, const juce::String& curveName)
{
    // Curve names that reduce to the same identifier share one file: "Studio Cans" and "studio
    // cans" both give "sonvel-studio_cans.conf".
    return home.getChildFile (kPipeWireConfigFolder).getChildFile ("sonvel-" + pipeWireIdentifier (curveName) + ".conf");
}

juce::String nextSteps (const juce::String& curveName)
{
    // The output named here must read the same as the node.description written by
    // pipeWireSinkOpening, since that is what the user looks for.
    return juce::String ("PipeWire reads it when it starts. Restart it with\n    ") + kPipeWireRestartCommand
           + "\nthen choose the output \"Sonvel: " + pipeWireQuotedText (curveName) + "\" in your sound settings.";
}

std::vector<ExportPart> writeFormat (const ExportRequest& request)
{
    return { ExportPart { {}, writePipeWireFilterChainExport (request.curveName, request.gains, request.configurationRate) } };
}
} // namespace

juce::String pipeWireSinkNodeName (const juce::String& curveName)
{
    return "sonvel_" + pipeWireIdentifier (curveName);
}

juce::String writePipeWireFilterChainExport (const juce::String& curveName, const EarGains& gains, int sampleRate)
{
    // This one rate both designs the filters and becomes the stream's audio.rate, so the bells run
    // at the rate they were designed for.
    const auto rate = validConfigurationRate (sampleRate);
    const auto name = pipeWireQuotedText (curveName);
    const ApoCorrectionChain left (gains.left, (double) rate);
    const ApoCorrectionChain right (gains.right, (double) rate);
    const auto preampDb = gains.perEar ? std::min (left.getPreampDb(), right.getPreampDb()) : left.getPreampDb();

    juce::String nodes, links;

    if (gains.perEar)
    {
        // Both ears live in one graph, where node names must be unique; the prefixes keep
        // "left_band1" and "right_band1" apart.
        writeChain (nodes, links, left, preampDb, "left_");
        writeChain (nodes, links, right, preampDb, "right_");
    }
    else
    {
        writeChain (nodes, links, left, preampDb, {});
    }

    juce::String text;
    // The last comment line ends in a colon because pipeWireSinkOpening begins with the restart
    // command, so nothing may come between them.
    text << "# " << name << ": Sonvel correction for PipeWire's filter-chain, " << kNumBands << " peaking filters designed at " << rate << " Hz\n"
         << "# " << (gains.perEar ? "Each ear on its own channel (left ear left, right ear right). " : "") << "Put this file in\n"
         << "# ~/" << kPipeWireConfigFolder << "/ and restart PipeWire:\n"
         << pipeWireSinkOpening (curveName)
         << "                nodes = [\n"
         << nodes
         << "                ]\n"
         << "                links = [\n"
         << links
         << "                ]\n";

    // Without explicit ends the module runs the one chain on every channel; with two chains
    // it needs to be told which chain takes which channel.
    if (gains.perEar)
        text << "                inputs = [ \"left_preamp:In\" \"right_preamp:In\" ]\n"
             << "                outputs = [ \"left_band" << kNumBands << ":Out\" \"right_band" << kNumBands << ":Out\" ]\n";

    // Closes the filter.graph brace that pipeWireSinkOpening left open.
    text << "            }\n"
         << pipeWireSinkClosing (curveName, rate);
    return text;
}

juce::String pipeWireSinkOpening (const juce::String& curveName)
{
    // The text ends with four brackets open: the module list, the module, its args and
    // filter.graph. The caller closes the graph, and pipeWireSinkClosing closes the other three.
    const auto name = pipeWireQuotedText (curveName);
    juce::String text;
    text << "#   " << kPipeWireRestartCommand << "\n"
         << "# then play through the output \"Sonvel: " << name << "\".\n"
         << "context.modules = [\n"
         << "    {   name = libpipewire-module-filter-chain\n"
         << "        args = {\n"
         << "            node.description = \"Sonvel: " << name << "\"\n"
         << "            media.name = \"Sonvel: " << name << "\"\n"
         << "            filter.graph = {\n";
    return text;
}

juce::String pipeWireSinkClosing (const juce::String& curveName, int rate)
{
    juce::String text;
    // FL comes first, so the first entry of a graph's inputs and outputs is the left channel. The
    // capture side is the sink that applications play into; the playback side carries the filtered
    // sound on, and being passive it does not by itself keep the device awake.
    text << "            audio.rate = " << rate << "\n"
         << "            audio.channels = 2\n"
         << "            audio.position = [ FL FR ]\n"
         << "            capture.props = {\n"
         << "                node.name = \"" << pipeWireSinkNodeName (curveName) << "\"\n"
         << "                media.class = Audio/Sink\n"
         << "            }\n"
         << "            playback.props = {\n"
         << "                node.name = \"" << pipeWireSinkNodeName (curveName) << ".output\"\n"
         << "                node.passive = true\n"
         << "            }\n"
         << "        }\n"
         << "    }\n"
         << "]\n";
    return text;
}

ExportFormat pipeWireFilterChainFormat()
{
    return { exportTypePipeWireFilterChain,
             "PipeWire filter-chain (0.3 and later)",
             "PipeWire filter-chain",
             ExportFormatKind::configuration,
             ".conf",
             writeFormat,
             { " - PipeWire filter-chain" },
             ExportInstallation { "Save for PipeWire...", installedFile, nextSteps } };
}
