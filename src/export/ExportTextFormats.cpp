/*
 * Gathers a curve and its settings into one request, has the chosen format write its parts, and
 * returns them either as a single text or as files paired with their text. Both routes share the
 * same request builder, so the rate is validated in one place. They differ in naming: the single
 * text uses the format's own name for the curve, while the files follow the name of the main file
 * passed in. Nothing is written to disk here.
 */
#include "export/ExportTextFormats.h"

#include "export/ExportFormats.h"

juce::String buildExportDocument (const juce::String& curveName,
                                  const BandGains& gains,
                                  ExportType type,
                                  const ExportPreferences& preferences,
                                  BandNoiseWidth bandNoiseWidth,
                                  int configurationRate)
{
    // One set of gains takes the same route as a pair, as a linked curve, so the two cannot drift
    // apart.
    return buildExportDocumentForEars (curveName, EarGains::linked (gains), type, preferences, bandNoiseWidth, configurationRate);
}

namespace
{
ExportRequest requestFor (const juce::String& curveName,
                          const EarGains& gains,
                          const ExportPreferences& preferences,
                          BandNoiseWidth bandNoiseWidth,
                          int configurationRate,
                          const juce::File& destinationFolder,
                          const juce::String& fileBaseName = {})
{
    ExportRequest request;
    request.curveName = curveName;
    request.gains = gains;
    request.preferences = preferences;
    request.bandNoiseWidth = bandNoiseWidth;
    request.configurationRate = validConfigurationRate (configurationRate);
    request.destinationFolder = destinationFolder;
    request.fileBaseName = fileBaseName;
    return request;
}
} // namespace

juce::String buildExportDocumentForEars (const juce::String& curveName,
                                         const EarGains& gains,
                                         ExportType type,
                                         const ExportPreferences& preferences,
                                         BandNoiseWidth bandNoiseWidth,
                                         int configurationRate,
                                         const juce::File& destinationFolder)
{
    // Validated once and used for the writer, the base name and the extension, so headings always
    // match the format that was written.
    const auto validType = validExportType (type);
    // The file base name stays empty here, which tells a format to use its own name for the curve.
    const auto request = requestFor (curveName, gains, preferences, bandNoiseWidth, configurationRate, destinationFolder);
    return joinedExportText (writeExport (validType, request), exportFileBaseName (curveName, validType) + exportFormatFor (validType).extension);
}

std::vector<ExportFileText> buildExportFiles (const juce::File& mainFile,
                                              const juce::String& curveName,
                                              const EarGains& gains,
                                              ExportType type,
                                              const ExportPreferences& preferences,
                                              BandNoiseWidth bandNoiseWidth,
                                              int configurationRate)
{
    // The same base goes into the request and into the sibling names below. If they differed, a
    // main file that refers to its other files would name files that are not there.
    const auto base = mainFile.getFileNameWithoutExtension();
    const auto request = requestFor (curveName, gains, preferences, bandNoiseWidth, configurationRate, mainFile.getParentDirectory(), base);
    std::vector<ExportFileText> files;

    // The main file keeps the exact name it was given; the others swap its extension for their
    // ending, so "Desk.conf" with " - left.txt" gives "Desk - left.txt" in the same folder. The
    // loop keeps the returned vector alive, so each text can be moved out of it instead of copied.
    for (auto& part : writeExport (validExportType (type), request))
        files.push_back ({ part.fileEnding.isEmpty() ? mainFile : mainFile.getSiblingFile (base + part.fileEnding), std::move (part.text) });

    return files;
}
