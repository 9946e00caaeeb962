#pragma once

#include "engine/NoiseMode.h"
#include "export/EqualizerApoExport.h"
#include "export/ExportCurvePreparation.h"
#include "export/ExportType.h"

#include <juce_core/juce_core.h>

/** The export texts a user copies by hand into another equaliser. Every text uses bare line
    feeds; the file writer converts them to CR LF, while the clipboard gets them as they are.

    `bandNoiseWidth` is the width the band noise plays at: the exact export prints the Q the
    user calibrated with, since that is the bandwidth each band was judged at. */

/** The whole document: a header naming the type and the two export preferences, then the
    body for `type` (a value outside 0..5 gives the 24-band body). An empty name prints as
    "Curve". The Equalizer APO and GraphicEQ types are the configuration texts of
    EqualizerApoExport alone, made from the unsmoothed gains for `configurationRate` (see
    kConfigurationRates); they ignore the preferences and the width, and the other types
    ignore the rate. */
juce::String buildExportDocument (const juce::String& curveName,
                                  const BandGains& gains,
                                  ExportType type,
                                  const ExportPreferences& preferences,
                                  BandNoiseWidth bandNoiseWidth,
                                  int configurationRate = kDefaultConfigurationRate);

/** The document for a curve that may hold a set of values for each ear. A linked curve gives
    the document above, byte for byte. For a per-ear curve the configuration types are
    writeEqualizerApoExportForEars and writeGraphicEqExportForEars; the other types print the
    header (with one more instruction line) and then the body twice, each prepared from one
    ear's values, under a "LEFT EAR" and a "RIGHT EAR" heading. */
juce::String buildExportDocumentForEars (const juce::String& curveName,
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

/** The body writers. Each prepares its own copy of the curve; `source.curveName` is printed
    as given. */
juce::String write24BandExport (const ExportSource& source, const ExportPreferences& preferences, BandNoiseWidth bandNoiseWidth);
juce::String write10BandExport (const ExportSource& source, const ExportPreferences& preferences);
juce::String write5BandExport (const ExportSource& source, const ExportPreferences& preferences);
juce::String writeParametricExport (const ExportSource& source, const ExportPreferences& preferences);
