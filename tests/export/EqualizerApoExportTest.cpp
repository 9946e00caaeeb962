/*
 * Reads the exported equaliser texts back and checks them against responses computed from their
 * printed numbers. A strict parser turns a configuration into a preamp and a list of filters, and
 * the decibel sum of those filters is compared with tones measured through the running equaliser,
 * with the preamp and with the GraphicEQ points. One set of curves, from flat through boosts to
 * cuts only, feeds the response, preamp and GraphicEQ tests. The only state shared between tests
 * is the process-wide locale, which one test replaces and has to put back.
 */
#include "export/EqualizerApoExport.h"

#include "engine/CorrectionEqualiser.h"
#include "engine/CurveCases.h"
#include "export/ExportTextFormats.h"
#include "support/AudioTestUtils.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <regex>

namespace
{
// The numbers as they stand in the text, so already rounded: frequency and gain to two decimals, Q
// to three.
struct PrintedFilter
{
    double frequency = 0.0;
    double gainDb = 0.0;
    double q = 0.0;
};

struct ParsedApoText
{
    juce::String comment;
    // Stays at this impossible level when no preamp line matches, so a missing line fails the
    // comparisons instead of passing as a preamp of 0 dB.
    double preampDb = 1.0e9;
    std::vector<PrintedFilter> filters;
    // Counts lines after the first that match neither pattern, and filter lines whose number is
    // out of sequence.
    int unexpectedLines = 0;
};

/** The configuration read back with a strict pattern of its own, as the equaliser reads it. */
ParsedApoText parseStrictly (const juce::String& text)
{
    // Matched against the whole line, so a second decimal, a missing sign of the unit or trailing
    // text makes the line unexpected.
    static const std::regex preampLine (R"(Preamp: (-?\d+\.\d) dB)");
    static const std::regex filterLine (R"(Filter (\d+): ON PK Fc (\d+\.\d\d) Hz Gain (-?\d+\.\d\d) dB Q (\d+\.\d\d\d))");

    ParsedApoText parsed;
    // Trimming the end first keeps the final line break from yielding an empty line that would
    // count as unexpected.
    const auto lines = juce::StringArray::fromLines (text.trimEnd());

    for (int i = 0; i < lines.size(); ++i)
    {
        // The match holds iterators into this string, so it has to be a named local that lives as
        // long as the match is read.
        const auto line = lines[i].toStdString();
        std::smatch match;

        // The first line is taken as the comment whatever it says, and the tests check its
        // wording. A filter line must carry the next number in turn: after two filters only
        // "Filter 3" is accepted, so a repeat or a gap is unexpected.
        if (i == 0)
            parsed.comment = lines[i];
        else if (std::regex_match (line, match, preampLine))
            parsed.preampDb = std::stod (match[1]);
        else if (std::regex_match (line, match, filterLine) && std::stoi (match[1]) == (int) parsed.filters.size() + 1)
            parsed.filters.push_back ({ std::stod (match[2]), std::stod (match[3]), std::stod (match[4]) });
        else
            ++parsed.unexpectedLines;
    }

    return parsed;
}

/** The printed filters' response at a rate (48 kHz unless given), from the cookbook formulas in
    the test utilities. */
double printedResponseDb (const std::vector<PrintedFilter>& filters, double frequency, double rate = 48000.0)
{
    // The filters run in series, so their gains multiply and their decibels add. No filters give 0
    // dB.
    double sum = 0.0;

    for (const auto& f : filters)
        sum += testutils::rbjPeakResponseDb (rate, f.frequency, f.q, f.gainDb, frequency);

    return sum;
}

// Both ends are included, with a constant ratio between neighbours: 30 points from 20 to 20000 are
// a factor of 1000^(1/29), about 1.27, apart. The count must be at least 2, as a single point
// would divide 0 by 0.
std::vector<double> logSpaced (int count, double from = 20.0, double to = 20000.0)
{
    std::vector<double> frequencies;

    for (int i = 0; i < count; ++i)
        frequencies.push_back (from * std::pow (to / from, (double) i / (count - 1)));

    return frequencies;
}

std::vector<testutils::CurveCase> exportCurves()
{
    std::vector<testutils::CurveCase> curves { { "flat", {}, 0.0f } };

    for (const auto& c : testutils::followableCurves())
        curves.push_back (c);

    // No band boosts here. The step from -3 to -9 dB is the 6 dB given as the curve's largest
    // step.
    BandGains cuts;
    cuts.fill (-3.0f);
    cuts[5] = -9.0f;
    curves.push_back ({ "cuts only", cuts, 6.0f });
    return curves;
}

// With this facet a stream prints 1234.5 as "1.234,5", so both a wrong decimal sign and digit
// grouping would show up in the text.
struct CommaDecimalPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // An octal escape, the character of value 3 and not the digit '3': groups of three digits.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST (EqualizerApoExport, PrintsTheCommentThePreampAnd24PeakingFiltersAtTheBandCentres)
{
    const auto& headphone = testutils::followableCurves()[1];
    const auto text = writeEqualizerApoExport ("Studio Cans", headphone.gains);
    const auto parsed = parseStrictly (text);

    EXPECT_EQ (parsed.comment, "# Studio Cans: Sonvel correction, 24 peaking filters designed at 48000 Hz");
    EXPECT_EQ (parsed.unexpectedLines, 0) << text;
    // Has to stop the test on failure, because the code below indexes a filter for each band and
    // reads the first and last.
    ASSERT_EQ (parsed.filters.size(), (size_t) kNumBands) << text;
    EXPECT_LT (parsed.preampDb, 0.0);

    EXPECT_TRUE (text.contains ("\nFilter 1: ON PK Fc 20.00 Hz Gain "));
    EXPECT_TRUE (text.contains ("Filter 24: ON PK Fc 20000.00 Hz Gain "));
    // Checked on the raw text because splitting into lines also accepts carriage returns, so the
    // parser would not notice them.
    EXPECT_FALSE (text.containsChar ('\r'));

    // Each filter has the band's bandwidth-matched Q at 48 kHz: 1.200 at the bottom, narrowing
    // only near Nyquist (0.229 at 20 kHz).
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& filter = parsed.filters[(size_t) band];
        // Half a unit of the last printed decimal, here and for Q below, which is all that
        // rounding may change.
        EXPECT_NEAR (filter.frequency, exactBandCentreFrequency (band), 0.005) << band;
        EXPECT_NEAR (filter.q, testutils::bandwidthMatchedQ (48000.0, exactBandCentreFrequency (band), 1.2), 0.0005) << band;
    }

    // Exact comparison works because parsing "1.200" gives the same double as the literal 1.2.
    EXPECT_EQ (parsed.filters.front().q, 1.2);
    EXPECT_EQ (parsed.filters.back().q, 0.229);

    // An empty name, and one with a line break that would otherwise start a command line.
    EXPECT_TRUE (writeEqualizerApoExport ({}, headphone.gains).startsWith ("# Curve: Sonvel correction"));
    EXPECT_EQ (juce::StringArray::fromLines (writeEqualizerApoExport ("A\nPreamp: 9 dB", headphone.gains))[0],
               "# A Preamp: 9 dB: Sonvel correction, 24 peaking filters designed at 48000 Hz");
}

TEST (EqualizerApoExport, PrintedFiltersReproduceThePluginsEqualiserAtTheRateTheyAreFor)
{
    // The plug-in's own equaliser measured with tones at each rate; the text made for that rate
    // computed from the cookbook formula there. Rounding the printed gains to 0.01 dB is all
    // that may differ.
    const auto frequencies = logSpaced (30);

    for (const int rate : kConfigurationRates)
    {
        for (const auto& curve : exportCurves())
        {
            const auto text = writeEqualizerApoExport ("X", curve.gains, rate);
            const auto parsed = parseStrictly (text);
            ASSERT_EQ (parsed.filters.size(), (size_t) kNumBands) << curve.name;
            EXPECT_TRUE (parsed.comment.endsWith (" designed at " + juce::String (rate) + " Hz")) << parsed.comment;

            // A new equaliser for each curve and rate, so no gains or filter memory carry over
            // from the previous case.
            CorrectionEqualiser equaliser;
            equaliser.prepare (rate, 512);

            for (int band = 0; band < kNumBands; ++band)
                equaliser.setBandGain (band, curve.gains[(size_t) band]);

            const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { equaliser.process (buffer); }, rate, frequencies);

            // Overlapping bells add up their rounding errors of at most 0.005 dB each, so the
            // tolerance covers six full errors in the same direction.
            for (size_t i = 0; i < frequencies.size(); ++i)
                EXPECT_NEAR (printedResponseDb (parsed.filters, frequencies[i], rate), measured[i], 0.03) << curve.name << " at " << frequencies[i] << " Hz, " << rate;
        }
    }

    // A rate the window does not offer gets the default.
    EXPECT_EQ (writeEqualizerApoExport ("X", {}, 22050), writeEqualizerApoExport ("X", {}));
    EXPECT_EQ (writeGraphicEqExport ({}, 0), writeGraphicEqExport ({}));
}

TEST (EqualizerApoExport, SmoothCurvesPrintNoFilterGainBeyondTheirOwnRangeByMoreThan3dB)
{
    // Neighbouring bells overlap, so the printed gains differ from the band values; for a
    // gentle curve they must still read as that curve, not as swings of their own.
    for (const int rate : kConfigurationRates)
    {
        for (const auto& curve : testutils::followableCurves())
        {
            // Steeper curves are left out, as overlapping bells may need larger opposing gains to
            // follow them.
            if (curve.largestStepDb > 2.0f)
                continue;

            // A curve between -2 and +4 dB may therefore print gains from -5 to +7 dB.
            const auto [lowest, highest] = std::minmax_element (curve.gains.begin(), curve.gains.end());

            for (const auto& filter : parseStrictly (writeEqualizerApoExport ("X", curve.gains, rate)).filters)
            {
                EXPECT_LE (filter.gainDb, *highest + 3.0) << curve.name << " at " << filter.frequency << " Hz, " << rate;
                EXPECT_GE (filter.gainDb, *lowest - 3.0) << curve.name << " at " << filter.frequency << " Hz, " << rate;
            }
        }
    }
}

TEST (EqualizerApoExport, PreampIsMinusThePeakRoundedUpToATenthAndZeroForCuts)
{
    // Neighbouring points are only about 0.035 % apart, so the highest one lies very close to the
    // true peak of the response.
    const auto fine = logSpaced (20000);

    for (const auto& curve : exportCurves())
    {
        const auto parsed = parseStrictly (writeEqualizerApoExport ("X", curve.gains));

        double peakDb = -1.0e9;

        for (auto f : fine)
            peakDb = std::max (peakDb, printedResponseDb (parsed.filters, f));

        if (peakDb <= 0.0)
        {
            EXPECT_EQ (parsed.preampDb, 0.0) << curve.name;
            continue;
        }

        // Enough to keep the peak at or below 0 dB, and no more than the next tenth.
        EXPECT_LE (peakDb + parsed.preampDb, 0.001) << curve.name;
        // A peak of 4.23 dB needs a preamp of -4.3, which leaves -0.07. With -4.2 the sum would be
        // +0.03 and fail the check above; with -4.4 it would be -0.17 and fail here.
        EXPECT_GT (peakDb + parsed.preampDb, -0.1) << curve.name;
    }

    // Looks at the text itself, since a printed "-0.0" would parse to a value equal to 0.0 and
    // pass the numeric check.
    EXPECT_NE (writeEqualizerApoExport ("X", {}).indexOf ("\nPreamp: 0.0 dB\n"), -1);
}

TEST (EqualizerApoExport, NumbersUseADecimalPointWhateverTheLocale)
{
    const auto& headphone = testutils::followableCurves()[1];
    const auto expected = writeEqualizerApoExport ("Studio", headphone.gains);
    const auto expectedGraphic = writeGraphicEqExport (headphone.gains);

    // The new locale owns the facet and deletes it with its last user. Streams pick up the global
    // locale when they are constructed, so the two exports must run between this line and the
    // restore.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimalPoint));
    const auto underComma = writeEqualizerApoExport ("Studio", headphone.gains);
    const auto graphicUnderComma = writeGraphicEqExport (headphone.gains);
    // Restored before anything is compared or parsed, so that neither the pattern matching nor
    // later tests run under the comma locale.
    std::locale::global (previous);

    EXPECT_EQ (underComma, expected);
    EXPECT_EQ (graphicUnderComma, expectedGraphic);
    EXPECT_EQ (parseStrictly (underComma).filters.size(), (size_t) kNumBands);
}

TEST (EqualizerApoExport, DocumentOfTheConfigurationTypesIsTheConfigurationAlone)
{
    const auto& headphone = testutils::followableCurves()[1];

    // No header, no smoothing, no limit: the preferences and the width change nothing.
    for (const auto& preferences : { ExportPreferences { 0, false }, ExportPreferences { 2, true } })
    {
        EXPECT_EQ (buildExportDocument ("Studio", headphone.gains, exportTypeEqualizerApo, preferences, 2),
                   writeEqualizerApoExport ("Studio", headphone.gains));
        EXPECT_EQ (buildExportDocument ("Studio", headphone.gains, exportTypeGraphicEq, preferences, 1),
                   writeGraphicEqExport (headphone.gains));
    }

    EXPECT_EQ (exportTypeDisplayName (exportTypeEqualizerApo), "Equalizer APO / EasyEffects");
    EXPECT_EQ (exportTypeDisplayName (exportTypeGraphicEq), "GraphicEQ (Equalizer APO, Wavelet)");
}

TEST (GraphicEqExport, OneLineOfLogSpacedPointsAtTheResponsePlusThePreamp)
{
    for (const auto& curve : exportCurves())
    {
        const auto text = writeGraphicEqExport (curve.gains);
        const auto apo = parseStrictly (writeEqualizerApoExport ("X", curve.gains));

        ASSERT_TRUE (text.startsWith ("GraphicEQ: 20 ")) << curve.name;
        ASSERT_TRUE (text.endsWith ("\n"));
        // The first line break is also the last character, which proves there is a single line.
        EXPECT_EQ (text.indexOfChar ('\n'), text.length() - 1);

        const auto points = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("GraphicEQ: ", false, false).trimEnd(), ";", {});
        ASSERT_EQ (points.size(), kGraphicEqPoints) << curve.name;

        static const std::regex pointPattern (R"((\d+) (-?\d+\.\d))");
        int previousFrequency = 0;
        double highestDb = -1.0e9;

        for (const auto& point : points)
        {
            std::smatch match;
            const auto pointText = point.trim().toStdString();
            ASSERT_TRUE (std::regex_match (pointText, match, pointPattern)) << pointText;

            const int frequency = std::stoi (match[1]);
            const double valueDb = std::stod (match[2]);
            // Strictly rising whole numbers, so two low points that round to the same frequency
            // would fail.
            EXPECT_GT (frequency, previousFrequency);
            previousFrequency = frequency;

            EXPECT_LE (valueDb, 0.0) << curve.name << " at " << frequency;
            // Printing to a tenth may move a value by 0.05 dB; the remaining 0.001 is slack for
            // the arithmetic.
            EXPECT_NEAR (valueDb, printedResponseDb (apo.filters, frequency) + apo.preampDb, 0.051) << curve.name << " at " << frequency;
            highestDb = std::max (highestDb, valueDb);
        }

        EXPECT_EQ (previousFrequency, 20000);

        // Every band centre is a point.
        for (int band = 0; band < kNumBands; ++band)
            EXPECT_TRUE (text.contains (" " + juce::String (roundedBandFrequency (band)) + " ")) << band;

        // A curve that boosts is brought to just under 0 dB; one that only cuts keeps its level.
        if (apo.preampDb < 0.0)
        {
            // Rounding the preamp up can leave the peak almost 0.1 dB below 0, and printing the
            // point to a tenth can take off another 0.05.
            EXPECT_GE (highestDb, -0.15) << curve.name;
        }
    }
}
