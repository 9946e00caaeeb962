/*
 * Keeps the table of export formats and answers each question about a type by looking up its row.
 * Writing an export follows the function pointer in that row, which turns a request into one or
 * more parts. A part carries only the end of its file name, so callers combine it with a base name
 * to get a file or a heading. The table is built on the first call and never changes afterwards,
 * so references to its rows stay valid.
 */
#include "export/ExportFormats.h"

#include "export/apo/EqualizerApoExport.h"
#include "export/documents/HandCopyDocuments.h"
#include "export/easyeffects/EasyEffectsApoImportExport.h"
#include "export/easyeffects/EasyEffectsPresetExport.h"
#include "export/pipewire/PipeWireFilterChainExport.h"
#include "export/pipewire/PipeWireParamEqExport.h"
#include "storage/CurveFileName.h"

namespace
{
// An empty ending marks the part as the main file, which takes the format's own extension.
std::vector<ExportPart> onePart (const juce::String& text)
{
    return { ExportPart { {}, text } };
}

// The request carries no type and the table holds plain function pointers, which cannot capture
// one, so the type is fixed as a template argument.
template <ExportType type>
std::vector<ExportPart> handCopyDocument (const ExportRequest& request)
{
    return onePart (writeHandCopyDocument (request.curveName, request.gains, type, request.preferences, request.bandNoiseWidth));
}

std::vector<ExportPart> equalizerApoConfiguration (const ExportRequest& request)
{
    return onePart (writeEqualizerApoExportForEars (request.curveName, request.gains, request.configurationRate));
}

std::vector<ExportPart> graphicEqLine (const ExportRequest& request)
{
    return onePart (writeGraphicEqExportForEars (request.gains, request.configurationRate));
}

constexpr auto document = ExportFormatKind::handCopyDocument;
constexpr auto configuration = ExportFormatKind::configuration;
} // namespace

const std::vector<ExportFormat>& exportFormats()
{
    // Import name endings: our own configuration files end in their label; the hand-copy
    // documents are not read back.
    static const std::vector<ExportFormat> formats {
        { exportType24Band, "24-Band", "24-Band", document, ".txt", handCopyDocument<exportType24Band>, {}, {} },
        { exportType10Band, "10 Band", "10 Band", document, ".txt", handCopyDocument<exportType10Band>, {}, {} },
        { exportType5Band, "5 Band", "5 Band", document, ".txt", handCopyDocument<exportType5Band>, {}, {} },
        { exportTypeParametric, "Parametric", "Parametric", document, ".txt", handCopyDocument<exportTypeParametric>, {}, {} },
        { exportTypeEqualizerApo, "Equalizer APO / EasyEffects", "Equalizer APO, EasyEffects", configuration, ".txt", equalizerApoConfiguration, { " - Equalizer APO, EasyEffects" }, {} },
        { exportTypeGraphicEq, "GraphicEQ (Equalizer APO, Wavelet)", "GraphicEQ (Equalizer APO, Wavelet)", configuration, ".txt", graphicEqLine, { " - GraphicEQ (Equalizer APO, Wavelet)" }, {} },
        pipeWireFilterChainFormat(),
        easyEffectsPresetFormat(),
        pipeWireParamEqFormat(),
        easyEffectsApoImportFormat(),
    };

    return formats;
}

// Compares as integers, so a stored number can be tested before anything treats it as a type.
bool isKnownExportType (int value) noexcept
{
    for (const auto& format : exportFormats())
        if ((int) format.id == value)
            return true;

    return false;
}

const ExportFormat& exportFormatFor (ExportType type)
{
    for (const auto& format : exportFormats())
        if (format.id == type)
            return format;

    // The fallback is whatever row stands first, so the 24-band row has to stay at the top of the
    // table.
    return exportFormats().front();
}

std::vector<ExportPart> writeExport (ExportType type, const ExportRequest& request)
{
    return exportFormatFor (type).write (request);
}

// Only the curve name is sanitised; the label is appended as it stands, so each fileLabel must
// already be fit for a file name. That is why "Equalizer APO / EasyEffects" has a label with a
// comma instead of the slash.
juce::String exportFileBaseName (const juce::String& curveName, ExportType type)
{
    return sanitizeCurveFileName (curveName.isEmpty() ? juce::String ("Curve") : curveName) + " - " + exportFormatFor (type).fileLabel;
}

juce::String joinedExportText (const std::vector<ExportPart>& parts, const juce::String& mainFileName)
{
    if (parts.size() == 1)
        return parts.front().text;

    // Every format that writes several files writes configuration text in which "#" starts a
    // comment, so the joined text stays readable by the same reader file by file.
    const auto base = mainFileName.upToLastOccurrenceOf (".", false, false);
    juce::String text;

    for (const auto& part : parts)
    {
        // Each part adds a heading, so the text is empty only before the first one. The line feed
        // keeps the next heading at the start of a line even when the previous text does not end
        // with one.
        if (text.isNotEmpty())
            text << "\n";

        text << "# ---- " << (part.fileEnding.isEmpty() ? mainFileName : base + part.fileEnding) << " ----\n"
             << part.text;
    }

    return text;
}
