#include "export/ExportTextFormats.h"

#include "export/ExportFormats.h"

juce::String buildExportDocument (const juce::String& curveName,
                                  const BandGains& gains,
                                  ExportType type,
                                  const ExportPreferences& preferences,
                                  BandNoiseWidth bandNoiseWidth,
                                  int configurationRate)
{
    return buildExportDocumentForEars (curveName, EarGains::linked (gains), type, preferences, bandNoiseWidth, configurationRate);
}

juce::String buildExportDocumentForEars (const juce::String& curveName,
                                         const EarGains& gains,
                                         ExportType type,
                                         const ExportPreferences& preferences,
                                         BandNoiseWidth bandNoiseWidth,
                                         int configurationRate)
{
    const auto validType = validExportType (type);
    ExportRequest request;
    request.curveName = curveName;
    request.gains = gains;
    request.preferences = preferences;
    request.bandNoiseWidth = bandNoiseWidth;
    request.configurationRate = validConfigurationRate (configurationRate);
    return joinedExportText (writeExport (validType, request), exportFileBaseName (curveName, validType) + exportFormatFor (validType).extension);
}
