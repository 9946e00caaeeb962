#pragma once

#include "curve/EarGains.h"
#include "engine/NoiseMode.h"
#include "export/ExportCurvePreparation.h"
#include "export/ExportType.h"

#include <juce_core/juce_core.h>

/** The export texts a user copies by hand into another equaliser: a header naming the type and
    the two export preferences, then one body. Every text uses bare line feeds; the file writer
    converts them to CR LF, while the clipboard gets them as they are.

    `bandNoiseWidth` is the width the band noise plays at: the exact export prints the Q the
    user calibrated with, since that is the bandwidth each band was judged at. */

/** The document of one of the four hand-copy types (any other type gives the 24-band body
    under its own header name). An empty name prints as "Curve". A per-ear curve gets the
    header with one more instruction line and then the body twice, each prepared from one
    ear's values, under a "LEFT EAR" and a "RIGHT EAR" heading. */
juce::String writeHandCopyDocument (const juce::String& curveName,
                                    const EarGains& gains,
                                    ExportType type,
                                    const ExportPreferences& preferences,
                                    BandNoiseWidth bandNoiseWidth);

/** How close the exact export's printed filters come to the prepared curve at every band
    centre, at 48 kHz, as its text promises. Each gain is rounded to 0.1 dB, and a centre feels
    the rounding of its neighbours too: over 3000 random curves spanning the full range the
    largest miss was 0.33 dB (at Q 1.2, where the bells overlap most). */
constexpr double kExactExportToleranceDb = 0.5;

/** The body writers. Each prepares its own copy of the curve; `source.curveName` is printed
    as given. */
juce::String write24BandExport (const ExportSource& source, const ExportPreferences& preferences, BandNoiseWidth bandNoiseWidth);
juce::String write10BandExport (const ExportSource& source, const ExportPreferences& preferences);
juce::String write5BandExport (const ExportSource& source, const ExportPreferences& preferences);
juce::String writeParametricExport (const ExportSource& source, const ExportPreferences& preferences);
