/*
 * Checks how equaliser configuration text becomes band gains, one stage at a time: the lines the
 * parser keeps or refuses, the response those lines give at the band centres, and the finished
 * import with its limit, ears, messages and summary. Most tests run a table of texts, each with
 * the counts, values or wording it must produce. Others send the exporters' own text back through
 * the import and compare it with the curve that was written. responseOf stops before the limit and
 * the rounding, so it serves the exact filter checks, while gainsOf and importText go all the way
 * to the bands. The tests share constant texts and small helpers but no changing state, so their
 * order does not matter.
 */
#include "export/apo/EQImport.h"

#include "engine/CurveCases.h"
#include "export/PerEarCurve.h"
#include "export/apo/ApoConfigParser.h"
#include "export/apo/EqualizerApoExport.h"

#include "support/JucePrinting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Type = ApoConfig::Filter::Type;

/** A parametric file as measurement projects publish them: a preamp and ten filters with a
    shelf at each end. */
const char* const publishedParametric = "Preamp: -6.4 dB\n"
                                        "Filter 1: ON LSC Fc 105 Hz Gain 5.8 dB Q 0.70\n"
                                        "Filter 2: ON PK Fc 156 Hz Gain -3.4 dB Q 0.41\n"
                                        "Filter 3: ON PK Fc 1307 Hz Gain 2.1 dB Q 1.67\n"
                                        "Filter 4: ON PK Fc 3078 Hz Gain -2.9 dB Q 2.52\n"
                                        "Filter 5: ON PK Fc 5338 Hz Gain 4.4 dB Q 4.41\n"
                                        "Filter 6: ON PK Fc 20.5 Hz Gain 1.0 dB Q 1.00\n"
                                        "Filter 7: ON PK Fc 7440 Hz Gain -3.3 dB Q 3.40\n"
                                        "Filter 8: ON PK Fc 9226 Hz Gain 1.6 dB Q 2.16\n"
                                        "Filter 9: ON PK Fc 2,400 Hz Gain -1.0 dB Q 4.00\n"
                                        "Filter 10: ON HSC Fc 10000 Hz Gain -1.8 dB Q 0.70\n";

/** 127 points on the way measurement projects space them, following a smooth shape. */
double smoothShapeDb (double frequency)
{
    // The value stays between -5.5 and 2.5 dB and starts at -1.5 dB at 20 Hz, where the sine is
    // zero. The logarithm makes the shape equally smooth in every octave, so evenly spaced points
    // on a log axis follow it equally well.
    return 4.0 * std::sin (std::log (frequency / 20.0)) - 1.5;
}

// Writes the shape as one GraphicEQ line, with whole frequencies and one decimal in the gains, so
// the only loss against smoothShapeDb is the rounding of the printed gain.
juce::String graphicLine127()
{
    juce::StringArray points;

    for (int i = 0; i < 127; ++i)
    {
        // Dividing by 126 puts the last of the 127 points at exactly 20000 Hz. Neighbours differ
        // by a factor of about 1.056, more than 1 Hz even at the low end (20, 21, 22, 24), so no
        // two round to the same frequency. The gain is taken at the rounded frequency, which keeps
        // each point on the shape.
        const auto f = (int) std::lround (20.0 * std::pow (1000.0, i / 126.0));
        points.add (juce::String (f) + " " + juce::String (smoothShapeDb (f), 1));
    }

    return "GraphicEQ: " + points.joinIntoString ("; ");
}

// A text and the counts the parser must report for it. Comments, blank lines and Preamp lines that
// can be read belong to none of the counts.
struct ParseCase
{
    const char* name;
    juce::String text;
    // Includes filters that are switched off, but not Filter lines that are refused: those count
    // as skipped.
    int filterLines;
    // The size of config.filters, which holds the enabled ones alone. "Filter 1: OFF ...",
    // "Filter: OFF" and one notch give 3 filter lines and 1 enabled filter.
    int enabledFilters;
    int graphicEqs;
    int skippedLines;
};

// Each refused line here is meant to fail for one reason of its own, so a changed count points to
// a single rule. In the garbage case 15 lines give 13 skipped: "Channel: L" is understood and
// Filter 11 is read.
std::vector<ParseCase> parseCases()
{
    // The line-end and byte-order-mark cases are derived from this one text, so they must all give
    // the same counts.
    const juce::String parametric (publishedParametric);

    // The four numbers of a row follow the fields' order: filter lines, enabled filters, GraphicEQ
    // lines, skipped lines. A GraphicEQ line with one bad point is refused whole, as "20 -1; 40"
    // shows.
    return {
        { "published parametric file", parametric, 10, 10, 0, 0 },
        { "CR LF line ends", parametric.replace ("\n", "\r\n"), 10, 10, 0, 0 },
        { "CR line ends", parametric.replace ("\n", "\r"), 10, 10, 0, 0 },
        { "UTF-8 byte-order mark", juce::String::charToString (0xfeff) + parametric, 10, 10, 0, 0 },
        { "GraphicEQ line of 127 points", graphicLine127(), 0, 0, 1, 0 },
        { "comments and blank lines", "# made by hand\n\n   # indented comment\n\t\nFilter: ON PK Fc 1000 Hz Gain -3 dB Q 1\n", 1, 1, 0, 0 },
        { "any case, units optional", "filter 3: on pk fc 1000 gain -3 q 1\nFILTER: ON Pk FC 200 HZ GAIN 2 DB Q 2\nPREAMP: -3 DB\n", 2, 2, 0, 0 },
        { "number glued to Filter", "Filter12: ON PK Fc 1000 Hz Gain -3 dB Q 1\n", 1, 1, 0, 0 },
        { "disabled filters", "Filter 1: OFF PK Fc 1000 Hz Gain -3 dB Q 1\nFilter: OFF\nFilter 2: ON NO Fc 50 Hz\n", 3, 1, 0, 0 },
        { "every supported type",
          "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 1\nFilter: ON LS Fc 100 Hz Gain 1 dB\nFilter: ON LSC Fc 100 Hz Gain 1 dB Q 0.7\n"
          "Filter: ON HS Fc 9000 Hz Gain 1 dB\nFilter: ON HSC Fc 9000 Hz Gain 1 dB Q 0.7\nFilter: ON LP Fc 23000 Hz\n"
          "Filter: ON LPQ Fc 23000 Hz Q 0.5\nFilter: ON HP Fc 10 Hz\nFilter: ON HPQ Fc 10 Hz Q 0.5\nFilter: ON NO Fc 15 Hz Q 40\n"
          "Filter: ON PK Fc 500 Hz Gain 1 dB BW Oct 1.0\n",
          11,
          11,
          0,
          0 },
        { "thousands separators", "Filter: ON PK Fc 1,000 Hz Gain 1 dB Q 1\nFilter: ON PK Fc 12,345.5 Hz Gain 1 dB Q 1\nGraphicEQ: 1,000 -2; 2,000 -3\n", 2, 2, 1, 0 },
        { "misplaced separators", "Filter: ON PK Fc 1,00 Hz Gain 1 dB Q 1\nFilter: ON PK Fc 1000,5 Hz Gain 1 dB Q 1\nFilter: ON PK Fc ,100 Hz Gain 1 dB Q 1\nFilter: ON PK Fc 1000 Hz Gain 1,5 dB Q 1\n", 0, 0, 0, 4 },
        { "garbage and unsupported commands",
          "hello world\nChannel: L\nInclude: other.txt\nDevice: Speakers\nFilter 4: ON BP Fc 1000 Hz Q 1\nFilter 5: ON LS 6dB Fc 100 Hz Gain 3 dB\n"
          "Filter 6: ON AP Fc 100 Hz Q 1\nFilter 7: PK Fc 100 Hz Gain 1 dB Q 1\nFilter 8: ON PK Fc 100 Hz Gain 1 dB Q 1 extra\n"
          "Filter 9: ON PK Gain 1 dB Q 1\nFilter 10: ON PK Fc 100 Hz Q 1\nGraphicEQ:\nGraphicEQ: 20 -1; 40\nPreamp: loud\n"
          "Filter 11: ON PK Fc 100 Hz Gain 1 dB Q 1\n",
          1,
          1,
          0,
          13 },
        { "values out of range",
          "Filter: ON PK Fc 0 Hz Gain 1 dB Q 1\nFilter: ON PK Fc 24000 Hz Gain 1 dB Q 1\nFilter: ON PK Fc 96000 Hz Gain 1 dB Q 1\n"
          "Filter: ON PK Fc -100 Hz Gain 1 dB Q 1\nFilter: ON PK Fc 1000 Hz Gain 1 dB Q 0\nFilter: ON PK Fc 1000 Hz Gain 1 dB Q -1\n"
          "Filter: ON PK Fc 1000 Hz Gain 1e9 dB Q 1\nFilter: ON PK Fc 1000 Hz Gain nan dB Q 1\nFilter: ON PK Fc inf Hz Gain 1 dB Q 1\n"
          "Filter: ON PK Fc 1000 Hz Gain 1e999 dB Q 1\nFilter: ON PK Fc 1000 Hz Gain 1 dB Q 1e-9\nGraphicEQ: 20 -1; 0 -2\n"
          "GraphicEQ: 20 -1; 40 NaN\nPreamp: 1e9 dB\n",
          0,
          0,
          0,
          14 },
        { "empty text", "", 0, 0, 0, 0 },
    };
}

/** The response at the band centres, before the limit and the 0.1 dB step. */
std::array<double, kNumBands> responseOf (const juce::String& text)
{
    return EQImport::responseAtBandCentres (ApoConfigParser::parse (text));
}

// The same reading carried to the end: held within plus or minus limitDb and rounded to the bands'
// step.
BandGains gainsOf (const juce::String& text, float limitDb)
{
    return EQImport::bandGainsFor (ApoConfigParser::parse (text), limitDb);
}

// Tests print this frequency into their filter lines, so that a filter's own f0 falls on the point
// where the response is read. With a nominal frequency a narrow bell would be read on its flank
// and miss its gain.
double centre (int band)
{
    return exactBandCentreFrequency (band);
}
} // namespace

TEST (ApoConfigParser, ReadsTheLinesItUnderstandsAndCountsTheRest)
{
    for (const auto& c : parseCases())
    {
        const auto config = ApoConfigParser::parse (c.text);
        EXPECT_EQ (config.filterLines, c.filterLines) << c.name;
        // filters.size() is unsigned, and the cast keeps the comparison with the table's int from
        // mixing signs.
        EXPECT_EQ ((int) config.filters.size(), c.enabledFilters) << c.name;
        EXPECT_EQ ((int) config.graphicEqs.size(), c.graphicEqs) << c.name;
        EXPECT_EQ (config.skippedLines, c.skippedLines) << c.name;

        // Each skipped line is kept with its own number, its text and a reason.
        const auto lines = juce::StringArray::fromLines (c.text);
        // skippedLines counts every refused line, but the list of details stops at
        // kMaxSkippedLinesKept, hence the smaller of the two.
        ASSERT_EQ ((int) config.skipped.size(), std::min (c.skippedLines, ApoConfig::kMaxSkippedLinesKept)) << c.name;

        for (const auto& skipped : config.skipped)
        {
            ASSERT_TRUE (juce::isPositiveAndNotGreaterThan (skipped.lineNumber, lines.size())) << c.name;
            // Line numbers count from 1 and include blank and comment lines, so the number less
            // one is the index into the split text. The kept text has its outer spaces removed.
            EXPECT_EQ (juce::String (skipped.text), lines[skipped.lineNumber - 1].trim()) << c.name;
            EXPECT_FALSE (skipped.reason.empty()) << c.name << ", line " << skipped.lineNumber;
        }

        for (const auto& filter : config.filters)
        {
            // Ranges that hold for whatever the parser lets through, whichever case it came from.
            // The upper frequency is excluded: a filter at exactly 24000 Hz is among the refused
            // lines of the out-of-range case.
            EXPECT_TRUE (filter.frequencyHz > 0.0 && filter.frequencyHz < 24000.0) << c.name;
            EXPECT_TRUE (filter.q >= 0.01 && filter.q <= 100.0) << c.name;
            EXPECT_TRUE (std::abs (filter.gainDb) <= 60.0) << c.name;
        }
    }
}

// Counts alone would not show a value read wrongly, so this compares the values themselves, with a
// byte-order mark and CR LF ends together. The comparisons are exact because a decimal in the text
// should give the same double as the literal in the test.
TEST (ApoConfigParser, ReadsEveryValueOfAPublishedFileWhateverItsLineEnds)
{
    const auto config = ApoConfigParser::parse (juce::String::charToString (0xfeff) + juce::String (publishedParametric).replace ("\n", "\r\n"));

    ASSERT_EQ (config.filters.size(), 10u);
    // The preamp is optional and is dereferenced next, so the test has to stop here if it is
    // absent.
    ASSERT_TRUE (config.preampDb.has_value());
    EXPECT_EQ (*config.preampDb, -6.4);

    const auto& first = config.filters[0];
    EXPECT_EQ (first.type, Type::lowShelf);
    EXPECT_EQ (first.frequencyHz, 105.0);
    EXPECT_EQ (first.gainDb, 5.8);
    EXPECT_EQ (first.q, 0.70);

    // A comma followed by three digits is a thousands separator, not a decimal point: read as a
    // decimal it would give 2.4 Hz, which is within the accepted range and would raise no
    // complaint.
    EXPECT_EQ (config.filters[8].frequencyHz, 2400.0); // "2,400"
    EXPECT_EQ (config.filters[9].type, Type::highShelf);
    EXPECT_EQ (config.filters[9].gainDb, -1.8);

    // Defaults and the bandwidth form of Q.
    const auto defaults = ApoConfigParser::parse ("Filter: ON LS Fc 100 Hz Gain 1 dB\nFilter: ON NO Fc 50 Hz\nFilter: ON PK Fc 500 Hz Gain 1 dB BW Oct 1.0\n");
    ASSERT_EQ (defaults.filters.size(), 3u);
    // A shelf without a Q gets the square root of 0.5, about 0.707, and the notch on the next line
    // gets 30.
    EXPECT_NEAR (defaults.filters[0].q, std::sqrt (0.5), 1e-12);
    EXPECT_EQ (defaults.filters[1].q, 30.0);
    // A bandwidth of N octaves becomes Q = sqrt (2^N) / (2^N - 1). For one octave that is sqrt (2)
    // / 1, about 1.414.
    EXPECT_NEAR (defaults.filters[2].q, std::sqrt (2.0), 1e-12);
}

TEST (EQImport, ResponseAtTheCentresFollowsTheCookbookDesigns)
{
    // Exact properties of the cookbook designs at their own frequency f0: a peak reaches its
    // gain, a shelf half of it, a low- or high-pass Q (as a gain), a notch nothing at all.
    const auto f0 = centre (12);
    // Reads one filter line at one band. Band 12 is the default because f0 is its centre; the
    // checks far from f0 pass band 0 or 23, the two ends of the range.
    const auto at = [&] (const juce::String& filterLine, int band = 12) { return responseOf ("Filter: ON " + filterLine + "\n")[(size_t) band]; };
    // Six decimals keep the printed frequency close enough to f0 for the 1e-4 dB tolerances below.
    const auto fc = juce::String (f0, 6);

    EXPECT_NEAR (at ("PK Fc " + fc + " Hz Gain -4.5 dB Q 2.5"), -4.5, 1e-4);
    // Half of 6 dB at f0, whatever the Q, which is why an uneven value such as 0.9 serves here.
    EXPECT_NEAR (at ("LSC Fc " + fc + " Hz Gain 6 dB Q 0.9"), 3.0, 1e-4);
    EXPECT_NEAR (at ("HSC Fc " + fc + " Hz Gain -5 dB Q 0.5"), -2.5, 1e-4);
    // A Q of 2 used as a gain is about +6.02 dB. The high-pass on the next line names no Q and
    // takes the default of about 0.707, which gives about -3.01 dB.
    EXPECT_NEAR (at ("LPQ Fc " + fc + " Hz Q 2"), 20.0 * std::log10 (2.0), 1e-4);
    EXPECT_NEAR (at ("HP Fc " + fc + " Hz"), 20.0 * std::log10 (std::sqrt (0.5)), 1e-4);
    // Exactly at its frequency a notch has no finite value in dB, and f0 was rounded in print, so
    // the test asks for very deep rather than for a number.
    EXPECT_LT (at ("NO Fc " + fc + " Hz Q 5"), -100.0);

    // Far from f0: a shelf is at its full gain on its own side and flat on the other.
    EXPECT_NEAR (at ("LSC Fc 2000 Hz Gain 6 dB Q 0.7", 0), 6.0, 0.01);
    EXPECT_NEAR (at ("LSC Fc 2000 Hz Gain 6 dB Q 0.7", 23), 0.0, 0.01);
    EXPECT_NEAR (at ("HSC Fc 300 Hz Gain -4 dB Q 0.7", 23), -4.0, 0.05);
    EXPECT_NEAR (at ("HSC Fc 300 Hz Gain -4 dB Q 0.7", 0), 0.0, 0.01);

    // Filters add in dB; disabled ones and the preamp add nothing.
    const auto two = responseOf ("Preamp: -9 dB\nFilter 1: ON PK Fc " + fc + " Hz Gain 2 dB Q 30\nFilter 2: ON PK Fc " + fc
                                 + " Hz Gain 1.5 dB Q 30\nFilter 3: OFF PK Fc " + fc + " Hz Gain 8 dB Q 1\n");
    // 2 + 1.5 = 3.5 dB. Counting the preamp would give -5.5 dB, and counting the disabled filter
    // 11.5 dB.
    EXPECT_NEAR (two[12], 3.5, 1e-4);
    EXPECT_NEAR (two[11], 0.0, 0.02); // the skirts of two Q 30 bells 0.43 octave away
}

TEST (EQImport, GraphicEqPointsAreInterpolatedOnALogFrequencyAxis)
{
    // Two points an octave apart: a centre between them reads the straight line on a log axis.
    const auto gains = responseOf ("GraphicEQ: 500 -6; 1000 0; 20 -6\n");
    // The share of the octave above 500 Hz at which this centre lies. A centre halfway up the
    // octave would have t = 0.5 and read -3 dB, the middle of -6 and 0.
    const auto t = std::log2 (centre (12) / 500.0);
    EXPECT_NEAR (gains[12], -6.0 + 6.0 * t, 1e-4);

    // Held flat outside the points (after sorting them by frequency).
    EXPECT_NEAR (gains[0], -6.0, 1e-6);
    EXPECT_NEAR (gains[23], 0.0, 1e-6);

    // A published 127-point line is followed to within its one printed decimal.
    const auto published = responseOf (graphicLine127());

    // Printing to one decimal moves a point by at most 0.05 dB, and a straight line between points
    // this close adds about 0.002 dB, so 0.12 leaves room without hiding a point that is read
    // wrongly.
    for (int band = 0; band < kNumBands; ++band)
        EXPECT_NEAR (published[(size_t) band], smoothShapeDb (centre (band)), 0.12) << band;

    // GraphicEQ and filters add.
    const auto both = responseOf ("GraphicEQ: 20 -2; 20000 -2\nFilter: ON PK Fc " + juce::String (centre (5), 6) + " Hz Gain 3 dB Q 20\n");
    // -2 + 3 = 1 dB at the bell's centre. Band 15 is far from the bell and shows the GraphicEQ
    // line alone.
    EXPECT_NEAR (both[5], 1.0, 1e-3);
    EXPECT_NEAR (both[15], -2.0, 1e-3);
}

TEST (EQImport, ValuesAreLimitedToTheCorrectionLimitInUse)
{
    // The two shelves go well past every limit tested, in opposite directions, so the lowest band
    // must stop at the positive limit and the highest at the negative one.
    const auto text = juce::String ("Filter: ON LSC Fc 500 Hz Gain 20 dB Q 0.7\nFilter: ON HSC Fc 2000 Hz Gain -20 dB Q 0.7\n");

    for (const float limit : { 3.0f, 6.0f, 12.0f })
    {
        const auto gains = gainsOf (text, limit);
        // Exact equality is intended: a limited band takes the limit itself, with no trace of the
        // value that was cut.
        EXPECT_EQ (gains[0], limit);
        EXPECT_EQ (gains[23], -limit);

        for (auto g : gains)
            EXPECT_TRUE (std::abs (g) <= limit);
    }

    // Within the limit, values take the bands' 0.1 dB step, landing on the float of the decimal.
    const auto fc = juce::String (centre (9), 6);
    // The high Q keeps each bell to its own band. -2.26 dB is 22.6 steps and rounds to -2.3, 0.34
    // dB is 3.4 steps and rounds to 0.3, and what reaches band 0 is small enough to round to zero.
    const auto stepped = gainsOf ("Filter: ON PK Fc " + fc + " Hz Gain -2.26 dB Q 40\nFilter: ON PK Fc " + juce::String (centre (14), 6) + " Hz Gain 0.34 dB Q 40\n", 12.0f);
    EXPECT_EQ (stepped[9], -2.3f);
    EXPECT_EQ (stepped[14], 0.3f);
    EXPECT_EQ (stepped[0], 0.0f);

    // A notch's null is a number like any other, limited too.
    EXPECT_EQ (gainsOf ("Filter: ON NO Fc " + juce::String (centre (3), 6) + " Hz Q 2\n", 6.0f)[3], -6.0f);
}

TEST (EQImport, EqualizerApoExportComesBackAsTheSameCurveWhateverItsRate)
{
    // A file made for 96 kHz read with 48 kHz bells would come back up to 2.8 dB off at the
    // top (the measured-style curve): the import reads it at the rate its comment line names.
    std::vector<testutils::CurveCase> curves (testutils::followableCurves());
    // A flat curve still has to be written with a filter for each band and accepted by the import:
    // filters that change nothing count as settings too.
    curves.push_back ({ "flat", {}, 0.0f });
    curves.push_back ({ "measured-style curve", testutils::measuredStyleCurve(), 4.0f });

    for (const int rate : kConfigurationRates)
    {
        for (const auto& curve : curves)
        {
            // The import is given nothing but the text, so the rate the file was designed for has
            // to come out of the text itself.
            const auto result = EQImport::importText (writeEqualizerApoExport ("X", curve.gains, rate), 12.0f);
            ASSERT_TRUE (result.ok) << curve.name;
            EXPECT_EQ (result.filterLines, kNumBands);
            EXPECT_EQ (result.skippedLines, 0);

            // Rounding to the 0.1 dB step can move a value by up to 0.05 dB, so the tolerance
            // leaves next to nothing for the filters' own error.
            for (int band = 0; band < kNumBands; ++band)
                EXPECT_NEAR (result.gains[(size_t) band], curve.gains[(size_t) band], 0.05) << curve.name << ", band " << band << " at " << rate;
        }
    }

    // Only our own comment line names a rate; anything else is read at 48 kHz.
    EXPECT_EQ (EQImport::readingRateFor ("# X: Sonvel correction, 24 peaking filters designed at 96000 Hz\n"), 96000.0);
    // The wording matches here, so it is the rate that decides: 22050 is not taken and the reading
    // falls back to 48 kHz. The next two lines have a good rate but the wrong place or wording:
    // one follows a command, the other has words after "Hz".
    EXPECT_EQ (EQImport::readingRateFor ("# X: Sonvel correction, 24 peaking filters designed at 22050 Hz\n"), 48000.0);
    EXPECT_EQ (EQImport::readingRateFor ("Preamp: 1 dB # 24 peaking filters designed at 96000 Hz\n"), 48000.0);
    EXPECT_EQ (EQImport::readingRateFor ("# 24 peaking filters designed at 96000 Hz or so\n"), 48000.0);
}

TEST (EQImport, GraphicEqExportComesBackAsTheSameShapeLoweredByItsPreamp)
{
    // The GraphicEQ format has no preamp of its own, so the export folds it into every value
    // and the import cannot tell it from the curve: the curve comes back lowered by it. The
    // wider limit keeps the lowered ramp from being cut off, which is not what is tested here.
    std::vector<testutils::CurveCase> curves (testutils::followableCurves());
    curves.push_back ({ "flat", {}, 0.0f });

    for (const auto& curve : curves)
    {
        // The GraphicEQ text does not state its preamp, so it is taken from the second line of the
        // Equalizer APO export of the same curve. This relies on both exporters working out the
        // same preamp for the same gains.
        const auto preampLine = juce::StringArray::fromLines (writeEqualizerApoExport ("X", curve.gains))[1];
        const auto preampDb = preampLine.fromFirstOccurrenceOf ("Preamp: ", false, false).getDoubleValue();

        const auto result = EQImport::importText (writeGraphicEqExport (curve.gains), 30.0f);
        ASSERT_TRUE (result.ok) << curve.name;
        EXPECT_EQ (result.graphicEqLines, 1);

        // Taking the preamp away again undoes the lowering: a band of 3 dB under a preamp of -5 dB
        // comes back near -2, and -2 - (-5) = 3.
        for (int band = 0; band < kNumBands; ++band)
            EXPECT_NEAR (result.gains[(size_t) band] - preampDb, curve.gains[(size_t) band], 0.2) << curve.name << ", band " << band;
    }
}

TEST (EQImport, FilesThatAreNotConfigurationsAreRefusedWithAReason)
{
    TemporaryFolder temporary;
    // Writes the bytes exactly as given, with no text conversion, so marks, NULs and invalid
    // sequences reach the import unchanged.
    const auto file = [&] (const juce::String& name, const std::string& bytes) {
        const auto f = temporary.getChild (name);
        writeBytes (f, bytes);
        return f;
    };

    std::string big (2 * 1024 * 1024, ' ');
    // The file begins with a filter the import could read, so its size is the only reason left to
    // refuse it. The text is 48 characters long, the same as the stretch it replaces, and the
    // total stays at 2 MB.
    big.replace (0, 48, "Filter: ON PK Fc 1000 Hz Gain -3 dB Q 1         ");

    std::string binary;

    for (int i = 0; i < 4096; ++i)
        binary += (char) ((i * 7919) % 256);

    // Covers content, size, encoding and the path itself. The notes file has a Channel and a
    // Preamp line that are understood, yet without a filter or GraphicEQ line there is nothing to
    // import. The NUL case passes its length, 41, because a string built from the literal alone
    // would end before the NUL.
    const struct
    {
        juce::File file;
        // How the message must begin. The path that has to appear in it is checked separately,
        // since it changes with the temporary folder.
        const char* problem;
    } refused[] = {
        { file ("empty.txt", ""), "No equaliser settings could be read from:" },
        { file ("mark-only.txt", "\xef\xbb\xbf"), "No equaliser settings could be read from:" },
        { file ("notes.txt", "just some notes\nChannel: L\nPreamp: -3 dB\n"), "No equaliser settings could be read from:" },
        { file ("big.txt", big), "The file is larger than 1 MB" },
        { file ("random.bin", binary), "The file is not a text file:" },
        { file ("nul.txt", std::string ("Filter: ON PK Fc 1000 Hz Gain -3 dB Q 1\n\0", 41)), "The file is not a text file:" },
        { temporary.getChild ("missing.txt"), "The file could not be found:" },
        { temporary.folder, "The file could not be read: it is a folder, not a file." },
    };

    for (const auto& c : refused)
    {
        const auto result = EQImport::importFile (c.file, 12.0f);
        EXPECT_FALSE (result.ok) << c.file.getFileName();
        EXPECT_TRUE (result.problem.startsWith (c.problem)) << result.problem;
        EXPECT_TRUE (result.problem.contains (c.file.getFullPathName())) << result.problem;
    }

    // Accepted: the same settings with a byte-order mark, and in UTF-16 with its mark.
    const auto expected = gainsOf (publishedParametric, 12.0f);
    const auto withBom = EQImport::importFile (file ("bom.txt", "\xef\xbb\xbf" + std::string (publishedParametric)), 12.0f);
    ASSERT_TRUE (withBom.ok) << withBom.problem;
    EXPECT_EQ (withBom.gains, expected);
    EXPECT_EQ (withBom.filterLines, 10);

    juce::MemoryOutputStream utf16;
    // writeShort writes the low byte first, so the mark comes out as FF FE, which announces
    // little-endian UTF-16. The characters below are written the same way and agree with it.
    utf16.writeShort ((short) 0xfeff);

    const juce::String published (publishedParametric);

    // One 16-bit unit per character is enough because the text is plain ASCII; a character above
    // 0xffff would need two.
    for (auto p = published.getCharPointer(); ! p.isEmpty(); ++p)
        utf16.writeShort ((short) *p);

    const auto wide = temporary.getChild ("wide.txt");
    // Raw bytes again: writing this as text would encode it a second time.
    wide.replaceWithData (utf16.getData(), utf16.getDataSize());
    const auto fromUtf16 = EQImport::importFile (wide, 12.0f);
    ASSERT_TRUE (fromUtf16.ok) << fromUtf16.problem;
    EXPECT_EQ (fromUtf16.gains, expected);
}

TEST (EQImport, SummaryCountsWhatWasReadAndSkipped)
{
    // Keeps the first line alone, the one with the counts, so these checks do not depend on the
    // lines about skipping and departure that may follow it.
    const auto firstLineOf = [] (const juce::String& text) {
        return EQImport::summary (EQImport::importText (text, 12.0f)).upToFirstOccurrenceOf ("\n", false, false);
    };

    EXPECT_EQ (firstLineOf (publishedParametric), "10 filters read.");
    EXPECT_EQ (firstLineOf ("Filter: ON PK Fc 1000 Hz Gain 1 dB Q 1\nChannel: L\nx\n"), "1 filter read.");
    // The disabled "Filter: OFF" is one of the 2 filters, in line with filterLines. The unreadable
    // x and y do not show in this line.
    EXPECT_EQ (firstLineOf (graphicLine127() + "\nFilter: ON PK Fc 1000 Hz Gain 1 dB Q 1\nFilter: OFF\nx\ny\n"),
               "2 filters and 1 GraphicEQ line (127 points) read.");
    // With several GraphicEQ lines the point counts are listed in the order of the file.
    EXPECT_EQ (firstLineOf (graphicLine127() + "\nGraphicEQ: 20 1; 1000 2; 20000 3\n"), "2 GraphicEQ lines (127, 3 points) read.");
}

TEST (EQImport, SummaryNamesTheSkippedLinesThePreampAndHowFarTheCurveDeparts)
{
    // A narrow bell between two band centres, which the 24 bands cannot follow, and lines of
    // each kind that is not read.
    const auto result = EQImport::importText ("# notes\n"
                                              "Preamp: -3.5 dB\n"
                                              "Filter 1: ON PK Fc 2900 Hz Gain 3 dB Q 6\n"
                                              "Include: other.txt\n"
                                              "\n"
                                              "hello\n"
                                              "Filter 2: ON BP Fc 100 Hz Q 1\n"
                                              "Filter 3: ON PK Fc 100 Hz Gain 1 dB Q 1 extra\n"
                                              "Preamp: loud\n",
                                              6.0f);
    ASSERT_TRUE (result.ok);

    const auto& d = result.departure;
    // The last expected line is the one for a curve that departs from its file. When the two agree
    // closely the summary has another sentence instead, so this must hold before the text is
    // compared.
    ASSERT_GT (d.sizeDb(), 1.0);

    const juce::StringArray expected {
        "1 filter read.",
        "The Preamp line (-3.5 dB) is left out: it sets the level, not the shape.",
        "5 lines skipped:",
        "  line 4 \"Include: other.txt\": the command \"Include\" is not read",
        "  line 6 \"hello\": not a command (no colon)",
        "  line 7 \"Filter 2: ON BP Fc 100 Hz Q 1\": the filter type \"BP\" is not read (PK, LS, LSC, HS, HSC, LP, LPQ, HP, HPQ and NO are)",
        "  and 2 more lines",
        "The curve departs from the file by up to " + juce::String (d.sizeDb(), 2) + " dB, most at 2.9 kHz (" + juce::String (d.curveDb, 2)
            + " dB where the file has " + juce::String (d.fileDb, 2) + " dB): the 24 bands smooth what is narrower than they are.",
    };

    EXPECT_EQ (juce::StringArray::fromLines (EQImport::summary (result)), expected);

    // All five are kept for a reader that wants them, with their reasons.
    ASSERT_EQ (result.skipped.size(), 5u);
    // Entries 3 and 4 are the two the summary leaves unquoted, so this also shows that shortening
    // the message loses nothing from the result.
    EXPECT_EQ (result.skipped[3].lineNumber, 8);
    EXPECT_EQ (result.skipped[3].reason, "a value is missing, not understood or out of range");
    EXPECT_EQ (result.skipped[4].text, "Preamp: loud");
    EXPECT_EQ (result.skipped[4].reason, "the preamp value is not understood or out of range");
}

TEST (EQImport, SummarySaysWhenBandsWereLimitedAndQuotesLongLinesShort)
{
    // The shelf goes to 15 dB against a limit of 6, so several bands at the top are cut. The
    // second line is far too long to quote whole.
    const auto result = EQImport::importText ("Filter: ON HSC Fc 8000 Hz Gain 15 dB Q 0.7\nConvolution: " + juce::String::repeatedString ("very long path/", 10) + "\n", 6.0f);
    const auto lines = juce::StringArray::fromLines (EQImport::summary (result));

    // The quote keeps the first 45 characters and adds three dots.
    EXPECT_TRUE (lines.contains ("  line 2 \"Convolution: very long path/very long path/ve...\": the command \"Convolution\" is not read")) << lines.joinIntoString ("\n");
    // The count is taken from the result and pinned only to a range below, because which bands
    // pass 6 dB depends on the shelf's slope. The plus-minus sign is given as UTF-8 bytes and
    // needs fromUTF8, since a plain literal is taken as ASCII.
    EXPECT_TRUE (lines.contains (juce::String (result.limitedBands) + " bands were limited to the correction limit of " + juce::String::fromUTF8 ("\xc2\xb1") + "6 dB."))
        << lines.joinIntoString ("\n");
    EXPECT_GE (result.limitedBands, 3);
    EXPECT_LE (result.limitedBands, 6);
}

TEST (EQImport, LargestDepartureFindsWhatTheBandsCannotFollow)
{
    // A text, and where and by how much the imported bands should differ most from it.
    struct Case
    {
        const char* what;
        juce::String text;
        float limitDb;
        double minimumDb, maximumDb; // the departure's size
        double nearHz;               // where it lies (0: anywhere)
        // The ear with the largest departure, 0 for left and 1 for right. When both ears are
        // alike, 0 is expected.
        int channel;
    };

    const auto narrowBell = [] (double hz, double q) { return "Filter: ON PK Fc " + juce::String (hz, 1) + " Hz Gain 4 dB Q " + juce::String (q) + "\n"; };
    // The geometric mean is the midpoint on a log axis, where a narrow bell is as far as it can be
    // from both centres: between 100 and 400 Hz it would be 200 Hz, not 250.
    const auto between5And6 = std::sqrt (centre (5) * centre (6));

    // The right-ear case leaves the left ear flat, so the search has to look at both ears to find
    // it. In the last case the file reaches 15 dB and the bands stop at 6: compared without the
    // limit the departure would be about 9 dB, far over the 1.5 allowed.
    const Case cases[] = {
        { "a broad bell the bands follow", narrowBell (1000.0, 0.5), 12.0f, 0.0, 0.1, 0.0, 0 },
        { "a narrow bell between two centres", narrowBell (between5And6, 8.0), 12.0f, 2.5, 4.0, between5And6, 0 },
        { "a narrow bell in the right ear only", "Channel: R\n" + narrowBell (between5And6, 8.0), 12.0f, 2.5, 4.0, between5And6, 1 },
        { "a shelf beyond the limit is compared within the limit", "Filter: ON HSC Fc 8000 Hz Gain 15 dB Q 0.7\n", 6.0f, 0.0, 1.5, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto config = ApoConfigParser::parse (c.text);
        // The same limit goes into the gains and into the comparison. With two different limits,
        // the cut itself would be reported as a departure.
        const auto ears = EQImport::earGainsFor (config, c.limitDb);
        const auto d = EQImport::largestDeparture (config, ears, c.limitDb);

        EXPECT_GE (d.sizeDb(), c.minimumDb);
        EXPECT_LE (d.sizeDb(), c.maximumDb);
        EXPECT_EQ (d.channel, c.channel);

        // The file's side is the file's own response at that frequency, limited.
        EXPECT_NEAR (d.fileDb, juce::jlimit (-(double) c.limitDb, (double) c.limitDb, config.responseDb (d.frequencyHz, EQImport::kSampleRate, d.channel)), 1.0e-9);

        // Found on a grid fine enough to land within a 48th of an octave of a narrow peak.
        if (c.nearHz > 0.0)
        {
            // A 40th of an octave is a little under 2 percent, about 50 Hz at 2900 Hz.
            EXPECT_LT (std::abs (std::log2 (d.frequencyHz / c.nearHz)), 1.0 / 40.0) << d.frequencyHz;
        }
    }
}

TEST (EQImport, SuggestedNameIsTheFileNameWithoutTheTypeAtItsEnd)
{
    // The type is removed at the end of the name, in any case, together with the space, dash or
    // underscore before it. Dashes that belong to the name stay, as in "A - B". A name that was
    // nothing but the type falls back to "Imported EQ", so the result is not empty.
    const struct
    {
        const char* fileName;
        const char* name;
    } cases[] = {
        { "Sennheiser HD 650 ParametricEQ.txt", "Sennheiser HD 650" },
        { "HD 800 S GraphicEQ.txt", "HD 800 S" },
        { "My Cans - Equalizer APO, EasyEffects.txt", "My Cans" },
        { "A - B - GraphicEQ (Equalizer APO, Wavelet).txt", "A - B" },
        { "config.txt", "config" },
        { "ParametricEQ.txt", "Imported EQ" },
        { "studio_parametriceq.txt", "studio" },
    };

    // The files do not exist: the name comes from the path alone.
    for (const auto& c : cases)
        EXPECT_EQ (EQImport::suggestedCurveName (juce::File ("/tmp/" + juce::String (c.fileName))), c.name) << c.fileName;
}

namespace
{
// A text with Channel lines and the number of lines that must reach each ear. A line for both ears
// counts in both columns, so the two can add up to more than the file holds.
struct ChannelCase
{
    const char* name;
    juce::String text;
    int leftLines;  // Filter and GraphicEQ lines applied to the left ear
    int rightLines; // ... and to the right
    // Lines that were understood but whose selection names neither ear. They are kept apart from
    // the skipped lines, which could not be read.
    int otherChannelLines;
    int skippedLines;
};

// In "other channels only" the four lines are a filter, a GraphicEQ line, a disabled filter and a
// last filter; the very long channel number is an index like any other and must not wrap round to
// an ear. Among the unreadable selections, "L X" and "L, R" show that one bad word spoils the
// whole line, even beside a good one.
std::vector<ChannelCase> channelCases()
{
    const juce::String f ("Filter: ON PK Fc 1000 Hz Gain -3 dB Q 1\n");
    const juce::String g ("GraphicEQ: 20 -1; 20000 -2\n");

    return {
        { "no Channel line", f + g, 2, 2, 0, 0 },
        { "left then right", "Channel: L\n" + f + "Channel: R\n" + f + g, 1, 2, 0, 0 },
        { "lines before the first Channel line", f + "Channel: R\n" + f, 1, 2, 0, 0 },
        { "both by name", "Channel: L R\n" + f, 1, 1, 0, 0 },
        { "all", "Channel: R\n" + f + "Channel: all\n" + g, 1, 2, 0, 0 },
        { "indices from 1", "Channel: 1\n" + f + "Channel: 2\n" + f + f, 1, 2, 0, 0 },
        { "leading zeros", "Channel: 002\n" + f, 0, 1, 0, 0 },
        { "any case", "channel: l\n" + f + "CHANNEL: ALL\n" + f, 2, 1, 0, 0 },
        { "right among others", "Channel: 2 C\n" + f, 0, 1, 0, 0 },
        { "other channels only",
          "Channel: C\n" + f + "Channel: SUB RL RR RC SL SR 3 8\n" + g + "Filter: OFF\nChannel: 99999999999999999999999\n" + f,
          0,
          0,
          4,
          0 },
        { "back to the ears after other channels", "Channel: C\n" + f + "Channel: L\n" + f, 1, 0, 1, 0 },
        { "unreadable selections apply to no ear",
          "Channel: X\n" + f + "Channel:\n" + f + "Channel: 0\n" + f + "Channel: L X\n" + g + "Channel: L, R\n" + f,
          0,
          0,
          5,
          5 },
        { "an unreadable selection lasts until the next", "Channel: left\n" + f + "Channel: all\n" + f, 1, 1, 1, 1 },
    };
}

// ears is a set of bits, one for each ear, so a line for both is counted whichever ear is asked
// about. Disabled filters are not in config.filters and do not count here.
int linesFor (const ApoConfig& config, ApoConfig::Ears ear)
{
    int count = 0;

    for (const auto& filter : config.filters)
        count += (filter.ears & ear) != 0 ? 1 : 0;

    for (const auto& graphicEq : config.graphicEqs)
        count += (graphicEq.ears & ear) != 0 ? 1 : 0;

    return count;
}

/** Two different sections, as a user who measured each ear would write them. */
const char* const leftSection = "Filter 1: ON LSC Fc 105 Hz Gain 5.8 dB Q 0.70\n"
                                "Filter 2: ON PK Fc 1307 Hz Gain 2.1 dB Q 1.67\n"
                                "Filter 3: ON PK Fc 5338 Hz Gain 4.4 dB Q 4.41\n"
                                "Filter 4: ON HSC Fc 10000 Hz Gain -1.8 dB Q 0.70\n";
// Differs from the left section in its gains, its frequencies and its kind of lines, so ears that
// were swapped or added together cannot pass unnoticed.
const char* const rightSection = "Filter 1: ON LSC Fc 105 Hz Gain 4.2 dB Q 0.70\n"
                                 "Filter 2: ON PK Fc 3078 Hz Gain -2.9 dB Q 2.52\n"
                                 "Filter 3: ON PK Fc 7440 Hz Gain -3.3 dB Q 3.40\n"
                                 "GraphicEQ: 20 0; 9000 0; 12000 -2; 20000 -2\n";
} // namespace

TEST (ApoConfigParser, ChannelLinesSelectTheEarsTheLinesAfterThemApplyTo)
{
    for (const auto& c : channelCases())
    {
        const auto config = ApoConfigParser::parse (c.text);
        EXPECT_EQ (linesFor (config, ApoConfig::leftEar), c.leftLines) << c.name;
        EXPECT_EQ (linesFor (config, ApoConfig::rightEar), c.rightLines) << c.name;
        EXPECT_EQ (config.otherChannelLines, c.otherChannelLines) << c.name;
        EXPECT_EQ (config.skippedLines, c.skippedLines) << c.name;
    }
}

TEST (EQImport, EachEarFollowsItsOwnChannelSection)
{
    // Each ear gets what its section alone would give, within the band step's rounding, and a
    // line before the first Channel line (here a preamp, left out, and a shared bell) applies
    // to both. Read as the sum of every line, both ears would get the two sections together.
    const juce::String shared ("Filter: ON PK Fc 300 Hz Gain -2 dB Q 0.8\n");
    // The order matters: the preamp and the shared bell have to come before the first Channel line
    // to apply to both ears.
    const auto text = "Preamp: -6.4 dB\n" + shared + "Channel: L\n" + leftSection + "Channel: R\n" + rightSection;

    // The second variant selects the same ears by index, and with the centre channel named beside
    // the right one, and must give the same result.
    for (const auto& variant : { text, text.replace ("Channel: L\n", "Channel: 1\n").replace ("Channel: R\n", "Channel: 2 C\n") })
    {
        const auto result = EQImport::importText (variant, 12.0f);
        ASSERT_TRUE (result.ok);
        EXPECT_TRUE (result.ears.perEar);
        // One shared filter, four on the left and three on the right. The shared line counts once
        // although it applies to both ears.
        EXPECT_EQ (result.filterLines, 8);
        EXPECT_EQ (result.graphicEqLines, 1);
        EXPECT_EQ (result.skippedLines, 0);
        // gains is the single curve for both ears together, the mean of the two.
        EXPECT_EQ (result.gains, result.ears.mean());

        // Without Channel lines each section is read as an ordinary file, which gives the
        // reference for its ear. It is not limited, so the comparison holds only while both
        // sections stay within the 12 dB given to the import.
        const auto leftAlone = responseOf (shared + leftSection);
        const auto rightAlone = responseOf (shared + rightSection);

        for (int band = 0; band < kNumBands; ++band)
        {
            EXPECT_NEAR (result.ears.left[(size_t) band], leftAlone[(size_t) band], 0.05) << "left, band " << band;
            EXPECT_NEAR (result.ears.right[(size_t) band], rightAlone[(size_t) band], 0.05) << "right, band " << band;
        }
    }
}

TEST (EQImport, SectionsThatComeOutEqualMakeALinkedCurve)
{
    const juce::String f ("Filter: ON PK Fc 1000 Hz Gain -3 dB Q 1\n");
    const auto alone = EQImport::importText (f, 12.0f);

    // Each text has separate sections whose finished bands are equal: the same lines, the same
    // lines with a bell for the centre channel that must be ignored, a difference of at most 0.001
    // dB, and 10 against 15 dB.
    const juce::String texts[] = {
        "Channel: L\n" + f + "Channel: R\n" + f,
        "Channel: R\n" + f + "Channel: L\n" + f + "Channel: C\nFilter: ON PK Fc 50 Hz Gain 9 dB Q 1\n",
        // Apart by far less than the band step (a difference that lands on another step at
        // some band would make two curves, as it should).
        "Channel: L\n" + f + "Channel: R\nFilter: ON PK Fc 1000 Hz Gain -3.001 dB Q 1\n",
        // Apart only beyond the limit.
        "Channel: L\nGraphicEQ: 20 10; 20000 10\nChannel: R\nGraphicEQ: 20 15; 20000 15\n",
    };

    for (const auto& text : texts)
    {
        // The limit of 3 dB is what makes the last text equal: both 10 and 15 dB are cut to 3.
        const auto result = EQImport::importText (text, 3.0f);
        ASSERT_TRUE (result.ok) << text;
        // Whether a curve is per ear is decided on the finished bands, after the limit and the
        // rounding, not on whether the file has Channel lines.
        EXPECT_FALSE (result.ears.perEar) << text;
        EXPECT_EQ (result.ears.left, result.ears.right) << text;
        EXPECT_EQ (result.gains, result.ears.left) << text;
    }

    EXPECT_EQ (EQImport::importText (texts[0], 12.0f).ears, EarGains::linked (alone.gains));
}

TEST (EQImport, PerEarExportsComeBackAsTheSameEars)
{
    const auto ears = testutils::perEarCurve();
    // If the two ears were alike, the export would not need separate sections and the checks below
    // would prove nothing about them.
    ASSERT_TRUE (ears.perEar);

    for (const int rate : kConfigurationRates)
    {
        const auto result = EQImport::importText (writeEqualizerApoExport ("X", ears, rate), 12.0f);
        ASSERT_TRUE (result.ok);
        // One filter for each band in each of the two sections.
        EXPECT_EQ (result.filterLines, 2 * kNumBands);
        EXPECT_EQ (result.skippedLines, 0);
        EXPECT_TRUE (result.ears.perEar);

        for (int channel = 0; channel < 2; ++channel)
            for (int band = 0; band < kNumBands; ++band)
                EXPECT_NEAR (result.ears.channel (channel)[(size_t) band], ears.channel (channel)[(size_t) band], 0.05) << channel << ", band " << band << " at " << rate;
    }

    // The GraphicEQ lines hold one preamp for both ears, so both come back lowered alike.
    const auto preampDb = juce::StringArray::fromLines (writeEqualizerApoExport ("X", ears))[1].fromFirstOccurrenceOf ("Preamp: ", false, false).getDoubleValue();
    // The wide limit keeps the lowered values from being cut, as in the test for linked curves.
    const auto graphic = EQImport::importText (writeGraphicEqExport (ears), 30.0f);
    ASSERT_TRUE (graphic.ok);
    EXPECT_EQ (graphic.graphicEqLines, 2);
    EXPECT_TRUE (graphic.ears.perEar);

    // The same preamp is taken from both ears. If each ear had been lowered by a preamp of its
    // own, one of them would miss its curve here and the balance between the ears would have
    // shifted.
    for (int channel = 0; channel < 2; ++channel)
        for (int band = 0; band < kNumBands; ++band)
            EXPECT_NEAR (graphic.ears.channel (channel)[(size_t) band] - preampDb, ears.channel (channel)[(size_t) band], 0.2) << channel << ", band " << band;
}

TEST (EQImport, LinesForOtherChannelsAreCountedApart)
{
    const juce::String f ("Filter: ON PK Fc 1000 Hz Gain -3 dB Q 1\n");

    EXPECT_EQ (juce::StringArray::fromLines (EQImport::summary (EQImport::importText (f + "Channel: C SUB\n" + f + f + "x\n", 12.0f))),
               juce::StringArray ({ "1 filter read.", "1 line skipped:", "  line 5 \"x\": not a command (no colon)", "2 lines for other channels skipped.", "The curve follows the file within 0.1 dB." }));
    EXPECT_TRUE (juce::StringArray::fromLines (EQImport::summary (EQImport::importText ("Channel: SL\n" + f + "Channel: R\n" + f, 12.0f))).contains ("1 line for other channels skipped."));

    // A file for other channels alone is refused, and says which channels are read.
    const auto refused = EQImport::importText ("Channel: C\n" + f, 12.0f);
    // A filter that was read but reaches neither ear is not enough for an import: accepting it
    // would give a flat curve with no word of why.
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.otherChannelLines, 1);
    EXPECT_TRUE (refused.problem.contains ("for the left and right channels")) << refused.problem;
}
