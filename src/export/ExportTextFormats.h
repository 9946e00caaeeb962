#pragma once

#include "engine/NoiseMode.h"
#include "export/ExportCurvePreparation.h"
#include "export/ExportFiles.h"
#include "export/ExportType.h"
#include "export/apo/EqualizerApoExport.h"

#include <juce_core/juce_core.h>

/** The export text of any format (see ExportFormats) as the window shows it and the clipboard
    takes it, with bare line feeds; the file writer converts them to CR LF.

    `bandNoiseWidth` is the width the band noise plays at: the exact export prints the Q the
    user calibrated with, since that is the bandwidth each band was judged at. The
    configuration formats are made from the unsmoothed gains for `configurationRate` (see
    kConfigurationRates); they ignore the preferences and the width, and the hand-copy
    documents ignore the rate. A type that is no format's id gives the exact 24-band export. */
juce::String buildExportDocument (const juce::String& curveName,
                                  const BandGains& gains,
                                  ExportType type,
                                  const ExportPreferences& preferences,
                                  BandNoiseWidth bandNoiseWidth,
                                  int configurationRate = kDefaultConfigurationRate);

/** The text for a curve that may hold a set of values for each ear. A linked curve gives the
    text above, byte for byte. A format that writes one file per ear shows them one after the
    other, each under a comment line naming its file. A format whose main file names its
    other files by path names them in `destinationFolder`. */
juce::String buildExportDocumentForEars (const juce::String& curveName,
                                         const EarGains& gains,
                                         ExportType type,
                                         const ExportPreferences& preferences,
                                         BandNoiseWidth bandNoiseWidth,
                                         int configurationRate = kDefaultConfigurationRate,
                                         const juce::File& destinationFolder = {});

/** Every file of the export saved as `mainFile`, the main file first: most formats write that
    one file; one that takes an ear per file writes the others beside it, named after it
    (" - left.txt" after the main file's name without its extension). */
std::vector<ExportFileText> buildExportFiles (const juce::File& mainFile,
                                              const juce::String& curveName,
                                              const EarGains& gains,
                                              ExportType type,
                                              const ExportPreferences& preferences,
                                              BandNoiseWidth bandNoiseWidth,
                                              int configurationRate = kDefaultConfigurationRate);

/** buildExportDocumentForEars as an overload of buildExportDocument (see IfEarGains). */
template <typename Ears, IfEarGains<Ears> = 0>
juce::String buildExportDocument (const juce::String& curveName,
                                  const Ears& gains,
                                  ExportType type,
                                  const ExportPreferences& preferences,
                                  BandNoiseWidth bandNoiseWidth,
                                  int configurationRate = kDefaultConfigurationRate)
{
    return buildExportDocumentForEars (curveName, gains, type, preferences, bandNoiseWidth, configurationRate);
}
