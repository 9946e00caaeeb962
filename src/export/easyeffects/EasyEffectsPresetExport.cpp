/*
 * Writes a curve as an EasyEffects output preset and works out where that preset belongs under a
 * home folder. The gains become one correction chain per ear at a validated rate, and each chain
 * is printed as a channel object inside one JSON equaliser. The installation side looks for an
 * existing preset folder, newest layout first, and builds a file name from the curve's name. The
 * instructions shown afterwards build that name again, so both have to follow the same rule.
 */
#include "export/easyeffects/EasyEffectsPresetExport.h"

#include "export/ApoCorrectionChain.h"
#include "export/apo/EqualizerApoExport.h"
#include "export/pipewire/PipeWireText.h"
#include "storage/CurveFileName.h"

namespace
{
// Returns one channel object with a comma after its closing brace, so the caller must always write
// another key after it: "mode" follows the left channel and "split-channels" the right one.
juce::String channel (const ApoCorrectionChain& chain, const char* name)
{
    juce::String text;
    text << "            \"" << name << "\": {\n";
    int band = 0;

    for (const auto& filter : chain.getFilters())
    {
        // Bands count from 0, so 24 filters give band0 to band23. Only the last one goes without a
        // comma, as JSON allows none before a closing brace; this relies on the chain holding
        // exactly kNumBands filters.
        text << "                \"band" << band << "\": {\n"
             << "                    \"frequency\": " << pipeWireNumber (filter.frequencyHz, 2) << ",\n"
             << "                    \"gain\": " << pipeWireNumber (filter.gainDb, 2) << ",\n"
             << "                    \"mode\": \"APO (DR)\",\n"
             << "                    \"mute\": false,\n"
             << "                    \"q\": " << pipeWireNumber (filter.q, 3) << ",\n"
             << "                    \"slope\": \"x1\",\n"
             << "                    \"solo\": false,\n"
             << "                    \"type\": \"Bell\"\n"
             << "                }" << (band + 1 < kNumBands ? "," : "") << "\n";
        ++band;
    }

    return text + "            },\n";
}

juce::File installedFile (const juce::File& home, const juce::String& curveName)
{
    // 7.x's folder when neither exists: Debian 12 and Ubuntu 24.04 ship 7.x.
    auto folder = easyEffectsPresetFolder (home);

    // An invalid File means neither folder was found, so the path chosen here may not exist yet.
    if (folder == juce::File())
        folder = home.getChildFile (".config/easyeffects/output");

    // An empty name is replaced before it is sanitised, giving "Sonvel - Curve.json".
    return folder.getChildFile ("Sonvel - " + sanitizeCurveFileName (curveName.isEmpty() ? juce::String ("Curve") : curveName) + ".json");
}

juce::String nextSteps (const juce::String& curveName)
{
    // The quoted name must equal the file name from installedFile without ".json", or the user is
    // told to load a preset that is not in the list.
    return "EasyEffects lists it under Presets after it restarts (easyeffects -q, then start it again); load \"Sonvel - "
           + sanitizeCurveFileName (curveName.isEmpty() ? juce::String ("Curve") : curveName) + "\" there.";
}

std::vector<ExportPart> writeFormat (const ExportRequest& request)
{
    return { ExportPart { {}, writeEasyEffectsPreset (request.gains, request.configurationRate) } };
}
} // namespace

juce::String writeEasyEffectsPreset (const EarGains& gains, int sampleRate)
{
    const auto rate = (double) validConfigurationRate (sampleRate);
    const ApoCorrectionChain left (gains.left, rate), right (gains.right, rate);
    // A linked curve takes everything from the left chain, here and in the "right" channel below;
    // the right chain then goes unused.
    const auto preampDb = gains.perEar ? std::min (left.getPreampDb(), right.getPreampDb()) : left.getPreampDb();

    juce::String text;
    text << "{\n"
         << "    \"output\": {\n"
         << "        \"blocklist\": [],\n"
         << "        \"equalizer#0\": {\n"
         << "            \"balance\": 0.0,\n"
         << "            \"bypass\": false,\n"
         << "            \"input-gain\": " << pipeWireNumber (preampDb, 1) << ",\n"
         << channel (left, "left")
         << "            \"mode\": \"IIR\",\n"
         << "            \"num-bands\": " << kNumBands << ",\n"
         << "            \"output-gain\": 0.0,\n"
         << "            \"pitch-left\": 0.0,\n"
         << "            \"pitch-right\": 0.0,\n"
         << channel (gains.perEar ? right : left, "right")
         << "            \"split-channels\": " << (gains.perEar ? "true" : "false") << "\n"
         << "        },\n"
         << "        \"plugins_order\": [\n"
         << "            \"equalizer#0\"\n"
         << "        ]\n"
         << "    }\n"
         << "}\n";
    return text;
}

juce::File easyEffectsPresetFolder (const juce::File& home)
{
    // 8.x moved its presets to the data folder; a user who has run both has the newer one's.
    for (const auto* path : { ".local/share/easyeffects/output", ".config/easyeffects/output" })
    {
        const auto folder = home.getChildFile (path);

        // The first match wins, so the order of the list decides when both folders exist. A plain
        // file at that path does not count.
        if (folder.isDirectory())
            return folder;
    }

    return {};
}

ExportFormat easyEffectsPresetFormat()
{
    return { exportTypeEasyEffectsPreset,
             "EasyEffects preset",
             "EasyEffects preset",
             ExportFormatKind::configuration,
             ".json",
             writeFormat,
             { " - EasyEffects preset" },
             ExportInstallation { "Save to EasyEffects...", installedFile, nextSteps } };
}
