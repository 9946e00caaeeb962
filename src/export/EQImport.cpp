/*
 * Turns an equaliser configuration, given as a file or as text, into band gains for each ear plus
 * their mean. A file passes the existence, size and text checks before it is decoded and handed to
 * the text import, which parses it and samples the combined response at the band centres. Those
 * samples are then limited and rounded to band steps. A refusal is reported through the result's
 * problem text, and a file import puts the file's path into it. Nothing is kept between calls, so
 * the functions can be called in any order.
 */
#include "export/EQImport.h"

#include "engine/TextDecoding.h"
#include "export/ApoConfigParser.h"
#include "export/EqualizerApoExport.h"
#include "export/ExportType.h"
#include "storage/CurveFileName.h"

#include <cmath>
#include <cstring>

namespace
{
juce::String fileTextForProblem (const juce::File& file)
{
    return file.getFullPathName();
}

juce::String counted (int count, const char* singular, const char* plural)
{
    return juce::String (count) + " " + (count == 1 ? singular : plural);
}

/** A UTF-16 file holds NUL bytes in every ASCII character; any other text file holds none. */
bool looksLikeText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();

    // A UTF-16 byte order mark, in either byte order, is accepted before the NUL scan, which such
    // text would fail. The size test comes first so that a file of one byte or none is not read
    // past its end.
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        return true;

    // An empty file passes this scan; importText then refuses it, because it holds no usable line.
    for (size_t i = 0; i < size; ++i)
        if (data[i] == 0)
            return false;

    return true;
}
} // namespace

EQImport::Result EQImport::importFile (const juce::File& file, float correctionLimitDb)
{
    Result refused;

    if (! file.existsAsFile())
    {
        refused.problem = "The file could not be found:\n" + fileTextForProblem (file);
        return refused;
    }

    if (file.getSize() > kMaxFileBytes)
    {
        refused.problem = "The file is larger than 1 MB, so it is not an equaliser configuration:\n" + fileTextForProblem (file);
        return refused;
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        refused.problem = "The file could not be read:\n" + fileTextForProblem (file);
        return refused;
    }

    // Bounded again while reading: the size asked for first may not be what a link to a
    // device or a growing file delivers.
    juce::MemoryBlock bytes;
    // One byte more than the limit is requested, so an oversized source shows itself below without
    // being read whole.
    in.readIntoMemoryBlock (bytes, (ssize_t) kMaxFileBytes + 1);

    if ((juce::int64) bytes.getSize() > kMaxFileBytes)
    {
        refused.problem = "The file is larger than 1 MB, so it is not an equaliser configuration:\n" + fileTextForProblem (file);
        return refused;
    }

    if (! looksLikeText (bytes))
    {
        refused.problem = "The file is not a text file:\n" + fileTextForProblem (file);
        return refused;
    }

    // The text import knows nothing of the file, so its reason for refusing is wrapped with the
    // path here.
    auto result = importText (decodeTextBytes (bytes.getData(), bytes.getSize()), correctionLimitDb);

    if (! result.ok)
        result.problem = "No equaliser settings could be read from:\n" + fileTextForProblem (file) + "\n\n" + result.problem;

    return result;
}

EQImport::Result EQImport::importText (const juce::String& text, float correctionLimitDb)
{
    const auto config = ApoConfigParser::parse (text);

    Result result;
    result.filterLines = config.filterLines;
    result.graphicEqLines = (int) config.graphicEqs.size();
    result.skippedLines = config.skippedLines;
    result.otherChannelLines = config.otherChannelLines;

    // Skipped lines do not refuse an import: one Filter or GraphicEQ line is enough. A text with
    // only a Preamp is refused.
    if (! config.hasUsableLine())
    {
        result.problem = "Sonvel reads Equalizer APO configuration text: \"Filter:\" and \"GraphicEQ:\" lines";

        if (config.otherChannelLines > 0)
            result.problem << " for the left and right channels";

        result.problem << ".";
        return result;
    }

    result.ok = true;
    result.ears = earGainsFor (config, correctionLimitDb, readingRateFor (text));
    result.gains = result.ears.mean();
    return result;
}

std::array<double, kNumBands> EQImport::responseAtBandCentres (const ApoConfig& config, double sampleRate)
{
    std::array<double, kNumBands> response {};

    for (int band = 0; band < kNumBands; ++band)
        response[(size_t) band] = config.responseDb (exactBandCentreFrequency (band), sampleRate);

    return response;
}

std::array<double, kNumBands> EQImport::earResponseAtBandCentres (const ApoConfig& config, int channel, double sampleRate)
{
    std::array<double, kNumBands> response {};

    for (int band = 0; band < kNumBands; ++band)
        response[(size_t) band] = config.responseDb (exactBandCentreFrequency (band), sampleRate, channel);

    return response;
}

// Finds the rate the filters were designed for, so that their response is worked out at that rate.
// It looks for the heading comment written by writeEqualizerApoExport: "# Name: Sonvel correction,
// 24 peaking filters designed at 44100 Hz" gives 44100. The first line with a known rate wins;
// without one, kSampleRate is used.
double EQImport::readingRateFor (const juce::String& text)
{
    // Must match the wording in writeEqualizerApoExport, spaces included, or exported files are
    // read at the default rate.
    static const juce::String marker (" peaking filters designed at ");

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto trimmed = line.trimStart();

        if (! trimmed.startsWithChar ('#') || ! trimmed.contains (marker))
            continue;

        // The last occurrence is taken because the curve name stands earlier on the line and may
        // contain the same words.
        const auto rest = trimmed.fromLastOccurrenceOf (marker, false, false).trim();

        if (! rest.endsWith (" Hz"))
            continue;

        const auto digits = rest.dropLastCharacters (3);

        // At most six digits keeps the number well inside an int.
        if (digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789"))
        {
            const auto rate = digits.getIntValue();

            // validConfigurationRate replaces an unknown rate with the default, so only a known
            // rate comes back unchanged.
            if (validConfigurationRate (rate) == rate)
                return (double) rate;
        }
    }

    return kSampleRate;
}

EarGains EQImport::earGainsFor (const ApoConfig& config, float correctionLimitDb, double sampleRate)
{
    // The sign of the limit is ignored, so -12 works as 12. A limit that is not finite becomes 0,
    // which makes every band 0.
    const auto limit = std::isfinite (correctionLimitDb) ? std::abs (correctionLimitDb) : 0.0f;

    const auto valuesOf = [&] (int channel) {
        const auto responses = earResponseAtBandCentres (config, channel, sampleRate);
        BandGains gains {};

        for (int band = 0; band < kNumBands; ++band)
        {
            const auto response = (float) responses[(size_t) band];
            // With a limit of 12, a response of 15.2 dB becomes 12. A response that is not finite
            // counts as 0, so it never reaches the curve.
            const auto limited = std::isfinite (response) ? juce::jlimit (-limit, limit, response) : 0.0f;
            // In double, so a value lands on the float nearest its decimal (0.3f, not 0.3f + 1 ulp).
            gains[(size_t) band] = (float) (std::round ((double) limited * kBandStepsPerDb) / kBandStepsPerDb);
        }

        return gains;
    };

    // Compared after the limit and the step: two sections that differ only by less than a
    // band step, or only beyond the limit, make the same curve for both ears.
    return EarGains::separate (valuesOf (0), valuesOf (1));
}

BandGains EQImport::bandGainsFor (const ApoConfig& config, float correctionLimitDb, double sampleRate)
{
    return earGainsFor (config, correctionLimitDb, sampleRate).mean();
}

// Takes known export endings off the file name: "My Phones ParametricEQ.txt" becomes "My Phones",
// and "ParametricEQ.txt" leaves nothing and becomes "Imported EQ".
juce::String EQImport::suggestedCurveName (const juce::File& file)
{
    auto name = file.getFileNameWithoutExtension().trim();

    for (const auto type : { exportTypeEqualizerApo, exportTypeGraphicEq })
    {
        const auto ending = " - " + exportTypeFileLabel (type);

        if (name.endsWithIgnoreCase (ending))
            name = name.dropLastCharacters (ending.length());
    }

    for (const auto* ending : { "ParametricEQ", "GraphicEQ", "FixedBandEQ" })
    {
        if (name.endsWithIgnoreCase (ending))
            name = name.dropLastCharacters ((int) strlen (ending));
    }

    // The endings above are removed without the separator before them, so trailing dashes,
    // underscores and spaces go here.
    name = name.trim().trimCharactersAtEnd ("-_ ").trim();
    return name.isEmpty() ? juce::String ("Imported EQ") : name.substring (0, kMaxCurveNameLength);
}

juce::String EQImport::summary (const Result& result)
{
    juce::StringArray read;

    if (result.filterLines > 0)
        read.add (counted (result.filterLines, "filter", "filters"));

    if (result.graphicEqLines > 0)
        read.add (counted (result.graphicEqLines, "GraphicEQ line", "GraphicEQ lines"));

    // An accepted result has at least one of the two counts above zero. Two filters, one GraphicEQ
    // line and three skipped lines give "2 filters and 1 GraphicEQ line read, 3 lines skipped."
    auto text = read.joinIntoString (" and ") + " read";

    if (result.skippedLines > 0)
        text << ", " << counted (result.skippedLines, "line", "lines") << " skipped";

    if (result.otherChannelLines > 0)
        text << ", " << counted (result.otherChannelLines, "line", "lines") << " for other channels skipped";

    return text + ".";
}
