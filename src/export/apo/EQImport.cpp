/*
 * Turns an equaliser configuration into band gains for each ear and explains the outcome to the
 * user. importFile reads and checks the bytes, then passes the decoded text to importText, which
 * parses it, samples its response at the band centres, limits and rounds those values, and
 * measures how far the resulting curve strays from the file. summary puts a finished result into
 * words. The steps of one import must share one sample rate and one limit, or the curve and the
 * file would be compared on different terms.
 */
#include "export/apo/EQImport.h"

#include "engine/BandInteractionSolver.h"
#include "engine/CorrectionEqualiser.h"
#include "engine/GuardedFileRead.h"
#include "engine/TextDecoding.h"
#include "export/ExportFormats.h"
#include "export/apo/ApoConfigParser.h"
#include "export/apo/EqualizerApoExport.h"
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

    // A byte-order mark in either order settles it before the scan below, which would refuse
    // UTF-16 for its zero bytes. An empty file also passes, and importText then refuses it for
    // having no usable line.
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        return true;

    for (size_t i = 0; i < size; ++i)
        if (data[i] == 0)
            return false;

    return true;
}
} // namespace

EQImport::Result EQImport::importFile (const juce::File& file, float correctionLimitDb)
{
    Result refused;

    // A named pipe, a device or a folder picked in the chooser is refused without waiting on
    // it, and the limit is counted while reading, not taken from the size a file reports.
    const auto read = readGuardedFile (file, (size_t) kMaxFileBytes);

    switch (read.problem)
    {
        case FileReadProblem::none:
            break;
        case FileReadProblem::missing:
            refused.problem = "The file could not be found:\n" + fileTextForProblem (file);
            return refused;
        case FileReadProblem::tooLarge:
            // The size is written out in the message, so it has to change together with
            // kMaxFileBytes.
            refused.problem = "The file is larger than 1 MB, so it is not an equaliser configuration:\n" + fileTextForProblem (file);
            return refused;
        case FileReadProblem::notRegularFile:
        case FileReadProblem::unreadable:
            refused.problem = "The file could not be read: " + describeFileReadProblem (read, (size_t) kMaxFileBytes) + ".\n" + fileTextForProblem (file);
            return refused;
    }

    const auto& bytes = read.bytes;

    if (! looksLikeText (bytes))
    {
        refused.problem = "The file is not a text file:\n" + fileTextForProblem (file);
        return refused;
    }

    auto result = importText (decodeTextBytes (bytes.getData(), bytes.getSize()), correctionLimitDb);

    // importText knows no file, so the path is put in front of its explanation here.
    if (! result.ok)
        result.problem = "No equaliser settings could be read from:\n" + fileTextForProblem (file) + "\n\n" + result.problem;

    return result;
}

EQImport::Result EQImport::importText (const juce::String& text, float correctionLimitDb)
{
    const auto config = ApoConfigParser::parse (text);

    // The counts are filled in before the test for usable lines, so a refused result still carries
    // them; the quoted lines and the preamp follow only for an accepted one.
    Result result;
    result.filterLines = config.filterLines;
    result.graphicEqLines = (int) config.graphicEqs.size();
    result.skippedLines = config.skippedLines;
    result.otherChannelLines = config.otherChannelLines;

    // Disabled filters count as usable: a text with nothing but OFF lines is accepted and gives a
    // flat curve.
    if (! config.hasUsableLine())
    {
        result.problem = "Sonvel reads Equalizer APO configuration text: \"Filter:\" and \"GraphicEQ:\" lines";

        if (config.otherChannelLines > 0)
            result.problem << " for the left and right channels";

        result.problem << ".";
        return result;
    }

    result.skipped = config.skipped;
    result.preampDb = config.preampDb;

    for (const auto& graphicEq : config.graphicEqs)
        result.graphicEqPoints.push_back ((int) graphicEq.points.size());

    // Biquads respond differently at another rate, so the rate is settled once and passed to every
    // step below.
    const auto rate = readingRateFor (text);
    // The sign does not matter, and a limit that is not finite becomes 0, which flattens all
    // bands.
    const auto limit = std::isfinite (correctionLimitDb) ? std::abs (correctionLimitDb) : 0.0f;
    result.correctionLimitDb = limit;

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto centre = exactBandCentreFrequency (band);
        // The 0.05 dB margin keeps tiny overshoots out of the count: with a limit of 12, a
        // response of 12.04 is not reported and 12.06 is.
        const auto beyond = [&] (int channel) { return std::abs (config.responseDb (centre, rate, channel)) > (double) limit + 0.05; };

        // A band counts once, even when both ears go beyond the limit.
        if (beyond (0) || beyond (1))
            ++result.limitedBands;
    }

    result.ok = true;
    result.ears = earGainsFor (config, correctionLimitDb, rate);
    result.gains = result.ears.mean();
    // Measured on the separate ears, not on their mean, so a difference in one ear is not averaged
    // away.
    result.departure = largestDeparture (config, result.ears, limit, rate);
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

// Finds the rate the filters were designed for in a comment line such as "# 24 peaking filters
// designed at 44100 Hz". The first line with an accepted rate wins; without one, kSampleRate is
// used.
double EQImport::readingRateFor (const juce::String& text)
{
    static const juce::String marker (" peaking filters designed at ");

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto trimmed = line.trimStart();

        if (! trimmed.startsWithChar ('#') || ! trimmed.contains (marker))
            continue;

        // The last occurrence is taken, so the same words earlier in the line do not hide the
        // rate.
        const auto rest = trimmed.fromLastOccurrenceOf (marker, false, false).trim();

        if (! rest.endsWith (" Hz"))
            continue;

        const auto digits = rest.dropLastCharacters (3);

        // Six digits at most, so the conversion to an integer cannot overflow.
        if (digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789"))
        {
            const auto rate = digits.getIntValue();

            // A rate is accepted only if validConfigurationRate gives it back unchanged; otherwise
            // the search goes on with the next line.
            if (validConfigurationRate (rate) == rate)
                return (double) rate;
        }
    }

    return kSampleRate;
}

EarGains EQImport::earGainsFor (const ApoConfig& config, float correctionLimitDb, double sampleRate)
{
    const auto limit = std::isfinite (correctionLimitDb) ? std::abs (correctionLimitDb) : 0.0f;

    // Limits first and rounds second, for one ear. A response that is not finite becomes 0 dB.
    const auto valuesOf = [&] (int channel) {
        const auto responses = earResponseAtBandCentres (config, channel, sampleRate);
        BandGains gains {};

        for (int band = 0; band < kNumBands; ++band)
        {
            const auto response = (float) responses[(size_t) band];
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

// The mean is taken after each ear has been limited and rounded, not before.
BandGains EQImport::bandGainsFor (const ApoConfig& config, float correctionLimitDb, double sampleRate)
{
    return earGainsFor (config, correctionLimitDb, sampleRate).mean();
}

juce::String EQImport::suggestedCurveName (const juce::File& file)
{
    auto name = file.getFileNameWithoutExtension().trim();

    // The loops do not stop at a match, so several endings can come off one after the other.
    for (const auto& format : exportFormats())
        for (const auto& ending : format.importNameEndings)
            if (name.endsWithIgnoreCase (ending))
                name = name.dropLastCharacters (ending.length());

    for (const auto* ending : { "ParametricEQ", "GraphicEQ", "FixedBandEQ" })
    {
        if (name.endsWithIgnoreCase (ending))
            name = name.dropLastCharacters ((int) strlen (ending));
    }

    // Clears the separators a removed ending leaves behind: "My Phones - ParametricEQ" ends as "My
    // Phones".
    name = name.trim().trimCharactersAtEnd ("-_ ").trim();
    // A file named just "GraphicEQ" has no name left and takes the fallback.
    return name.isEmpty() ? juce::String ("Imported EQ") : name.substring (0, kMaxCurveNameLength);
}

double EQImport::Result::Departure::sizeDb() const noexcept
{
    return std::abs (curveDb - fileDb);
}

// Solves the band gains into filter gains, as the band values alone do not give the curve between
// the centres, then compares that curve with the file along a logarithmic frequency grid. It
// returns the point where they differ most.
EQImport::Result::Departure EQImport::largestDeparture (const ApoConfig& config, const EarGains& ears, float correctionLimitDb, double sampleRate)
{
    const auto limit = std::isfinite (correctionLimitDb) ? (double) std::abs (correctionLimitDb) : 0.0;

    BandInteractionSolver solver;
    // Must come before solve, and with the rate used for the file's response.
    solver.prepare (sampleRate, CorrectionEqualiser::kQ);

    Result::Departure largest;
    // Lets the first point in even when it differs by 0 dB, so the result names a real frequency.
    bool found = false;
    const int octaves = 10; // 20 Hz * 2^10 = 20.48 kHz, cut at 20 kHz
    const int points = octaves * kDepartureGridPointsPerOctave;

    // When both ears share one curve, only channel 0 is measured.
    for (int channel = 0; channel < (ears.perEar ? 2 : 1); ++channel)
    {
        FilterGains filterGains {};
        solver.solve (ears.channel (channel), filterGains);

        for (int i = 0; i <= points; ++i)
        {
            const auto frequency = std::min (20000.0, 20.0 * std::pow (2.0, (double) i / kDepartureGridPointsPerOctave));

            // Frequencies only rise, so the loop can end at half the rate, above which a digital
            // filter's response has no meaning of its own.
            if (frequency >= sampleRate * 0.5)
                break;

            const auto file = config.responseDb (frequency, sampleRate, channel);
            // The file is held to the same limit as the curve, so what the limit cuts off is not
            // reported as a departure: with a limit of 12, a file value of 15 counts as 12.
            const auto fileLimited = std::isfinite (file) ? juce::jlimit (-limit, limit, file) : 0.0;
            const auto curve = solver.chainResponseDb (filterGains, frequency);
            const Result::Departure here { frequency, fileLimited, curve, channel };

            // Strictly greater, so among equal departures the lowest frequency stays, and the left
            // ear before the right.
            if (! found || here.sizeDb() > largest.sizeDb())
            {
                largest = here;
                found = true;
            }
        }
    }

    return largest;
}

namespace
{
juce::String frequencyText (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 1) + " kHz";

    return juce::String (juce::roundToInt (hz)) + " Hz";
}

juce::String decibelText (double db)
{
    return juce::String (db, 2) + " dB";
}

/** A skipped line as the summary quotes it: long lines cut, so one GraphicEQ line of a
    thousand points cannot fill the dialog. */
juce::String quotedLine (const std::string& text)
{
    constexpr int kMaxQuoted = 48;
    const auto line = juce::String::fromUTF8 (text.c_str());
    // A cut line is at most 45 characters plus three dots, which makes 48. The length is taken
    // after decoding, so no multi-byte character is split.
    return "\"" + (line.length() > kMaxQuoted ? line.substring (0, kMaxQuoted - 3).trimEnd() + "..." : line) + "\"";
}
} // namespace

// Expects a result with ok set, which ensures that the first sentence has a filter or a GraphicEQ
// line to name.
juce::String EQImport::summary (const Result& result)
{
    juce::StringArray lines;
    juce::StringArray read;

    if (result.filterLines > 0)
        read.add (counted (result.filterLines, "filter", "filters"));

    if (result.graphicEqLines > 0)
    {
        juce::StringArray pointCounts;

        for (const auto count : result.graphicEqPoints)
            pointCounts.add (juce::String (count));

        // Gives text such as "2 GraphicEQ lines (127, 10 points)"; the singular is used only for
        // one line with one point.
        read.add (counted (result.graphicEqLines, "GraphicEQ line", "GraphicEQ lines") + " ("
                  + pointCounts.joinIntoString (", ") + (result.graphicEqPoints.size() == 1 && result.graphicEqPoints[0] == 1 ? " point)" : " points)"));
    }

    lines.add (read.joinIntoString (" and ") + " read.");

    if (result.preampDb.has_value())
        lines.add ("The Preamp line (" + juce::String (*result.preampDb, 1) + " dB) is left out: it sets the level, not the shape.");

    if (result.skippedLines > 0)
    {
        lines.add (counted (result.skippedLines, "line", "lines") + " skipped:");

        const auto shown = std::min ((int) result.skipped.size(), kSkippedLinesShown);

        for (int i = 0; i < shown; ++i)
        {
            const auto& line = result.skipped[(size_t) i];
            lines.add ("  line " + juce::String (line.lineNumber) + " " + quotedLine (line.text) + ": " + juce::String::fromUTF8 (line.reason.c_str()));
        }

        // Taken from the full count, not from the kept lines: with 30 skipped and 5 shown, it says
        // 25 more.
        if (result.skippedLines > shown)
            lines.add ("  and " + counted (result.skippedLines - shown, "more line", "more lines"));
    }

    if (result.otherChannelLines > 0)
        lines.add (counted (result.otherChannelLines, "line", "lines") + " for other channels skipped.");

    if (result.limitedBands > 0)
        lines.add (juce::String (result.limitedBands) + (result.limitedBands == 1 ? " band was" : " bands were") + " limited to the correction limit of "
                   + juce::String::fromUTF8 ("\xc2\xb1") + juce::String (juce::roundToInt (result.correctionLimitDb)) + " dB.");

    // Within a band step the difference is the step's rounding, nothing to explain.
    const auto& d = result.departure;

    // The ear is named below only when the two ears have separate curves.
    if (d.sizeDb() < 0.1)
        lines.add ("The curve follows the file within 0.1 dB.");
    else
        lines.add ("The curve departs from the file by up to " + decibelText (d.sizeDb()) + ", most at " + frequencyText (d.frequencyHz)
                   + (result.ears.perEar ? (d.channel == 0 ? " in the left ear" : " in the right ear") : juce::String()) + " ("
                   + decibelText (d.curveDb) + " where the file has " + decibelText (d.fileDb)
                   + "): the 24 bands smooth what is narrower than they are.");

    return lines.joinIntoString ("\n");
}
