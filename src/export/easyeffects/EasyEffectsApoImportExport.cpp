/*
 * Turns a curve's gains into Equalizer APO text that EasyEffects can import. A linked curve is
 * handed to the Equalizer APO export and comes back as the only part. A per-ear curve becomes two
 * correction chains designed at one validated rate, each written to its own file, with a note on
 * importing them as the main part. The part with an empty ending is the main file; the others
 * carry the ending that follows its base name.
 */
#include "export/easyeffects/EasyEffectsApoImportExport.h"

#include "export/ApoCorrectionChain.h"
#include "export/apo/EqualizerApoExport.h"
#include "export/pipewire/PipeWireText.h"

#include <algorithm>

namespace
{
constexpr const char* kFileLabel = "EasyEffects import";

juce::String earFile (const juce::String& name, const char* ear, const ApoCorrectionChain& chain, double preampDb, int rate)
{
    juce::String text;
    text << "# " << name << ": Sonvel correction, " << ear << ", " << kNumBands << " peaking filters designed at " << rate << " Hz\n"
         << "Preamp: " << pipeWireNumber (preampDb, 1) << " dB\n";
    int number = 1;

    for (const auto& filter : chain.getFilters())
        text << "Filter " << number++ << ": ON PK Fc " << pipeWireNumber (filter.frequencyHz, 2) << " Hz Gain "
             << pipeWireNumber (filter.gainDb, 2) << " dB Q " << pipeWireNumber (filter.q, 3) << "\n";

    return text;
}

std::vector<ExportPart> writeFormat (const ExportRequest& request)
{
    return writeEasyEffectsApoImportExport (request.curveName, request.gains, request.configurationRate, request.fileBaseName);
}
} // namespace

std::vector<ExportPart> writeEasyEffectsApoImportExport (const juce::String& curveName, const EarGains& gains, int sampleRate, const juce::String& fileBaseName)
{
    // A linked curve is read from the left gains alone, so whatever the right gains hold has no
    // effect here.
    if (! gains.perEar)
        return { ExportPart { {}, writeEqualizerApoExport (curveName, gains.left, sampleRate) } };

    const auto rate = validConfigurationRate (sampleRate);
    const auto name = pipeWireQuotedText (curveName);
    const ApoCorrectionChain left (gains.left, (double) rate);
    const ApoCorrectionChain right (gains.right, (double) rate);
    // Both files get the lower of the two preamps: with -4.0 dB for the left and -6.5 dB for the
    // right, each says -6.5 dB. A preamp per file would shift the balance by 2.5 dB.
    const auto preampDb = std::min (left.getPreampDb(), right.getPreampDb());
    // The base name is used only inside the note, so the two endings printed there must stay the
    // same as those of the parts returned below.
    const auto base = fileBaseName.isNotEmpty() ? fileBaseName : exportFileBaseName (curveName, exportTypeEasyEffectsApoImport);

    juce::String note;
    note << "# " << name << ": Sonvel correction, one Equalizer APO file per ear for EasyEffects' import\n"
         << "# EasyEffects' import reads no \"Channel:\" lines, so each ear has a file of its own:\n"
         << "#   " << base << " - left.txt: the left ear\n"
         << "#   " << base << " - right.txt: the right ear\n"
         << "# In EasyEffects' equaliser, turn on Split Channels; import the left file with the left\n"
         << "# channel shown, then the right file with the right channel shown.\n";

    return { ExportPart { {}, note },
             ExportPart { " - left.txt", earFile (name, "left ear", left, preampDb, rate) },
             ExportPart { " - right.txt", earFile (name, "right ear", right, preampDb, rate) } };
}

ExportFormat easyEffectsApoImportFormat()
{
    return { exportTypeEasyEffectsApoImport,
             "Equalizer APO per ear (EasyEffects import)",
             kFileLabel,
             ExportFormatKind::configuration,
             ".txt",
             writeFormat,
             { juce::String (" - ") + kFileLabel },
             {} };
}
