#include "export/documents/HandCopyDocuments.h"

#include "curve/NumberFormatting.h"
#include "engine/BandInteractionSolver.h"
#include "engine/NoiseMode.h"
#include "export/apo/EqualizerApoExport.h"

#include <cmath>

namespace
{
// Gains print with one decimal and Q values with two, rounded half away from zero on the
// magnitude: 1.25 prints as 1.3 and -1.25 as -1.3 on every platform, where a plain stream would
// round such exact ties to even on some C libraries and not on others. A float times 10 or 100
// is exact in double, so std::round sees the true value. The locale-proof formatter keeps a
// host's comma-decimal locale out of text the user types elsewhere. A value that rounds to zero
// prints as "0.0", never "-0.0": the user types what is printed, and no equaliser has a
// negative zero to set.
juce::String formatRoundedHalfUp (float value, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round ((double) value * scale) / scale;
    return formatFixedPoint (rounded == 0.0 ? 0.0 : rounded, decimals);
}

juce::String formatGain (float gainDb)
{
    return formatRoundedHalfUp (gainDb, 1);
}

juce::String formatQ (float q)
{
    return formatRoundedHalfUp (q, 2);
}

juce::String formatHz (double frequencyHz)
{
    return juce::String ((juce::int64) std::llround (frequencyHz));
}

/** The rate the exported filter gains are solved at: what most system and DAW equalisers run. */
constexpr double kExportDesignRate = 48000.0;

const char* const longUnderline = "=================================\n";

juce::String bodyHeader (const ExportSource& source, const char* title, const char* underline)
{
    juce::String text;
    text << "CURVE: " << source.curveName << "\n"
         << "\n"
         << title << "\n"
         << underline
         << "\n";
    return text;
}

struct StockDawBand
{
    const char* name;
    const char* filterType;
    double lowHz;
    double highHz;
};

const StockDawBand stockDawBands[] = {
    { "Sub-bass", "LowShelf", 20.0, 80.0 },
    { "Bass", "Bell", 80.0, 250.0 },
    { "Low-mids", "Bell", 250.0, 800.0 },
    { "High-mids", "Bell", 800.0, 3000.0 },
    { "Treble", "HighShelf", 3000.0, 20000.0 },
};

// Each filter reads its gain over a range whose geometric centre is not the printed frequency:
// the shelves print their corner but read the region they shape, and the bells' ranges overlap
// so that a band between two bells feeds both.
struct ParametricFilter
{
    const char* filterType;
    double frequencyHz;
    double lowHz;
    double highHz;
    float q;
};

const ParametricFilter parametricFilters[] = {
    { "LowShelf", 80.0, 20.0, 80.0, 0.7f },
    { "Bell", 200.0, 125.0, 315.0, 1.0f },
    { "Bell", 500.0, 315.0, 800.0, 1.0f },
    { "Bell", 1000.0, 630.0, 1600.0, 1.0f },
    { "Bell", 2000.0, 1250.0, 3150.0, 1.0f },
    { "Bell", 4000.0, 2500.0, 6300.0, 1.0f },
    { "Bell", 8000.0, 5000.0, 12000.0, 1.0f },
    { "HighShelf", 12000.0, 8000.0, 20000.0, 0.7f },
};

const float graphicTargetsHz[] = { 31.0f, 62.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };

juce::String smoothingName (ExportSmoothing smoothing)
{
    switch (clampedExportSmoothing (smoothing))
    {
        case ExportSmoothing::low:
            return "Low";
        case ExportSmoothing::high:
            return "High";
        case ExportSmoothing::medium:
        default:
            return "Medium";
    }
}

juce::String exportBody (ExportType validType, const ExportSource& source, const ExportPreferences& preferences, BandNoiseWidth bandNoiseWidth)
{
    switch (validType)
    {
        case exportType10Band:
            return write10BandExport (source, preferences);
        case exportType5Band:
            return write5BandExport (source, preferences);
        case exportTypeParametric:
            return writeParametricExport (source, preferences);
        case exportTypeEqualizerApo: // configurations are not hand-copy documents
        case exportTypeGraphicEq:
        case exportType24Band:
        default:
            return write24BandExport (source, preferences, bandNoiseWidth);
    }
}

/** What the exact export's gains realise, said in full: the export's smoothing and limit and the
    midrange lift change the curve, so a text that called them the user's own curve would be
    untrue wherever they moved a band. */
juce::String describePreparedCurve (const ExportPreferences& preferences)
{
    juce::String text;
    text << "These are 24 filters, one per band, for the prepared curve: your calibration curve with\n"
         << smoothingName (preferences.smoothing) << " smoothing, limited to +/-" << juce::String ((int) kExportGainLimitDb) << " dB, "
         << (preferences.midrangeCompensation ? "plus the midrange compensation (+2 dB at 2 kHz).\n"
                                              : "without midrange compensation.\n");
    return text;
}

/** A heading that stands apart from the bodies' own underlined titles. */
juce::String earHeading (const char* ear)
{
    const juce::String title (ear);
    return "##### " + title + " #####\n\n";
}
} // namespace

juce::String write24BandExport (const ExportSource& source, const ExportPreferences& preferences, BandNoiseWidth bandNoiseWidth)
{
    const auto curve = prepareExportCurve (source, preferences);
    const float q = bandNoiseWidthQ (bandNoiseWidth);

    // Neighbouring bells overlap, so the gain each filter needs differs from the curve's value
    // at its centre. Solved for the Q as printed and a common equaliser rate, these are the
    // gains with which 24 bells realise the prepared curve at the centres.
    BandInteractionSolver solver;
    solver.prepare (kExportDesignRate, std::round ((double) q * 100.0) / 100.0, false);
    FilterGains filterGains {};
    solver.solve (curve.gainDb, filterGains);

    auto text = bodyHeader (source, "24-BAND EQ (1:1 Mapping)", "========================\n");
    text << describePreparedCurve (preferences)
         << "Use this for parametric EQs that support 24+ bands.\n"
         << "Each gain is the filter's own setting: neighbouring bands overlap, and with all 24 set\n"
         << "as listed (at 48 kHz) the response at every band frequency is the prepared curve's,\n"
         << "within " << formatFixedPoint (kExactExportToleranceDb, 1) << " dB (each gain is rounded to 0.1 dB).\n"
         << "\n";

    for (int k = 0; k < kNumBands; ++k)
    {
        text << "Band " << (k + 1) << ":\n"
             << "    Frequency: " << formatHz (curve.frequencyHz[(size_t) k]) << " Hz\n"
             << "    Gain: " << formatGain ((float) filterGains[(size_t) k]) << " dB\n"
             << "    Q: " << formatQ (q) << "\n\n";
    }

    return text;
}

juce::String write10BandExport (const ExportSource& source, const ExportPreferences& preferences)
{
    const auto curve = prepareExportCurve (source, preferences);
    const double halfOctaveFactor = std::sqrt (2.0);

    auto text = bodyHeader (source, "10-BAND GRAPHIC EQ APPROXIMATION", longUnderline);

    for (auto target : graphicTargetsHz)
    {
        const auto gain = rangeAverageGain (target / halfOctaveFactor, target * halfOctaveFactor, curve);

        text << "Frequency: " << (int) target << " Hz\n"
             << "Gain: " << formatGain (gain) << " dB\n\n";
    }

    return text;
}

juce::String write5BandExport (const ExportSource& source, const ExportPreferences& preferences)
{
    const auto curve = prepareExportCurve (source, preferences);

    auto text = bodyHeader (source, "5-BAND STOCK DAW EQ APPROXIMATION", longUnderline);

    for (const auto& band : stockDawBands)
    {
        const auto gain = rangeWeightedGain (band.lowHz, band.highHz, curve);

        text << "Band: " << band.name << "\n"
             << "Type: " << band.filterType << "\n"
             << "Frequency: " << formatHz (std::sqrt (band.lowHz * band.highHz)) << " Hz\n"
             << "Gain: " << formatGain (gain) << " dB\n"
             << "Q: 0.7\n\n";
    }

    return text;
}

juce::String writeParametricExport (const ExportSource& source, const ExportPreferences& preferences)
{
    const auto curve = prepareExportCurve (source, preferences);

    auto text = bodyHeader (source, "PARAMETRIC EQ VERSION (8 filters)", longUnderline);
    int number = 1;

    for (const auto& filter : parametricFilters)
    {
        const auto gain = rangeWeightedGain (filter.lowHz, filter.highHz, curve);

        text << "Filter " << number++ << ":\n"
             << "    Type: " << filter.filterType << "\n"
             << "    Frequency: " << formatHz (filter.frequencyHz) << " Hz\n"
             << "    Gain: " << formatGain (gain) << " dB\n"
             << "    Q: " << formatQ (filter.q) << "\n\n";
    }

    return text;
}

juce::String writeHandCopyDocument (const juce::String& curveName,
                                    const EarGains& gains,
                                    ExportType validType,
                                    const ExportPreferences& preferences,
                                    BandNoiseWidth bandNoiseWidth)
{
    const auto name = curveName.isEmpty() ? juce::String ("Curve") : curveName;

    juce::String text;
    text << "EQ EXPORT (" << exportTypeDisplayName (validType) << ")\n"
         << "Export Smoothing: " << smoothingName (preferences.smoothing) << "\n"
         << "Midrange Compensation: " << (preferences.midrangeCompensation ? "On" : "Off") << "\n"
         << "\n"
         << "Instructions:\n"
         << "- Copy these values into your EQ.\n"
         << "- If your EQ can't match exactly, prefer matching the largest peaks/dips first.\n";

    if (! gains.perEar)
        return text << "\n"
                    << exportBody (validType, { name, gains.left }, preferences, bandNoiseWidth);

    // Each ear is prepared on its own: smoothing and the limit work along the bands of one
    // set of values, never across the two ears.
    text << "- This curve has its own values for each ear: set your EQ's left channel from\n"
         << "  LEFT EAR and its right channel from RIGHT EAR.\n"
         << "\n"
         << earHeading ("LEFT EAR")
         << exportBody (validType, { name, gains.left }, preferences, bandNoiseWidth)
         << earHeading ("RIGHT EAR")
         << exportBody (validType, { name, gains.right }, preferences, bandNoiseWidth);

    return text;
}
