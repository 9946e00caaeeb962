#include "export/apo/EqualizerApoExport.h"

#include "engine/CorrectionEqualiser.h"
#include "engine/CurveCases.h"
#include "export/ExportTextFormats.h"
#include "export/PerEarCurve.h"
#include "support/AudioTestUtils.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <regex>

namespace
{
struct PrintedFilter
{
    double frequency = 0.0;
    double gainDb = 0.0;
    double q = 0.0;
};

struct ParsedApoText
{
    juce::String comment;
    double preampDb = 1.0e9;
    std::vector<PrintedFilter> filters;
    int unexpectedLines = 0;
};

/** The configuration read back with a strict pattern of its own, as the equaliser reads it. */
ParsedApoText parseStrictly (const juce::String& text)
{
    static const std::regex preampLine (R"(Preamp: (-?\d+\.\d) dB)");
    static const std::regex filterLine (R"(Filter (\d+): ON PK Fc (\d+\.\d\d) Hz Gain (-?\d+\.\d\d) dB Q (\d+\.\d\d\d))");

    ParsedApoText parsed;
    const auto lines = juce::StringArray::fromLines (text.trimEnd());

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].toStdString();
        std::smatch match;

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
    double sum = 0.0;

    for (const auto& f : filters)
        sum += testutils::rbjPeakResponseDb (rate, f.frequency, f.q, f.gainDb, frequency);

    return sum;
}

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

    BandGains cuts;
    cuts.fill (-3.0f);
    cuts[5] = -9.0f;
    curves.push_back ({ "cuts only", cuts, 6.0f });
    return curves;
}

/** A text cut at its `Channel:` lines: what comes before the first, then each section's
    channel list and the lines under it. */
struct ChannelSections
{
    juce::StringArray before;
    std::vector<std::pair<juce::String, juce::StringArray>> sections;
};

ChannelSections splitAtChannelLines (const juce::String& text)
{
    ChannelSections split;

    for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
    {
        if (line.startsWith ("Channel: "))
            split.sections.push_back ({ line.fromFirstOccurrenceOf ("Channel: ", false, false), {} });
        else if (split.sections.empty())
            split.before.add (line);
        else
            split.sections.back().second.add (line);
    }

    return split;
}

/** Per-ear curves where either ear is the louder one, and the one the host test plays. */
std::vector<std::pair<const char*, EarGains>> perEarCurves()
{
    const auto headphone = testutils::followableCurves()[1].gains;
    auto boosted = headphone;
    boosted[1] += 4.0f;
    boosted[9] -= 3.0f;

    return {
        { "right ear louder", EarGains::separate (headphone, boosted) },
        { "left ear louder", EarGains::separate (boosted, headphone) },
        { "ears differing at bands 16 and 20", testutils::perEarCurve() },
    };
}

double peakResponseDb (const std::vector<PrintedFilter>& filters, double rate = 48000.0)
{
    double peakDb = -1.0e9;

    for (auto f : logSpaced (20000))
        peakDb = std::max (peakDb, printedResponseDb (filters, f, rate));

    return peakDb;
}

struct CommaDecimalPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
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
    ASSERT_EQ (parsed.filters.size(), (size_t) kNumBands) << text;
    EXPECT_LT (parsed.preampDb, 0.0);

    EXPECT_TRUE (text.contains ("\nFilter 1: ON PK Fc 20.00 Hz Gain "));
    EXPECT_TRUE (text.contains ("Filter 24: ON PK Fc 20000.00 Hz Gain "));
    EXPECT_FALSE (text.containsChar ('\r'));

    // Each filter has the band's bandwidth-matched Q at 48 kHz: 1.200 at the bottom, narrowing
    // only near Nyquist (0.229 at 20 kHz).
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& filter = parsed.filters[(size_t) band];
        EXPECT_NEAR (filter.frequency, exactBandCentreFrequency (band), 0.005) << band;
        EXPECT_NEAR (filter.q, testutils::bandwidthMatchedQ (48000.0, exactBandCentreFrequency (band), 1.2), 0.0005) << band;
    }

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

            CorrectionEqualiser equaliser;
            equaliser.prepare (rate, 512);

            for (int band = 0; band < kNumBands; ++band)
                equaliser.setBandGain (band, curve.gains[(size_t) band]);

            const auto measured = testutils::measureGainsDb ([&] (auto& buffer) { equaliser.process (buffer); }, rate, frequencies);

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
            if (curve.largestStepDb > 2.0f)
                continue;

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
    // The peak at any frequency the rate carries, not only within 20 Hz to 20 kHz: with a
    // boost in the top band it lies above 20 kHz (8.5 dB at 21.7 kHz for neighbour steps of
    // 7 dB, whose largest boost between 20 Hz and 20 kHz is 7.0 dB), where a sine clips just the same.
    const auto fine = logSpaced (30000, 2.0, 0.4999 * 48000.0);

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
        EXPECT_GT (peakDb + parsed.preampDb, -0.1) << curve.name;
    }

    EXPECT_NE (writeEqualizerApoExport ("X", {}).indexOf ("\nPreamp: 0.0 dB\n"), -1);
}

TEST (EqualizerApoExport, NumbersUseADecimalPointWhateverTheLocale)
{
    const auto& headphone = testutils::followableCurves()[1];
    const auto expected = writeEqualizerApoExport ("Studio", headphone.gains);
    const auto expectedGraphic = writeGraphicEqExport (headphone.gains);

    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimalPoint));
    const auto underComma = writeEqualizerApoExport ("Studio", headphone.gains);
    const auto graphicUnderComma = writeGraphicEqExport (headphone.gains);
    std::locale::global (previous);

    EXPECT_EQ (underComma, expected);
    EXPECT_EQ (graphicUnderComma, expectedGraphic);
    EXPECT_EQ (parseStrictly (underComma).filters.size(), (size_t) kNumBands);
}

TEST (EqualizerApoExport, DocumentOfTheConfigurationTypesIsTheConfigurationAlone)
{
    const auto& headphone = testutils::followableCurves()[1];

    // No header, no smoothing, no limit: the preferences and the width change nothing.
    for (const auto& preferences : { ExportPreferences { ExportSmoothing::low, false }, ExportPreferences { ExportSmoothing::high, true } })
    {
        EXPECT_EQ (buildExportDocument ("Studio", headphone.gains, exportTypeEqualizerApo, preferences, BandNoiseWidth::thirdOctave),
                   writeEqualizerApoExport ("Studio", headphone.gains));
        EXPECT_EQ (buildExportDocument ("Studio", headphone.gains, exportTypeGraphicEq, preferences, BandNoiseWidth::octave),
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
            EXPECT_GT (frequency, previousFrequency);
            previousFrequency = frequency;

            EXPECT_LE (valueDb, 0.0) << curve.name << " at " << frequency;
            EXPECT_NEAR (valueDb, printedResponseDb (apo.filters, frequency) + apo.preampDb, 0.051) << curve.name << " at " << frequency;
            highestDb = std::max (highestDb, valueDb);
        }

        EXPECT_EQ (previousFrequency, 20000);

        // Every band centre is a point.
        for (int band = 0; band < kNumBands; ++band)
            EXPECT_TRUE (text.contains (" " + juce::String (roundedBandFrequency (band)) + " ")) << band;

        // A curve that boosts is brought to just under 0 dB where its largest boost lies inside
        // the line's range; one that only cuts keeps its level.
        double inRangePeakDb = -1.0e9, widePeakDb = -1.0e9;

        for (auto f : logSpaced (20000))
            inRangePeakDb = std::max (inRangePeakDb, printedResponseDb (apo.filters, f));

        for (auto f : logSpaced (30000, 2.0, 0.4999 * 48000.0))
            widePeakDb = std::max (widePeakDb, printedResponseDb (apo.filters, f));

        if (apo.preampDb < 0.0 && widePeakDb < inRangePeakDb + 0.01)
        {
            EXPECT_GE (highestDb, -0.15) << curve.name;
        }
    }
}

TEST (EqualizerApoExport, LinkedEarsPrintTheSameTextAsOneSetOfValues)
{
    for (const int rate : kConfigurationRates)
    {
        for (const auto& curve : exportCurves())
        {
            for (const auto& ears : { EarGains::linked (curve.gains), EarGains::separate (curve.gains, curve.gains) })
            {
                EXPECT_EQ (writeEqualizerApoExport ("Studio", ears, rate), writeEqualizerApoExport ("Studio", curve.gains, rate)) << curve.name;
                EXPECT_EQ (writeGraphicEqExport (ears, rate), writeGraphicEqExport (curve.gains, rate)) << curve.name;
            }
        }
    }
}

TEST (EqualizerApoExport, PerEarCurvePrintsOnePreampThenEachEarsFiltersInItsChannel)
{
    for (const int rate : kConfigurationRates)
    {
        for (const auto& [name, ears] : perEarCurves())
        {
            SCOPED_TRACE (juce::String (name) + " at " + juce::String (rate));
            ASSERT_TRUE (ears.perEar);

            const auto text = writeEqualizerApoExport ("Studio Cans", ears, rate);
            const auto split = splitAtChannelLines (text);
            EXPECT_FALSE (text.containsChar ('\r'));

            // The comment and one preamp, before the first Channel line so that it applies to
            // both channels; then the left and the right section, nothing else.
            ASSERT_EQ (split.before.size(), 2) << text;
            EXPECT_EQ (split.before[0], "# Studio Cans: Sonvel correction, 24 peaking filters designed at " + juce::String (rate) + " Hz");
            const auto preamp = parseStrictly (split.before.joinIntoString ("\n"));
            EXPECT_EQ (preamp.unexpectedLines, 0) << text;

            ASSERT_EQ (split.sections.size(), 2u) << text;
            EXPECT_EQ (split.sections[0].first, "L");
            EXPECT_EQ (split.sections[1].first, "R");

            // Each section holds the filters, numbered from 1, that the ear's values alone
            // would print.
            double highestDb = -1.0e9;

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto alone = juce::StringArray::fromLines (writeEqualizerApoExport ("Studio Cans", ears.channel (channel), rate).trimEnd());
                const auto& section = split.sections[(size_t) channel].second;
                ASSERT_EQ (section.size(), kNumBands);

                for (int band = 0; band < kNumBands; ++band)
                    EXPECT_EQ (section[band], alone[band + 2]) << channel << ", band " << band;

                const auto filters = parseStrictly ("#\n" + section.joinIntoString ("\n")).filters;
                ASSERT_EQ (filters.size(), (size_t) kNumBands);

                // Neither ear goes above 0 dB.
                const auto peakDb = peakResponseDb (filters, rate);
                EXPECT_LE (peakDb + preamp.preampDb, 0.001) << channel;
                highestDb = std::max (highestDb, peakDb);
            }

            // The louder ear sets the preamp, to within the next tenth of a dB, so the quieter
            // one is lowered by the same amount and the balance between them is kept.
            EXPECT_GT (highestDb + preamp.preampDb, -0.1);
        }
    }
}

TEST (GraphicEqExport, PerEarCurveGivesEachChannelItsLineWithOnePreampInBoth)
{
    for (const auto& [name, ears] : perEarCurves())
    {
        SCOPED_TRACE (name);
        const auto split = splitAtChannelLines (writeGraphicEqExport (ears));
        const auto preampDb = parseStrictly (writeEqualizerApoExport ("X", ears)).preampDb;

        EXPECT_TRUE (split.before.isEmpty());
        ASSERT_EQ (split.sections.size(), 2u);
        EXPECT_EQ (split.sections[0].first, "L");
        EXPECT_EQ (split.sections[1].first, "R");

        double highestDb = -1.0e9;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& lines = split.sections[(size_t) channel].second;
            ASSERT_EQ (lines.size(), 1);
            ASSERT_TRUE (lines[0].startsWith ("GraphicEQ: 20 "));

            // The ear's own response plus the preamp both ears share: the line the ear's values
            // alone would print, lowered by what the louder ear needs beyond its own.
            const auto filters = parseStrictly (writeEqualizerApoExport ("X", ears.channel (channel))).filters;
            const auto points = juce::StringArray::fromTokens (lines[0].fromFirstOccurrenceOf ("GraphicEQ: ", false, false), ";", {});
            ASSERT_EQ (points.size(), kGraphicEqPoints);

            for (const auto& point : points)
            {
                const auto frequency = point.trim().upToFirstOccurrenceOf (" ", false, false).getIntValue();
                const auto valueDb = point.trim().fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
                EXPECT_LE (valueDb, 0.0) << channel << " at " << frequency;
                EXPECT_NEAR (valueDb, printedResponseDb (filters, frequency) + preampDb, 0.051) << channel << " at " << frequency;
                highestDb = std::max (highestDb, valueDb);
            }
        }

        EXPECT_GE (highestDb, -0.15);
    }
}
