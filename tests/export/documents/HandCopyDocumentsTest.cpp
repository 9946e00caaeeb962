#include "export/ExportTextFormats.h"

#include "export/ExportFormats.h"

#include "ExportGoldenTexts.h"
#include "export/ExportCurvePreparation.h"
#include "export/documents/HandCopyDocuments.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
/** The worked curve of the golden documents, exported with Medium smoothing, midrange
    compensation on and the "Octave" band-noise width. It exercises every step:
    - band 10 (-7.5 dB, 9 dB above on one side and 8.5 dB on the other) is a narrow dip, so
      Medium takes the five-point mean: (9 + 1.5 - 7.5 + 1 + 0.5) / 5 + 0.348 = 1.248 -> 1.2;
    - band 13 ends up just below zero: (0.5 - 1 - 3) / 3 + 1.130 = -0.036 -> 0.0, never -0.0;
    - band 17 is lifted over the limit: (4.5 + 5 + 6.5) / 3 + 1.711 = 7.04 -> 6.0;
    - band 20 is clamped before its lift: (-1 - 12 - 10) / 3 = -7.67 -> -6 + 0.411 -> -5.6;
    - band 24 (19999.99... Hz) is inside the ranges that end at 20000 Hz. */
const BandGains workedCurve { 3.0f, 2.5f, 1.0f, -0.5f, -2.0f, 0.0f, 4.0f, 9.0f, 1.5f, -7.5f, 1.0f, 0.5f, -1.0f, -3.0f, -2.0f, 4.5f, 5.0f, 6.5f, -1.0f, -12.0f, -10.0f, -12.0f, -6.0f, 2.0f };

const ExportPreferences workedPreferences { ExportSmoothing::medium, true };
constexpr BandNoiseWidth octaveWidth = BandNoiseWidth::octave;

BandGains flatAt (float gainDb)
{
    BandGains gains;
    gains.fill (gainDb);
    return gains;
}

std::string document (ExportType type,
                      const BandGains& gains = workedCurve,
                      const juce::String& name = "Studio Cans",
                      ExportPreferences preferences = workedPreferences,
                      BandNoiseWidth bandNoiseWidth = octaveWidth)
{
    return buildExportDocument (name, gains, type, preferences, bandNoiseWidth).toStdString();
}

juce::StringArray linesOf (const std::string& text)
{
    return juce::StringArray::fromLines (juce::String (text));
}

struct ExactFilter
{
    double frequency = 0.0;
    double gainDb = 0.0;
    double q = 0.0;
};

/** The filters of a 24-band exact document, as a user would copy them into an equaliser. */
std::vector<ExactFilter> exactExportFilters (const std::string& text)
{
    std::vector<ExactFilter> filters;

    for (const auto& line : linesOf (text))
    {
        if (line.startsWith ("Band "))
            filters.emplace_back();
        else if (filters.empty())
            continue;
        else if (line.startsWith ("    Frequency: "))
            filters.back().frequency = line.fromFirstOccurrenceOf (": ", false, false).getDoubleValue();
        else if (line.startsWith ("    Gain: "))
            filters.back().gainDb = line.fromFirstOccurrenceOf (": ", false, false).getDoubleValue();
        else if (line.startsWith ("    Q: "))
            filters.back().q = line.fromFirstOccurrenceOf (": ", false, false).getDoubleValue();
    }

    return filters;
}

/** Those filters' chained response at 48 kHz, from the cookbook formulas. */
double exactExportResponseDb (const std::vector<ExactFilter>& filters, double frequency)
{
    double sum = 0.0;

    for (const auto& f : filters)
        sum += testutils::rbjPeakResponseDb (48000.0, f.frequency, f.q, f.gainDb, frequency);

    return sum;
}

const ExportType allTypes[] = { exportType24Band, exportType10Band, exportType5Band, exportTypeParametric };
} // namespace

TEST (ExportText, DocumentsMatchTheWorkedCurveLineForLine)
{
    EXPECT_EQ (document (exportType24Band), golden24BandDocument);
    EXPECT_EQ (document (exportType10Band), golden10BandDocument);
    EXPECT_EQ (document (exportType5Band), golden5BandDocument);
    EXPECT_EQ (document (exportTypeParametric), goldenParametricDocument);
}

TEST (ExportText, TypeOutsideTheKnownFormatsGivesTheExactExport)
{
    const auto firstUnknown = (int) exportFormats().size();
    EXPECT_EQ (document (static_cast<ExportType> (firstUnknown + 1)), golden24BandDocument);
    EXPECT_EQ (document (static_cast<ExportType> (firstUnknown)), golden24BandDocument);
    EXPECT_EQ (document (static_cast<ExportType> (-1)), golden24BandDocument);
    EXPECT_EQ (exportTypeDisplayName (static_cast<ExportType> (firstUnknown + 1)), "24-Band");
    EXPECT_EQ (validExportType (firstUnknown), exportType24Band);
    EXPECT_EQ (validExportType (5), exportTypeGraphicEq);
    EXPECT_EQ (validExportType (4), exportTypeEqualizerApo);
    EXPECT_EQ (validExportType (3), exportTypeParametric);
}

TEST (ExportText, EmptyCurveNamePrintsAsCurve)
{
    for (auto type : allTypes)
    {
        const auto lines = linesOf (document (type, workedCurve, {}));
        EXPECT_EQ (lines[8], "CURVE: Curve") << exportTypeDisplayName (type);
    }
}

TEST (ExportText, HeaderNamesTheTypeAndThePreferences)
{
    struct Case
    {
        ExportType type;
        ExportPreferences preferences;
        const char* first;
        const char* smoothing;
        const char* compensation;
    };

    const Case cases[] = {
        { exportType24Band, { ExportSmoothing::low, false }, "EQ EXPORT (24-Band)", "Export Smoothing: Low", "Midrange Compensation: Off" },
        { exportType10Band, { ExportSmoothing::medium, true }, "EQ EXPORT (10 Band)", "Export Smoothing: Medium", "Midrange Compensation: On" },
        { exportType5Band, { ExportSmoothing::high, false }, "EQ EXPORT (5 Band)", "Export Smoothing: High", "Midrange Compensation: Off" },
        // A smoothing outside the three is read as the nearest, and the header says what was used.
        { exportTypeParametric, { static_cast<ExportSmoothing> (9), true }, "EQ EXPORT (Parametric)", "Export Smoothing: High", "Midrange Compensation: On" },
        { exportTypeParametric, { static_cast<ExportSmoothing> (-4), true }, "EQ EXPORT (Parametric)", "Export Smoothing: Low", "Midrange Compensation: On" },
    };

    for (const auto& c : cases)
    {
        const auto lines = linesOf (document (c.type, workedCurve, "X", c.preferences));
        EXPECT_EQ (lines[0], c.first);
        EXPECT_EQ (lines[1], c.smoothing);
        EXPECT_EQ (lines[2], c.compensation);
    }
}

TEST (ExportText, GainsPrintWithOneDecimalRoundedHalfAwayFromZero)
{
    struct Case
    {
        float gainDb;
        const char* text;
    };

    // Low smoothing without compensation leaves a flat curve's value as it is (within the
    // +-6 dB limit), so every gain line of the graphic export shows how that value prints.
    const Case cases[] = {
        // What rounds to zero prints as a plain zero: no equaliser has a -0.0 to set.
        { -0.04f, "0.0" },
        { -0.05f, "-0.1" },
        { 0.04f, "0.0" },
        { 0.0f, "0.0" },
        { 1.25f, "1.3" },
        { -1.25f, "-1.3" },
        { 0.75f, "0.8" },
        { 2.5f, "2.5" },
        { 5.96f, "6.0" },
        { -12.0f, "-6.0" },
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::String ("Gain: ") + c.text + " dB";
        int gainLines = 0;

        for (const auto& line : linesOf (document (exportType10Band, flatAt (c.gainDb), "Flat", { ExportSmoothing::low, false })))
        {
            if (line.startsWith ("Gain: "))
            {
                EXPECT_EQ (line, expected) << c.gainDb;
                ++gainLines;
            }
        }

        EXPECT_EQ (gainLines, 10);
    }

    // The graphic export averages two bands here: (1.0 + 1.5) / 2 is an exact tie.
    BandGains steps = flatAt (1.0f);

    for (int k = 11; k < kNumBands; ++k)
        steps[(size_t) k] = 1.5f;

    EXPECT_NE (document (exportType10Band, steps, "Steps", { ExportSmoothing::low, false }).find ("Frequency: 500 Hz\nGain: 1.3 dB\n"), std::string::npos);
}

TEST (ExportText, ExactExportRealisesThePreparedCurveAtItsPrintedQ)
{
    struct Case
    {
        int bandNoiseWidth;
        const char* q;
    };

    const Case cases[] = {
        { 0, "1.20" },
        { 1, "1.41" },
        { 2, "4.32" },
        { -1, "1.20" }, // a selector with nothing selected
    };

    const auto prepared = prepareExportCurve ({ "Studio Cans", workedCurve }, workedPreferences);

    for (const auto& c : cases)
    {
        const auto text = document (exportType24Band, workedCurve, "Studio Cans", workedPreferences, bandNoiseWidthFromIndex (c.bandNoiseWidth));
        const auto filters = exactExportFilters (text);
        ASSERT_EQ (filters.size(), (size_t) kNumBands);

        for (const auto& filter : filters)
            EXPECT_EQ (juce::String (filter.q, 2), juce::String (c.q));

        // 24 bells at the printed values (one decimal each) meet the prepared curve at every
        // centre, rounding aside.
        for (int band = 0; band < kNumBands; ++band)
            EXPECT_NEAR (exactExportResponseDb (filters, prepared.frequencyHz[(size_t) band]), prepared.gainDb[(size_t) band], 0.15)
                << "band " << band + 1 << ", Q " << c.q;

        // Only the Q and gain lines depend on the width.
        auto withoutFilterLines = [] (const std::string& doc) {
            juce::StringArray kept;

            for (const auto& line : linesOf (doc))
                if (! line.startsWith ("    Q: ") && ! line.startsWith ("    Gain: "))
                    kept.add (line);

            return kept.joinIntoString ("\n");
        };

        EXPECT_EQ (withoutFilterLines (text), withoutFilterLines (golden24BandDocument)) << c.bandNoiseWidth;
    }

    EXPECT_EQ (document (exportType24Band, workedCurve, "Studio Cans", workedPreferences, octaveWidth), golden24BandDocument);

    // The reduced exports have fixed Q values.
    EXPECT_EQ (document (exportTypeParametric, workedCurve, "Studio Cans", workedPreferences, BandNoiseWidth::thirdOctave), goldenParametricDocument);
    EXPECT_EQ (document (exportType5Band, workedCurve, "Studio Cans", workedPreferences, BandNoiseWidth::thirdOctave), golden5BandDocument);
}

TEST (ExportText, ExactExportSaysWhichCurveItsGainsRealiseAndKeepsItsWord)
{
    struct Case
    {
        ExportPreferences preferences;
        const char* sentence;
    };

    const Case cases[] = {
        { { ExportSmoothing::medium, true }, "your calibration curve with\nMedium smoothing, limited to +/-6 dB, plus the midrange compensation (+2 dB at 2 kHz).\n" },
        { { ExportSmoothing::low, false }, "your calibration curve with\nLow smoothing, limited to +/-6 dB, without midrange compensation.\n" },
        { { ExportSmoothing::high, true }, "your calibration curve with\nHigh smoothing, limited to +/-6 dB, plus the midrange compensation (+2 dB at 2 kHz).\n" },
        { { static_cast<ExportSmoothing> (7), false }, "your calibration curve with\nHigh smoothing, limited to +/-6 dB, without midrange compensation.\n" },
    };

    // Curves a user makes: the worked one, flat ones, and random ones over the whole range.
    std::vector<BandGains> curves { workedCurve, flatAt (0.0f), flatAt (-0.3f), flatAt (12.0f) };
    juce::Random random (40);

    for (int i = 0; i < 60; ++i)
    {
        BandGains gains;

        for (auto& gain : gains)
            gain = (random.nextFloat() * 2.0f - 1.0f) * 12.0f;

        curves.push_back (gains);
    }

    for (const auto& c : cases)
    {
        for (const auto width : { BandNoiseWidth::calibration, BandNoiseWidth::octave, BandNoiseWidth::thirdOctave })
        {
            for (const auto& curve : curves)
            {
                const auto text = document (exportType24Band, curve, "X", c.preferences, width);
                ASSERT_NE (text.find ("24-BAND EQ (1:1 Mapping)\n========================\n\nThese are 24 filters, one per band, for the prepared curve: "), std::string::npos) << text;
                ASSERT_NE (text.find (c.sentence), std::string::npos) << text;
                EXPECT_EQ (text.find ("EXACT"), std::string::npos);
                EXPECT_EQ (text.find ("-0.0 "), std::string::npos) << text;

                // What the text promises: the printed filters give the prepared curve at every
                // centre, within the tolerance it prints, and that is not the curve itself.
                ASSERT_NE (text.find ("within 0.5 dB (each gain is rounded to 0.1 dB).\n"), std::string::npos);
                const auto prepared = prepareExportCurve ({ "X", curve }, c.preferences);
                const auto filters = exactExportFilters (text);
                ASSERT_EQ (filters.size(), (size_t) kNumBands);

                for (int band = 0; band < kNumBands; ++band)
                    ASSERT_NEAR (exactExportResponseDb (filters, prepared.frequencyHz[(size_t) band]), prepared.gainDb[(size_t) band], kExactExportToleranceDb)
                        << "band " << band + 1;
            }
        }
    }

    // The case of the report: Medium smoothing with the compensation on takes a band the curve
    // holds at -2 dB to above zero, so "equals your curve" was untrue there.
    BandGains reported = flatAt (0.0f);
    reported[15] = -2.0f;
    const auto filters = exactExportFilters (document (exportType24Band, reported, "X", { ExportSmoothing::medium, true }, BandNoiseWidth::calibration));
    EXPECT_GT (exactExportResponseDb (filters, bandCentreFrequency (15)), 0.5);
}

TEST (ExportText, FlatCurveWithCompensationShowsTheLift)
{
    // The exact export's bells realise the lift: 1.9 dB at band 16 (1809 Hz), none at 20 Hz.
    const auto exact = exactExportFilters (document (exportType24Band, flatAt (0.0f), "Flat", { ExportSmoothing::medium, true }));
    EXPECT_NEAR (exactExportResponseDb (exact, bandCentreFrequency (15)), 1.913, 0.15);
    EXPECT_NEAR (exactExportResponseDb (exact, 20.0), 0.0, 0.15);

    // The 2 kHz target averages bands 16 and 17: (1.913 + 1.711) / 2.
    const auto graphic = document (exportType10Band, flatAt (0.0f), "Flat", { ExportSmoothing::medium, true });
    EXPECT_NE (graphic.find ("Frequency: 2000 Hz\nGain: 1.8 dB\n"), std::string::npos);

    for (auto type : allTypes)
    {
        for (const auto& line : linesOf (document (type, flatAt (0.0f), "Flat", { ExportSmoothing::high, false })))
        {
            if (line.trimStart().startsWith ("Gain: "))
            {
                EXPECT_EQ (line.trimStart(), "Gain: 0.0 dB") << exportTypeDisplayName (type);
            }
        }
    }
}

TEST (ExportText, PerEarDocumentsHoldEachEarsBodyUnderItsHeading)
{
    // The right ear on the worked curve's values in reverse order, so that no body of one ear
    // can pass for the other's.
    BandGains reversed;
    std::reverse_copy (workedCurve.begin(), workedCurve.end(), reversed.begin());
    const auto ears = EarGains::separate (workedCurve, reversed);

    const auto bodyOf = [] (const std::string& linkedDocument) { return linkedDocument.substr (linkedDocument.find ("CURVE: ")); };
    const std::string leftHeading = "##### LEFT EAR #####\n\n";
    const std::string rightHeading = "##### RIGHT EAR #####\n\n";

    const struct
    {
        ExportType type;
        const char* golden;
    } cases[] = {
        { exportType24Band, golden24BandDocument },
        { exportType10Band, golden10BandDocument },
        { exportType5Band, golden5BandDocument },
        { exportTypeParametric, goldenParametricDocument },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (exportTypeDisplayName (c.type));
        const auto text = buildExportDocument ("Studio Cans", ears, c.type, workedPreferences, octaveWidth).toStdString();
        const std::string golden (c.golden);

        // The header and instructions as for one set of values, with one instruction more.
        const auto instructionsEnd = golden.find ("\n\nCURVE: ") + 1;
        ASSERT_EQ (text.substr (0, instructionsEnd), golden.substr (0, instructionsEnd));
        const auto left = text.find (leftHeading);
        const auto right = text.find (rightHeading);
        ASSERT_NE (left, std::string::npos) << text;
        ASSERT_NE (right, std::string::npos) << text;
        EXPECT_EQ (text.substr (instructionsEnd, left - instructionsEnd),
                   "- This curve has its own values for each ear: set your EQ's left channel from\n"
                   "  LEFT EAR and its right channel from RIGHT EAR.\n\n");

        // Each ear's body is the one its values alone give, smoothed along its own bands.
        const auto leftBody = text.substr (left + leftHeading.size(), right - left - leftHeading.size());
        const auto rightBody = text.substr (right + rightHeading.size());
        EXPECT_EQ (leftBody, bodyOf (golden));
        EXPECT_EQ (rightBody, bodyOf (document (c.type, reversed)));
        EXPECT_NE (leftBody, rightBody);

        // Linked ears give the document of one set of values, byte for byte.
        EXPECT_EQ (buildExportDocument ("Studio Cans", EarGains::linked (workedCurve), c.type, workedPreferences, octaveWidth).toStdString(), golden);
        EXPECT_EQ (buildExportDocument ("Studio Cans", EarGains::separate (workedCurve, workedCurve), c.type, workedPreferences, octaveWidth).toStdString(), golden);
    }

    // The configuration types are the per-ear configurations themselves.
    EXPECT_EQ (buildExportDocument ("Studio Cans", ears, exportTypeEqualizerApo, workedPreferences, octaveWidth, 44100),
               writeEqualizerApoExport ("Studio Cans", ears, 44100));
    EXPECT_EQ (buildExportDocument ("Studio Cans", ears, exportTypeGraphicEq, workedPreferences, octaveWidth, 96000),
               writeGraphicEqExport (ears, 96000));
}
