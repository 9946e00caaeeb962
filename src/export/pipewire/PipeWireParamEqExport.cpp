/*
 * Writes a curve for PipeWire's param_eq node as a configuration fragment plus the filter files it
 * refers to. The gains become correction chains at one validated rate, and each chain in use is
 * printed as a filter file while the line naming that file is added to the node's config. The
 * fragment is the first part but is filled in last, once those lines are known. It holds full
 * paths, so the filter files must end up in the destination folder under the base name and endings
 * used here.
 */
#include "export/pipewire/PipeWireParamEqExport.h"

#include "export/ApoCorrectionChain.h"
#include "export/apo/EqualizerApoExport.h"
#include "export/pipewire/PipeWireFilterChainExport.h"
#include "export/pipewire/PipeWireText.h"

#include <algorithm>

namespace
{
constexpr const char* kFileLabel = "PipeWire param_eq";

/** A path inside double quotes as the configuration reader unescapes it, so any name a file
    system takes comes back as it was. */
juce::String quotedPath (const juce::File& file)
{
    // Backslashes are doubled before quotes are escaped. In the other order the backslash added
    // for a quote would itself be doubled, and the quote would end the string early. A name such
    // as a"b\c comes out as a\"b\\c.
    return "\"" + file.getFullPathName().replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

/** One filter file. The reader takes the preamp from the first line only and skips every line
    that is no filter, so the comment goes last. Its fields have fixed widths: a gain or Q of
    at most 6 characters and a frequency of at most 8, which these numbers always keep to. */
juce::String filterFile (const juce::String& curveName, const char* what, const ApoCorrectionChain& chain, double preampDb, int rate)
{
    juce::String text;
    text << "Preamp: " << pipeWireNumber (preampDb, 1) << " dB\n";
    int number = 1;

    for (const auto& filter : chain.getFilters())
        text << "Filter " << number++ << ": ON PK Fc " << pipeWireNumber (filter.frequencyHz, 2) << " Hz Gain "
             << pipeWireNumber (filter.gainDb, 2) << " dB Q " << pipeWireNumber (filter.q, 3) << "\n";

    return text << "# " << pipeWireQuotedText (curveName) << ": Sonvel correction, " << what << ", " << kNumBands
                << " peaking filters designed at " << rate << " Hz, for PipeWire's param_eq\n";
}

std::vector<ExportPart> writeFormat (const ExportRequest& request)
{
    // The folder and base name are passed on because the fragment's own text depends on where the
    // export is saved.
    return writePipeWireParamEqExport (request.curveName, request.gains, request.configurationRate, request.destinationFolder, request.fileBaseName);
}

juce::String fileIn (const juce::File& folder, const juce::String& baseName, const juce::String& ending)
{
    // The ending must be the one given to the matching part, or the fragment points to a file that
    // is not written.
    return quotedPath (folder.getChildFile (baseName + ending));
}
} // namespace

std::vector<ExportPart> writePipeWireParamEqExport (const juce::String& curveName,
                                                    const EarGains& gains,
                                                    int sampleRate,
                                                    const juce::File& destinationFolder,
                                                    const juce::String& fileBaseName)
{
    // This has to be the name the main file is really saved under; the fallback matches only if
    // the caller derives its name in the same way.
    const auto base = fileBaseName.isNotEmpty() ? fileBaseName : exportFileBaseName (curveName, exportTypePipeWireParamEq);
    const auto rate = validConfigurationRate (sampleRate);
    const auto name = pipeWireQuotedText (curveName);
    const ApoCorrectionChain left (gains.left, (double) rate);
    const ApoCorrectionChain right (gains.right, (double) rate);
    // A linked curve uses the left chain alone, for the preamp as well as for its single filter
    // file. Otherwise the lower preamp goes into both files: -3.0 and -5.5 dB give -5.5 dB.
    const auto preampDb = gains.perEar ? std::min (left.getPreampDb(), right.getPreampDb()) : left.getPreampDb();

    // An empty first part holds the main file's place, so the filter files added below come after
    // it.
    std::vector<ExportPart> parts { ExportPart {} };
    juce::String config;

    if (gains.perEar)
    {
        parts.push_back ({ " - left.txt", filterFile (curveName, "left ear", left, preampDb, rate) });
        parts.push_back ({ " - right.txt", filterFile (curveName, "right ear", right, preampDb, rate) });
        // The number in the key picks the channel: filename1 feeds the port pair "eq:In 1" and
        // "eq:Out 1", which is the left channel, and filename2 the right one.
        config << "                            filename1 = " << fileIn (destinationFolder, base, " - left.txt") << "\n"
               << "                            filename2 = " << fileIn (destinationFolder, base, " - right.txt") << "\n";
    }
    else
    {
        // With the plain "filename" key the node applies this one file to both channels, so no
        // second copy is needed.
        parts.push_back ({ " - filters.txt", filterFile (curveName, "both ears", left, preampDb, rate) });
        config << "                            filename = " << fileIn (destinationFolder, base, " - filters.txt") << "\n";
    }

    // Take this reference only after the last push_back: adding a part can move the vector's
    // storage and leave an earlier reference dangling.
    auto& text = parts.front().text;
    text << "# " << name << ": Sonvel correction for PipeWire 1.4 and later (param_eq), " << kNumBands << " peaking filters designed at " << rate << " Hz\n"
         << "# The filters are in the " << (gains.perEar ? "files" : "file") << " named below" << (gains.perEar ? " (left ear left, right ear right)" : "")
         << ": keep " << (gains.perEar ? "them" : "it") << " where " << (gains.perEar ? "they are" : "it is") << ".\n"
         << "# Put this file in ~/" << kPipeWireConfigFolder << "/ and restart PipeWire:\n"
         << pipeWireSinkOpening (curveName)
         << "                nodes = [\n"
         << "                    {   type = builtin\n"
         << "                        name = eq\n"
         << "                        label = param_eq\n"
         << "                        config = {\n"
         << config
         << "                        }\n"
         << "                    }\n"
         << "                ]\n"
         << "                inputs = [ \"eq:In 1\" \"eq:In 2\" ]\n"
         << "                outputs = [ \"eq:Out 1\" \"eq:Out 2\" ]\n"
         << "            }\n"
         << pipeWireSinkClosing (curveName, rate);
    return parts;
}

ExportFormat pipeWireParamEqFormat()
{
    // The last entry is empty, so unlike pipeWireFilterChainFormat this one supplies no
    // installation. A lone fragment would not be enough, since it needs its filter files beside
    // the paths it names.
    return { exportTypePipeWireParamEq,
             "PipeWire param_eq (1.4 and later)",
             kFileLabel,
             ExportFormatKind::configuration,
             ".conf",
             writeFormat,
             { juce::String (" - ") + kFileLabel },
             {} };
}
