/*
 * Pins down the text format of a curve file from both ends: the writers' exact bytes, and what the
 * readers make of those bytes or of hand-edited and damaged ones. A test builds gains and
 * statistics, writes them into a TemporaryFolder, then inspects the raw text through lineFor and
 * readBytes or reads it back through readCurveValues, readCurveStats and their per-ear
 * counterparts. Tables of cases can share one file name because a write replaces the former
 * content whole. Statistics are compared by expectSameStats, which leaves the guided record to the
 * tests that build one.
 */
#include "storage/CurveFile.h"

#include "curve/CurveMetrics.h"
#include "storage/CurveFileName.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <map>
#include <vector>

namespace
{
/** 24 comma-separated items: the given ones at their bands, `rest` everywhere else. */
std::string items (std::map<int, std::string> set, const std::string& rest)
{
    std::string result;

    // Asking count first keeps a band without a value from becoming an empty item. With { 1, "1" }
    // and "0" the result is 0,1,0 and so on: 24 items, 23 commas and none at the end.
    for (int i = 0; i < kNumBands; ++i)
    {
        if (i > 0)
            result += ",";

        result += set.count (i) > 0 ? set[i] : rest;
    }

    return result;
}

// Bands past the given ones stay 0 and values beyond the last band are ignored, so { 1, 2 } means
// 1, 2 and then zeros.
BandGains gainsOf (std::vector<float> leading)
{
    BandGains gains {};

    for (size_t i = 0; i < leading.size() && i < gains.size(); ++i)
        gains[i] = leading[i];

    return gains;
}

// Puts a zero byte after each character, which is right for ASCII alone: a two-byte UTF-8 letter
// would come out as two wrong characters. The leading FF FE tells a reader the byte order.
std::string utf16LittleEndianWithMark (const std::string& ascii)
{
    std::string bytes = "\xff\xfe";

    for (auto c : ascii)
    {
        bytes += c;
        // Added as a char, since the literal "\0" would count as an empty string and add nothing.
        bytes += '\0';
    }

    return bytes;
}

/** The line of `file` that starts with `key` and "=", without its line end. */
std::string lineFor (const juce::File& file, const std::string& key)
{
    const auto bytes = readBytes (file);
    // The break in front ties the match to a line's start, so a value such as "Trap gains=9,9,9"
    // is not taken for the gains line. It also means the file's first line cannot be found;
    // written files have their header comment there.
    const auto start = bytes.find ("\r\n" + key + "=");

    if (start == std::string::npos)
        return {};

    // Searches past the break just found, or it would find that one again. For a last line without
    // a break, end is npos and the count below becomes so large that substr runs to the end of the
    // bytes.
    const auto end = bytes.find ("\r\n", start + 2);
    return bytes.substr (start + 2, end - start - 2);
}

void expectSameStats (const CalibrationStats& actual, const CalibrationStats& expected)
{
    EXPECT_EQ (actual.curveQuality, expected.curveQuality);
    EXPECT_EQ (actual.calibrationConfidence, expected.calibrationConfidence);
    EXPECT_EQ (actual.bandCalibrated, expected.bandCalibrated);
    EXPECT_EQ (actual.commitCount, expected.commitCount);
    EXPECT_EQ (actual.bandMean, expected.bandMean);
    EXPECT_EQ (actual.bandM2, expected.bandM2);
    EXPECT_EQ (actual.lastCommittedGains, expected.lastCommittedGains);
    EXPECT_EQ (actual.revisitCount, expected.revisitCount);
    EXPECT_EQ (actual.revisitDeltaSum, expected.revisitDeltaSum);
    EXPECT_EQ (actual.fineTuneCount, expected.fineTuneCount);
    EXPECT_EQ (actual.fineTuneAvgAbsDeltaSum, expected.fineTuneAvgAbsDeltaSum);
}

// Number punctuation that would print 1234.5 as 1.234,5: a comma before the decimals and a dot
// between groups of three digits. Streams take it from the global locale when they are created.
struct CommaDecimalPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

//==============================================================================
TEST (CurveFile, WritesTheExactBytesOfAKnownCurve)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("Studio.svcurve");

    // The third gain is too small for six decimals but keeps its sign, so it is expected as
    // -0.000000.
    const auto gains = gainsOf ({ -2.5f, 1.0f, -1.0e-7f });

    CalibrationStats stats;
    stats.curveQuality = 5.0f; // the writer scores the gains itself
    stats.calibrationConfidence = 61.237f;
    stats.commitCount = 3;
    stats.bandCalibrated[0] = stats.bandCalibrated[1] = stats.bandCalibrated[23] = true;
    stats.bandMean[0] = -2.25f;
    stats.bandMean[1] = 0.5f;
    stats.bandM2[0] = 0.125f;
    stats.lastCommittedGains = gains;
    // A negative count and a negative sum: both are expected as 0 in the file, while the fine-tune
    // pair after them goes through unchanged.
    stats.revisitCount = -2;
    stats.revisitDeltaSum = -1.5f;
    stats.fineTuneCount = 1;
    stats.fineTuneAvgAbsDeltaSum = 0.0625f;

    ASSERT_TRUE (writeCurveFile (file, "  Studio\nCans ", gains, 0.75f, stats));

    // Serves both the gains and the calibLastCommitted line, since lastCommittedGains was set to
    // the same gains.
    const auto gainList = items ({ { 0, "-2.500000" }, { 1, "1.000000" }, { 2, "-0.000000" } }, "0.000000");
    // The two metrics have two decimals and the other fractions six, so 61.237 becomes 61.24. The
    // 93.25 is the score of these gains and owes nothing to the 5.0 set above. Everything is
    // compared as one string, so the order of the lines is checked along with their text.
    const std::string expected =
        "# Sonvel Curve v1\r\n"
        "name=Studio Cans\r\n"
        "masterGain=0.750000\r\n"
        "gains="
        + gainList + "\r\n"
                     "curveQuality=93.25\r\n"
                     "calibrationConfidence=61.24\r\n"
                     "calibCommitCount=3\r\n"
                     "calibBands="
        + items ({ { 0, "1" }, { 1, "1" }, { 23, "1" } }, "0") + "\r\n"
                                                                 "calibMean="
        + items ({ { 0, "-2.250000" }, { 1, "0.500000" } }, "0.000000") + "\r\n"
                                                                          "calibM2="
        + items ({ { 0, "0.125000" } }, "0.000000") + "\r\n"
                                                      "calibLastCommitted="
        + gainList + "\r\n"
                     "calibRevisitCount=0\r\n"
                     "calibRevisitDeltaSum=0.000000\r\n"
                     "calibFineTuneCount=1\r\n"
                     "calibFineTuneAvgAbsDeltaSum=0.062500\r\n";

    EXPECT_EQ (readBytes (file), expected);
}

TEST (CurveFile, ClampsOutOfRangeRecordValuesOnWrite)
{
    struct Case
    {
        const char* what;
        void (*change) (CalibrationStats&);
        std::string key;
        std::string expectedLine;
    };

    // Each row alters one field of a default record, so the line looked up shows that field's
    // limit alone. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers. A non-number compares false with both ends of a range, so an ordinary range check
    // would let it through; it must still come out as 0.000000.
    const Case cases[] = {
        { "confidence above 100", [] (CalibrationStats& s) { s.calibrationConfidence = 150.0f; }, "calibrationConfidence", "calibrationConfidence=100.00" },
        { "confidence below 0", [] (CalibrationStats& s) { s.calibrationConfidence = -3.0f; }, "calibrationConfidence", "calibrationConfidence=0.00" },
        { "negative commit count", [] (CalibrationStats& s) { s.commitCount = -7; }, "calibCommitCount", "calibCommitCount=0" },
        { "negative fine-tune count", [] (CalibrationStats& s) { s.fineTuneCount = -1; }, "calibFineTuneCount", "calibFineTuneCount=0" },
        { "non-number fine-tune sum", [] (CalibrationStats& s) { s.fineTuneAvgAbsDeltaSum = std::nanf (""); }, "calibFineTuneAvgAbsDeltaSum", "calibFineTuneAvgAbsDeltaSum=0.000000" },
    };

    TemporaryFolder temp;
    const auto file = temp.getChild ("c.svcurve");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CalibrationStats stats;
        c.change (stats);

        ASSERT_TRUE (writeCurveFile (file, "c", {}, 0.75f, stats));
        EXPECT_EQ (lineFor (file, c.key), c.expectedLine);
    }
}

TEST (CurveFile, WritesADecimalPointWhateverTheProcessLocale)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("Locale.svcurve");

    // The locale takes ownership of the facet, so this new needs no delete. The call returns the
    // locale it replaces, kept here to be put back.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimalPoint));
    const auto written = writeCurveFile (file, "Locale", gainsOf ({ 1234.5f }), 0.75f, {});
    // Restored before the first assertion: a failing ASSERT_TRUE leaves the test at once, and the
    // comma locale would then stay in force for the tests after it.
    std::locale::global (previous);

    ASSERT_TRUE (written);
    EXPECT_EQ (lineFor (file, "masterGain"), "masterGain=0.750000");
    // Under the comma locale a stream would give 1.234,500000, and its comma would also split the
    // list into one item too many.
    EXPECT_EQ (lineFor (file, "gains"), "gains=" + items ({ { 0, "1234.500000" } }, "0.000000"));
}

TEST (CurveFile, LineBreaksInTheNameNeverStartANewLine)
{
    struct Case
    {
        const char* what;
        const char* name;
        const char* written;
    };

    const Case cases[] = {
        { "line feed and trailing space", "Studio\nCans ", "Studio Cans" },
        { "CR LF counts as one break", "Studio\r\nCans", "Studio Cans" },
        { "a lone CR cannot smuggle in a key", "Trap\rgains=9,9,9", "Trap gains=9,9,9" },
        { "surrounding breaks are trimmed", "\n\rName\r\n", "Name" },
    };

    TemporaryFolder temp;
    const auto file = temp.getChild ("Names.svcurve");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (writeCurveFile (file, c.name, {}, 0.75f, {}));
        EXPECT_EQ (lineFor (file, "name"), std::string ("name=") + c.written);

        juce::String name;
        BandGains gains {};
        float master = 0.0f;
        ASSERT_TRUE (readCurveValues (file, name, gains, master));
        // The name comes back whole, so nothing after a break was split off as a line of its own:
        // in the Trap case gains=9,9,9 is still part of the name.
        EXPECT_EQ (name.toStdString(), c.written);
        EXPECT_EQ (gains, BandGains {});
    }
}

//==============================================================================
TEST (CurveFile, ReadsValuesLeniently)
{
    struct Case
    {
        const char* what;
        std::string content;
        std::string name;
        BandGains gains;
        float masterGain;
    };

    std::string thirtyGains = "gains=";

    // Lists 1 to 30 with a line end in place of the last comma; the reader is to keep 1 to 24.
    for (int i = 1; i <= 30; ++i)
        thirtyGains += std::to_string (i) + (i < 30 ? "," : "\n");

    BandGains first24 {};

    for (size_t i = 0; i < first24.size(); ++i)
        first24[i] = (float) (i + 1);

    // Some rows in numbers: gains=5,5,5 followed by gains=1 gives 1,0,0, because a later list
    // replaces the earlier one instead of overlaying it. 1e999 is beyond a double and -1e40 beyond
    // a float, so both read as 0 while the 2 between them keeps its place. An infinite masterGain
    // gives the default 0.75, where 1.7 is clamped to 1. Names are cut by characters, not bytes:
    // 300 two-byte letters are 600 bytes, and a cut must not fall inside one.
    const Case cases[] = {
        { "the writer's own form", "# Sonvel Curve v1\r\nname=Ref\r\nmasterGain=0.500000\r\ngains=1.000000,2.000000\r\n", "Ref", gainsOf ({ 1.0f, 2.0f }), 0.5f },
        { "keys in capitals", "NAME=Loud\nMASTERGAIN=0.25\nGAINS=-3,4.5\n", "Loud", gainsOf ({ -3.0f, 4.5f }), 0.25f },
        { "spaces around = and items", "  name = Spaced Out  \n masterGain = 0.6 \n gains = 1.5 , -2 , 3 \n", "Spaced Out", gainsOf ({ 1.5f, -2.0f, 3.0f }), 0.6f },
        { "30 gains read only the first 24", thirtyGains, "Fallback Stem", first24, 0.75f },
        { "missing masterGain reads 0.75", "name=NoMaster\ngains=2\n", "NoMaster", gainsOf ({ 2.0f }), 0.75f },
        { "masterGain 1.7 is clamped to 1", "masterGain=1.7\n", "Fallback Stem", {}, 1.0f },
        { "negative masterGain is clamped to 0", "masterGain=-0.5\n", "Fallback Stem", {}, 0.0f },
        { "empty name falls back to the file stem", "name=\n", "Fallback Stem", {}, 0.75f },
        { "the later line wins, a later list replaces an earlier one", "name=First\nname=Second\ngains=5,5,5\ngains=1\nmasterGain=0.1\nmasterGain=0.2\n", "Second", gainsOf ({ 1.0f }), 0.2f },
        { "a value may contain =", "name=EQ = fun\n", "EQ = fun", {}, 0.75f },
        { "lone CR line ends, comments, junk", "# comment\r\rjunk line\rname=CR Only\rmasterGain=0.3\r", "CR Only", {}, 0.3f },
        { "empty list items read as 0", "gains=1,,3,\n", "Fallback Stem", gainsOf ({ 1.0f, 0.0f, 3.0f }), 0.75f },
        { "numbers stop at the first foreign character", "masterGain=0.4abc\ngains=  2dB,x3\n", "Fallback Stem", gainsOf ({ 2.0f }), 0.4f },
        { "non-finite numbers read as defaults", "masterGain=nan\ngains=inf,-inf,nan,1e999,2,-1e40\n", "Fallback Stem", gainsOf ({ 0, 0, 0, 0, 2.0f, 0 }), 0.75f },
        { "infinite masterGain is not clamped to 1", "masterGain=inf\n", "Fallback Stem", {}, 0.75f },
        { "any other text is a flat curve", "Hello, world!\nThis is not = a curve\n", "Fallback Stem", {}, 0.75f },
        { "an empty file is a flat curve", "", "Fallback Stem", {}, 0.75f },
        { "UTF-8 byte-order mark", "\xef\xbb\xbfname=Caf\xc3\xa9\n", "Caf\xc3\xa9", {}, 0.75f },
        { "UTF-16 with byte-order mark", utf16LittleEndianWithMark ("name=Wide\r\nmasterGain=0.5\r\n"), "Wide", {}, 0.5f },
        { "not UTF-8 at all", "name=Caf\xe9\ngains=1\n", "Caf\xc3\xa9", gainsOf ({ 1.0f }), 0.75f },
        { "a name longer than any file name is cut to what one holds", "name=" + std::string (50000, 'n') + "\n", std::string ((size_t) kMaxCurveNameLength, 'n'), {}, 0.75f },
        { "a long name of multi-byte letters is cut by characters", "name=" + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 300).toStdString() + "\n", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), kMaxCurveNameLength).toStdString(), {}, 0.75f },
    };

    TemporaryFolder temp;
    // The stem of this file is the name expected by the rows that have no usable name line, so the
    // two must be changed together.
    const auto file = temp.getChild ("Fallback Stem.svcurve");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeBytes (file, c.content);

        juce::String name;
        BandGains gains {};
        // No row expects 99, so a default the reader did not store would show up as 99 and fail.
        gains.fill (99.0f);
        float master = 99.0f;

        ASSERT_TRUE (readCurveValues (file, name, gains, master));
        EXPECT_EQ (name.toStdString(), c.name);
        EXPECT_EQ (gains, c.gains);
        EXPECT_FLOAT_EQ (master, c.masterGain);
    }
}

TEST (CurveFile, ReadsStatisticsLeniently)
{
    struct Case
    {
        const char* what;
        std::string content;
        // A function instead of a value, so that a row can start from the default record and set
        // just the fields that differ.
        CalibrationStats (*expected)();
    };

    const Case cases[] = {
        { "keys in capitals and spaces around =", "CALIBCOMMITCOUNT = 4\nCalibRevisitCount=2\ncalibrevisitdeltasum= 1.5\n", [] {
             CalibrationStats s;
             s.commitCount = 4;
             s.revisitCount = 2;
             s.revisitDeltaSum = 1.5f;
             return s;
         } },
        { "negative counts and sums read as 0", "calibCommitCount=-3\ncalibRevisitCount=-1\ncalibFineTuneCount=-9\ncalibRevisitDeltaSum=-1.5\ncalibFineTuneAvgAbsDeltaSum=-0.25\n", [] { return CalibrationStats {}; } },
        // The framework's integer parsing wraps these: -2147483649 read as 2147483647.
        { "counts beyond the integer range stop at its ends", "calibCommitCount=-2147483649\ncalibRevisitCount=2147483648\ncalibFineTuneCount=+99999999999999999999999 visits\n", [] {
             // commitCount needs no line: -2147483649 stops at the lowest integer and then, being
             // negative, reads as 0. For the fine-tune count the plus sign is accepted and the
             // word after the digits ignored.
             CalibrationStats s;
             s.revisitCount = std::numeric_limits<int32_t>::max();
             s.fineTuneCount = std::numeric_limits<int32_t>::max();
             return s;
         } },
        { "counts read up to the first foreign character", "calibCommitCount= 12x\ncalibRevisitCount=2147483647\ncalibFineTuneCount=x5\n", [] {
             // x5 has no digit before its foreign character, so the fine-tune count reads as 0.
             CalibrationStats s;
             s.commitCount = 12;
             s.revisitCount = std::numeric_limits<int32_t>::max();
             return s;
         } },
        { "any non-zero band flag sets the band", "calibBands=1,0,2\n", [] {
             // The flag is tested against zero and not against 1: the third item, 2, sets band 2.
             CalibrationStats s;
             s.bandCalibrated[0] = s.bandCalibrated[2] = true;
             return s;
         } },
        { "metrics above the range", "curveQuality=150\ncalibrationConfidence=250\n", [] {
             CalibrationStats s;
             s.curveQuality = 100.0f;
             s.calibrationConfidence = 100.0f;
             return s;
         } },
        { "metrics below the range", "curveQuality=-1\ncalibrationConfidence=-5\n", [] {
             // The confidence is not set here, since the 0 it is clamped to already equals the
             // default record's.
             CalibrationStats s;
             s.curveQuality = 0.0f;
             return s;
         } },
        { "lists short and long, means taken as read", "calibMean=-1.5,2\ncalibM2=0.5\ncalibLastCommitted=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\n", [] {
             // Negative means are kept, unlike the negative sums above, as a mean gain may lie
             // below zero. Absent items are 0, and the 25th and 26th committed gains are dropped.
             CalibrationStats s;
             s.bandMean = gainsOf ({ -1.5f, 2.0f });
             s.bandM2 = gainsOf ({ 0.5f });

             for (size_t i = 0; i < s.lastCommittedGains.size(); ++i)
                 s.lastCommittedGains[i] = (float) (i + 1);

             return s;
         } },
        { "non-finite numbers read as the field's default", "curveQuality=nan\ncalibrationConfidence=inf\ncalibRevisitDeltaSum=inf\ncalibFineTuneAvgAbsDeltaSum=nan\ncalibMean=nan,1.5,-inf\ncalibM2=1e999,2\ncalibLastCommitted=inf,-2\n", [] {
             // A list value that is not finite becomes 0 but keeps its slot, so 1.5 stays at band
             // 1. The infinite confidence takes the field's default and is not clamped to 100.
             CalibrationStats s;
             s.bandMean = gainsOf ({ 0.0f, 1.5f });
             s.bandM2 = gainsOf ({ 0.0f, 2.0f });
             s.lastCommittedGains = gainsOf ({ 0.0f, -2.0f });
             return s;
         } },
        { "the later line wins", "calibCommitCount=2\ncalibCommitCount=5\ncalibBands=1,1,1\ncalibBands=0,1\n", [] {
             // The second calibBands replaces the first as a whole, so bands 0 and 2 are clear
             // again and not left over from 1,1,1.
             CalibrationStats s;
             s.commitCount = 5;
             s.bandCalibrated[1] = true;
             return s;
         } },
        { "a hand-written file with values only", "name=Hand\nmasterGain=0.5\ngains=1,2,3\n", [] { return CalibrationStats {}; } },
    };

    TemporaryFolder temp;
    const auto file = temp.getChild ("Stats.svcurve");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeBytes (file, c.content);
        expectSameStats (readCurveStats (file), c.expected());
    }
}

TEST (CurveFile, MissingFileReadsAsAbsentAndLeavesTheOutputsAlone)
{
    TemporaryFolder temp;
    const auto folder = temp.getChild ("Folder.svcurve");
    ASSERT_TRUE (folder.createDirectory());

    // Three ways of having no file to read: a name nothing has, a folder named like a curve, and
    // an empty path. Each must give false with the outputs untouched, so a caller can go on with
    // the values it had.
    for (const auto& file : { temp.getChild ("Missing.svcurve"), folder, juce::File() })
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        juce::String name = "kept";
        auto gains = gainsOf ({ 4.0f });
        float master = 0.3f;

        EXPECT_FALSE (readCurveValues (file, name, gains, master));
        EXPECT_EQ (name, "kept");
        EXPECT_EQ (gains, gainsOf ({ 4.0f }));
        EXPECT_EQ (master, 0.3f);
        // Reading statistics has no failure result; without a file the caller gets the default
        // record.
        expectSameStats (readCurveStats (file), {});
    }
}

TEST (CurveFile, CorruptFileIsReadWithoutBeingChanged)
{
    std::string garbage;

    // 7919 is odd, so any 256 steps in a row pass through every byte value once, starting 0, 239,
    // 222. The 4096 steps bring in zero bytes, line breaks and broken UTF-8 sixteen times over.
    for (int i = 0; i < 4096; ++i)
        garbage += (char) ((i * 7919) % 256);

    // A readable gains line after the noise, then the first half of a two-byte letter as the very
    // last byte.
    garbage += "\ngains=3,4\n\xc3";

    TemporaryFolder temp;
    const auto file = temp.getChild ("Broken.svcurve");
    writeBytes (file, garbage);

    juce::String name;
    BandGains gains {};
    float master = 0.0f;
    // True here means that the file could be read, not that its text made sense.
    EXPECT_TRUE (readCurveValues (file, name, gains, master));
    readCurveStats (file);

    // No exact values are asked for, just what a caller depends on: a master gain from 0 to 1 and
    // finite gains for the bands.
    EXPECT_GE (master, 0.0f);
    EXPECT_LE (master, 1.0f);

    for (auto g : gains)
        EXPECT_TRUE (std::isfinite (g));

    EXPECT_EQ (readBytes (file), garbage);
    EXPECT_EQ (temp.entryNames(), juce::StringArray ("Broken.svcurve"));
}

//==============================================================================
TEST (CurveFile, WriteToAFolderFailsAndLeavesTheFolderAlone)
{
    TemporaryFolder temp;
    // A plain delete removes an empty folder but not a full one, so the empty one shows whether
    // the writer clears its target out of the way before it knows that it can write.
    const auto emptyFolder = temp.getChild ("Empty.svcurve");
    const auto fullFolder = temp.getChild ("Full.svcurve");
    ASSERT_TRUE (emptyFolder.createDirectory());
    ASSERT_TRUE (fullFolder.createDirectory());
    writeBytes (fullFolder.getChildFile ("inside.txt"), "keep me");

    EXPECT_FALSE (writeCurveFile (emptyFolder, "x", {}, 0.75f, {}));
    EXPECT_FALSE (writeCurveFile (fullFolder, "x", {}, 0.75f, {}));
    EXPECT_FALSE (writeCurveFile (juce::File(), "x", {}, 0.75f, {}));

    EXPECT_TRUE (emptyFolder.isDirectory());
    EXPECT_EQ (readBytes (fullFolder.getChildFile ("inside.txt")), "keep me");
    EXPECT_EQ (temp.entryNames(), juce::StringArray ("Empty.svcurve", "Full.svcurve"));
}

TEST (CurveFile, WriteCreatesAMissingFolderAndReplacesAnOldFileWhole)
{
    TemporaryFolder temp;
    // Two folder levels are missing, so creating the direct parent alone would not be enough.
    const auto file = temp.getChild ("Curves/Deep/New.svcurve");

    ASSERT_TRUE (writeCurveFile (file, "New", gainsOf ({ 1.0f }), 0.75f, {}));
    ASSERT_TRUE (file.existsAsFile());

    // Far longer than a curve file, so a tail left from the old content would lift the size over
    // the 2000 bytes checked below.
    writeBytes (file, std::string (20000, '#'));
    ASSERT_TRUE (writeCurveFile (file, "New", gainsOf ({ 2.0f }), 0.5f, {}));

    const auto bytes = readBytes (file);
    // With position 0, rfind looks at the start and nowhere else, so 0u means that the file begins
    // with this header.
    EXPECT_EQ (bytes.rfind ("# Sonvel Curve v1\r\n", 0), 0u);
    EXPECT_LT (bytes.size(), 2000u);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (CurveFile, RoundTripPreservesEveryField)
{
    BandGains gains {};

    // Gains run from -6 to 5.5 in half steps. These and the statistics below are multiples of 1/64
    // or coarser, which need six decimals at most, so the text holds them exactly and they can be
    // compared exactly after reading.
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = -6.0f + 0.5f * (float) i;

    CalibrationStats stats;
    stats.calibrationConfidence = 73.25f;
    stats.commitCount = 7;
    stats.revisitCount = 4;
    stats.revisitDeltaSum = 2.125f;
    stats.fineTuneCount = 3;
    stats.fineTuneAvgAbsDeltaSum = 0.375f;

    // The lists get different patterns, so a mix-up of two keys between writer and reader would
    // show.
    for (size_t i = 0; i < gains.size(); ++i)
    {
        stats.bandCalibrated[i] = i % 3 == 0;
        stats.bandMean[i] = gains[i] - 0.25f;
        stats.bandM2[i] = 0.015625f * (float) i;
        stats.lastCommittedGains[i] = -gains[i];
    }

    TemporaryFolder temp;
    const auto file = temp.getChild ("Round Trip.autosave");
    // A two-byte letter and an = inside the name: the line must be split at its first = for this
    // to come back whole.
    const auto name = juce::String::fromUTF8 ("Round Trip \xc3\xbc = 2");
    ASSERT_TRUE (writeCurveFile (file, name, gains, 0.625f, stats));

    juce::String readName;
    BandGains readGains {};
    float readMaster = 0.0f;
    ASSERT_TRUE (readCurveValues (file, readName, readGains, readMaster));
    EXPECT_EQ (readName, name);
    EXPECT_EQ (readGains, gains);
    EXPECT_EQ (readMaster, 0.625f);

    auto expected = stats;
    // The file holds the score with two decimals, so the computed one is rounded the same way
    // first.
    expected.curveQuality = std::round (computeCurveQuality (gains) * 100.0f) / 100.0f;
    const auto read = readCurveStats (file);
    EXPECT_NEAR (read.curveQuality, expected.curveQuality, 1.0e-4f);
    // Takes over the score that passed the near check, so that the exact comparison judges the
    // remaining fields.
    expected.curveQuality = read.curveQuality;
    expectSameStats (read, expected);
}

TEST (CurveFile, LiveStatisticsGoOnlyWithTheOpenCurvesOwnFiles)
{
    TemporaryFolder temp;
    const OpenCurveFiles open { true, temp.getChild ("Mine.svcurve"), temp.getChild ("Mine.autosave") };
    // Differs from open in the flag alone. Its paths still match, so the last row shows that a
    // matching path is not enough.
    auto closed = open;
    closed.hasActiveCurve = false;

    CalibrationStats live;
    live.curveQuality = 12.0f;
    live.calibrationConfidence = 64.5f;
    live.commitCount = 6;
    live.bandCalibrated[5] = true;
    live.fineTuneAvgAbsDeltaSum = 0.5f;

    struct Case
    {
        const char* what;
        juce::File target;
        OpenCurveFiles openCurve;
        bool expectLive;
    };

    const Case cases[] = {
        { "the open curve's permanent file", open.activeCurveFile, open, true },
        { "the open curve's autosave file", open.autosaveFile, open, true },
        { "another curve's file", temp.getChild ("Other.svcurve"), open, false },
        { "the same file once no curve is open", open.activeCurveFile, closed, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        auto expected = c.expectLive ? live : CalibrationStats {};
        // The live score of 12 must not come through, even where the rest of the live record does.
        // The function is not given the gains and cannot score them, so 100 is expected until the
        // writer works out the real score.
        expected.curveQuality = 100.0f;
        expectSameStats (statisticsForCurveWrite (c.target, c.openCurve, live), expected);

        ASSERT_TRUE (writeCurveWithStats (c.target, "Mine", {}, 0.75f, c.openCurve, live));
        // The choice is checked twice: above on the record picked for the write, here on what the
        // file holds afterwards.
        const auto read = readCurveStats (c.target);
        EXPECT_EQ (read.commitCount, c.expectLive ? 6 : 0);
        EXPECT_EQ (read.calibrationConfidence, c.expectLive ? 64.5f : 0.0f);
        EXPECT_EQ (read.curveQuality, 100.0f) << "scored from the flat gains written";
    }
}

//==============================================================================
TEST (CurveFile, APerEarCurveAddsALineForEachEarAfterTheMeanAndReadsBack)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("Ears.svcurve");
    EarGains ears;
    ears.perEar = true;
    // The means come to (2 + 1) / 2 = 1.5, (-1 - 1) / 2 = -1 and (0 + 0.5) / 2 = 0.25, which is
    // what the gains line must hold.
    ears.left = gainsOf ({ 2.0f, -1.0f });
    ears.right = gainsOf ({ 1.0f, -1.0f, 0.5f });

    // Index 0 is the left ear and 1 the right. They get different fields, so evidence that lands
    // under the other ear's keys would be noticed.
    EarStatistics earStats;
    earStats[0].commitCount = 2;
    earStats[0].bandCalibrated[1] = true;
    earStats[0].bandMean[1] = -1.0f;
    earStats[0].calibrationConfidence = 40.0f;
    earStats[1].revisitCount = 3;
    earStats[1].revisitDeltaSum = 0.75f;
    earStats[1].lastCommittedGains = ears.right;
    ASSERT_TRUE (writeCurveEars (file, "Ears", ears, 0.5f, {}, earStats));

    // The gains line holds the mean, so a reader that knows no ears opens a sensible curve;
    // the ear lines come straight after it, every other line as for a linked curve.
    EXPECT_EQ (lineFor (file, "gains"), "gains=" + items ({ { 0, "1.500000" }, { 1, "-1.000000" }, { 2, "0.250000" } }, "0.000000"));
    EXPECT_EQ (lineFor (file, "leftGains"), "leftGains=" + items ({ { 0, "2.000000" }, { 1, "-1.000000" } }, "0.000000"));
    EXPECT_EQ (lineFor (file, "rightGains"), "rightGains=" + items ({ { 0, "1.000000" }, { 1, "-1.000000" }, { 2, "0.500000" } }, "0.000000"));
    const auto bytes = readBytes (file);
    EXPECT_LT (bytes.find ("\r\ngains="), bytes.find ("\r\nleftGains="));
    EXPECT_LT (bytes.find ("\r\nrightGains="), bytes.find ("\r\ncurveQuality="));

    // Each ear's evidence follows the curve's own record, under its own keys.
    EXPECT_EQ (lineFor (file, "leftCalibBands"), "leftCalibBands=" + items ({ { 1, "1" } }, "0"));
    EXPECT_EQ (lineFor (file, "rightCalibRevisitCount"), "rightCalibRevisitCount=3");
    EXPECT_LT (bytes.find ("\r\ncalibFineTuneAvgAbsDeltaSum="), bytes.find ("\r\nleftCurveQuality="));
    const auto readStats = readCurveEarStats (file);

    for (int ear : { 0, 1 })
    {
        // Each ear is scored from its own gains, to the file's two decimals.
        EXPECT_NEAR (readStats[(size_t) ear].curveQuality, computeCurveQuality (ears.channel (ear)), 0.005f);
        auto expected = earStats[(size_t) ear];
        // The record passed to the writer held no score of these gains, so the one read is taken
        // over once the check above has passed it.
        expected.curveQuality = readStats[(size_t) ear].curveQuality;
        expectSameStats (readStats[(size_t) ear], expected);
    }

    EXPECT_EQ (readCurveStats (file).commitCount, 0) << "the curve's own record is not an ear's";

    juce::String name;
    EarGains read;
    float master = 0.0f;
    ASSERT_TRUE (readCurveEars (file, name, read, master));
    EXPECT_EQ (read, ears);
    EXPECT_EQ (master, 0.5f);

    BandGains mean {};
    // This reader knows no ears and takes the gains line, which must agree with the mean computed
    // in memory.
    ASSERT_TRUE (readCurveValues (file, name, mean, master));
    EXPECT_EQ (mean, ears.mean());

    // A linked curve through the ear-aware writer is the linked file, byte for byte.
    const auto linkedFile = temp.getChild ("Linked.svcurve");
    const auto plainFile = temp.getChild ("Plain.svcurve");
    // Both writers get the same name, gains, master gain and default statistics, so an extra line
    // for a linked curve would break the equality.
    ASSERT_TRUE (writeCurveEars (linkedFile, "Same", EarGains::linked (ears.left), 0.5f, {}));
    ASSERT_TRUE (writeCurveFile (plainFile, "Same", ears.left, 0.5f, {}));
    EXPECT_EQ (readBytes (linkedFile), readBytes (plainFile));
    ASSERT_TRUE (readCurveEars (linkedFile, name, read, master));
    EXPECT_FALSE (read.perEar);
}

TEST (CurveFile, ADamagedEarLineLeavesTheCurveLinkedOnItsGainsLine)
{
    TemporaryFolder temp;
    // The value at band 3 tells which line was used: 1.5 comes from the gains line, 2.5 from an
    // ear line.
    const std::string gainsLine = "gains=" + items ({ { 3, "1.5" } }, "0") + "\r\n";
    const std::string good = items ({ { 3, "2.5" } }, "0");

    struct Case
    {
        const char* what;
        std::string earLines;
        bool perEar;
    };

    // The ear lines count together or not at all, and are read more strictly than gains: both need
    // 24 finite numbers, where a short gains list is filled up with 0. substr (2) cuts the leading
    // "0," off a list. Alone that leaves 23 items; with "nan," or "loud," put in front there are
    // 24 again, so the bad item is the sole fault. Equal ears stay per-ear, so the flag follows
    // from valid lines and not from a difference between them.
    const Case cases[] = {
        { "both ears", "leftGains=" + good + "\r\nrightGains=" + items ({ { 3, "0.5" } }, "0") + "\r\n", true },
        { "equal ears stay per-ear", "leftGains=" + good + "\r\nrightGains=" + good + "\r\n", true },
        { "left only", "leftGains=" + good + "\r\n", false },
        { "23 values", "leftGains=" + good + "\r\nrightGains=" + items ({}, "0").substr (2) + "\r\n", false },
        { "a word", "leftGains=" + good + "\r\nrightGains=loud," + items ({}, "0").substr (2) + "\r\n", false },
        { "nan", "leftGains=nan," + good.substr (2) + "\r\nrightGains=" + good + "\r\n", false },
        { "too large for a float", "leftGains=1e999," + good.substr (2) + "\r\nrightGains=" + good + "\r\n", false },
        { "empty", "leftGains=\r\nrightGains=\r\n", false },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.getChild ("Damaged.svcurve");
        writeBytes (file, "name=D\r\n" + gainsLine + c.earLines);

        juce::String name;
        EarGains read;
        float master = 0.0f;
        ASSERT_TRUE (readCurveEars (file, name, read, master)) << c.what;
        EXPECT_EQ (read.perEar, c.perEar) << c.what;

        if (c.perEar)
        {
            EXPECT_EQ (read.left[3], 2.5f) << c.what;
        }
        else
        {
            // Both ears fall back, even if one of the lines was good: 2.5 on the left with 1.5 on
            // the right would be a curve nobody set.
            EXPECT_EQ (read.left[3], 1.5f) << c.what;
            EXPECT_EQ (read.right[3], 1.5f) << c.what;
        }

        // Goes through every band because the nan and 1e999 rows put their bad value at band 0,
        // which the checks on band 3 do not see.
        for (int ear : { 0, 1 })
            for (auto v : read.channel (ear))
                EXPECT_TRUE (std::isfinite (v)) << c.what;
    }
}

// A curve says what it was matched with; a curve from before the balance says nothing, reads as
// raw levels and is written back exactly as it was.
TEST (CurveFile, CalibrationChoiceIsWrittenOnlyWhenRecorded)
{
    TemporaryFolder temp;
    const auto older = temp.getChild ("Older.svcurve");
    const auto newer = temp.getChild ("Newer.svcurve");
    const auto gains = gainsOf ({ 1.5f, -2.0f });

    ASSERT_TRUE (writeCurveEars (older, "Older", EarGains::linked (gains), 0.75f, {}));
    const auto olderBytes = readBytes (older);
    EXPECT_EQ (olderBytes.find ("bandLevels"), std::string::npos);

    // recorded is what tells a curve that says nothing from one that says raw, since balanced is
    // false for both. Handing this choice back to the writer must therefore add no line, or saving
    // an old curve would make it claim a choice it never had.
    const auto choice = readCalibrationChoice (older);
    EXPECT_FALSE (choice.recorded);
    EXPECT_FALSE (choice.balanced) << "an older curve plays the raw levels it was matched with";

    // Opened and saved again with what it read: the same bytes.
    ASSERT_TRUE (writeCurveEars (older, "Older", EarGains::linked (gains), 0.75f, {}, {}, choice));
    EXPECT_EQ (readBytes (older), olderBytes);

    // The file holds the constants' numbers, 0 for kDiffuseField and 2 for kLoud, so renumbering
    // them would change the meaning of saved curves.
    const auto matched = CalibrationChoice::forNewCurve (true, HeadphoneTarget::kDiffuseField, ListeningLevel::kLoud);
    ASSERT_TRUE (writeCurveEars (newer, "Newer", EarGains::linked (gains), 0.75f, {}, {}, matched));
    EXPECT_EQ (lineFor (newer, "bandLevels"), "bandLevels=balanced");
    EXPECT_EQ (lineFor (newer, "calibrationTarget"), "calibrationTarget=0");
    EXPECT_EQ (lineFor (newer, "listeningLevel"), "listeningLevel=2");
    EXPECT_EQ (readCalibrationChoice (newer), matched);
}

TEST (CurveFile, ReadsTheCalibrationChoiceLeniently)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("Edited.svcurve");
    // Capitals and spaces do not matter in key or value. Numbers outside their range are held at
    // its ends and do not void the choice: 7 becomes the last target and -3 becomes kQuiet.
    file.replaceWithText ("name=Edited\nBANDLEVELS= Balanced \ncalibrationTarget=7\nlisteningLevel=-3\n");
    const auto choice = readCalibrationChoice (file);
    EXPECT_TRUE (choice.recorded);
    EXPECT_TRUE (choice.balanced);
    EXPECT_EQ (choice.target, HeadphoneTarget::kNumTargets - 1);
    EXPECT_EQ (choice.level, ListeningLevel::kQuiet);

    file.replaceWithText ("name=Edited\nbandLevels=raw\n");
    EXPECT_TRUE (readCalibrationChoice (file).recorded);
    EXPECT_FALSE (readCalibrationChoice (file).balanced);
    EXPECT_FALSE (readCalibrationChoice (temp.getChild ("Missing.svcurve")).recorded);
}

TEST (CurveFile, AGuidedRecordAddsItsKeysAfterItsStatisticsAndReadsBack)
{
    CalibrationStats stats;
    stats.guided.repeats = GuidedRecord::Repeats::quick;
    stats.guided.seed = 123456;
    const int plan[] = { 5, 7, 6 };
    stats.guided.appendToPlan (plan, 3);
    // Band 0 gets two matches and band 3 one. A spread needs at least two, so band 3 is expected
    // to have a blank confidence in the file.
    stats.guided.addMatch (0, 1.5f);
    stats.guided.addMatch (0, 2.5f);
    stats.guided.addMatch (3, -0.25f);

    EarStatistics earStats;
    // Equal matches have no spread and give a confidence of 0.000000, which is a real result and
    // must stay distinct from the blank of a band with too few matches.
    earStats[1].guided.addMatch (23, 4.0f);
    earStats[1].guided.addMatch (23, 4.0f);

    TemporaryFolder temp;
    const auto file = temp.getChild ("Guided.svcurve");
    ASSERT_TRUE (writeCurveEars (file, "Guided", { true, {}, {} }, 0.75f, stats, earStats));

    const auto text = file.loadFileAsString();
    // In full: 1.5 and 2.5 lie 0.5 either side of their mean 2, so the squares add up to 0.5;
    // divided by 2 - 1 and rooted that is 0.7071. Over sqrt 2 it is 0.5, and 0.5 times 1.8373 is
    // 0.91865.
    const auto confidence0 = juce::String ("0.918650"); // sd 0.7071 over sqrt 2, by the t factor 1.8373
    // Commas part the bands, semicolons the matches within a band. Three commas lead from band 0
    // to band 3 and twenty more complete the 24 items. The string runs from the last plain
    // statistic to the first left-ear key, so it also shows that no guidedComparison line is
    // written for a session without chains.
    const auto curveLines = juce::String ("calibFineTuneAvgAbsDeltaSum=0.000000\r\n"
                                          "guidedRepeats=quick\r\n"
                                          "guidedSeed=123456\r\n"
                                          "guidedPlan=5,7,6\r\n"
                                          "guidedMatches=1.500000;2.500000,,,-0.250000"
                                          + juce::String::repeatedString (",", 20) + "\r\n"
                                                                                     "guidedConfidence="
                                          + confidence0 + juce::String::repeatedString (",", 23) + "\r\n"
                                                                                                   "leftCurveQuality=");
    EXPECT_TRUE (text.contains (curveLines)) << text;

    // An ear without a guided session writes no guided keys; the other ear writes its own.
    EXPECT_FALSE (text.contains ("leftGuided"));
    EXPECT_TRUE (text.contains ("rightGuidedMatches=" + juce::String::repeatedString (",", 23) + "4.000000;4.000000\r\n"));
    EXPECT_TRUE (text.contains ("rightGuidedConfidence=" + juce::String::repeatedString (",", 23) + "0.000000\r\n"));

    const auto read = readCurveStats (file);
    EXPECT_EQ (read.guided.repeats, GuidedRecord::Repeats::quick);
    EXPECT_EQ (read.guided.seed, 123456u);
    ASSERT_EQ (read.guided.planLength, 3);
    // Still the first planned band: the matches went to bands 0 and 3, which are not in the plan.
    EXPECT_EQ (read.guided.nextBand(), 5);
    EXPECT_EQ (read.guided.getNumMatches (0), 2);
    EXPECT_FLOAT_EQ (read.guided.mean (0), 2.0f);
    EXPECT_NEAR (read.guided.confidence (0), 0.918650f, 1.0e-6f);
    EXPECT_EQ (read.guided.getNumMatches (3), 1);
    // Negative stands for no confidence known, here because of the single match, so the sign has
    // to be looked at before the size.
    EXPECT_LT (read.guided.confidence (3), 0.0f);

    const auto ears = readCurveEarStats (file);
    EXPECT_TRUE (ears[0].guided.isEmpty());
    EXPECT_EQ (ears[1].guided.getNumMatches (23), 2);
    // The right ear's record has its own setting, left at the default; the curve's quick does not
    // carry over to it.
    EXPECT_EQ (ears[1].guided.repeats, GuidedRecord::Repeats::precise);
}

TEST (CurveFile, ReadsAGuidedRecordLeniently)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("Hand.svcurve");
    ASSERT_TRUE (file.replaceWithText ("name=Hand\r\n"
                                       "GUIDEDPLAN = 3, 24, -1, x, 7 ,\r\n"
                                       "guidedMatches=nan;1;inf;40,1;2;3;4;5;6;7;8;9;10, ;\r\n"
                                       "guidedRepeats=sometimes\r\n"
                                       "guidedSeed=-4\r\n"));
    const auto guided = readCurveStats (file).guided;

    // 3 and 7 remain. 24 and -1 lie outside the bands 0 to 23, and x and the empty item are
    // dropped because reading them as 0 would plan a real band.
    ASSERT_EQ (guided.planLength, 2);
    EXPECT_EQ (guided.plan[0], 3);
    EXPECT_EQ (guided.plan[1], 7);

    // Non-finite values are dropped, an out-of-range one is held at the band limit, and no band
    // keeps more matches than the record has room for.
    EXPECT_EQ (guided.getNumMatches (0), 2);
    // 1 stays and 40 is held at 12, so the mean is (1 + 12) / 2 = 6.5. Had nan and inf been read
    // as 0, as in a gains list, four matches would give 3.25.
    EXPECT_FLOAT_EQ (guided.mean (0), 6.5f);
    EXPECT_EQ (guided.getNumMatches (1), GuidedRecord::kMaxMatches);
    EXPECT_EQ (guided.getNumMatches (2), 0);
    EXPECT_EQ (guided.repeats, GuidedRecord::Repeats::precise);
    // A negative seed reads as 0 and does not wrap round to a large unsigned number.
    EXPECT_EQ (guided.seed, 0u);
}

// A session with chained bands keeps what each band was matched against, so a reopened curve
// shows the same confidence; a session without chains writes nothing more (see above).
TEST (CurveFile, AGuidedRecordWithChainedBandsKeepsItsComparisons)
{
    CalibrationStats stats;
    std::array<int, kNumBands> comparisons;
    // -1 means matched against the reference. Band 0 is chained to 3 and band 23 to 20, so the
    // first and last items of the line are both put to use.
    comparisons.fill (-1);
    comparisons[0] = 3;
    comparisons[23] = 20;

    // The bands compared with need matches too, as their uncertainty enters the confidence of the
    // chained ones. The shift by band * 0.1 gives the bands different means with the same spread.
    for (const auto band : { 0, 3, 20, 23 })
        for (const auto m : { 1.0f, 2.0f, 4.0f })
            stats.guided.addMatch (band, m + (float) band * 0.1f);

    stats.guided.setComparisons (comparisons);

    TemporaryFolder temp;
    const auto file = temp.getChild ("Chained.svcurve");
    ASSERT_TRUE (writeCurveFile (file, "Chained", {}, 0.75f, stats));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\nguidedComparison=3" + juce::String::repeatedString (",-1", 22) + ",20\r\n")) << text;

    const auto read = readCurveStats (file);
    EXPECT_EQ (read.guided.comparisonOf (0), 3);
    EXPECT_EQ (read.guided.comparisonOf (23), 20);
    EXPECT_EQ (read.guided.comparisonOf (12), -1);
    EXPECT_FLOAT_EQ (read.guided.confidence (0), stats.guided.confidence (0));
    // The chained value takes in band 3's uncertainty on top of band 0's own, so it must be the
    // larger; without the link there would be nothing to add.
    EXPECT_GT (read.guided.confidence (0), read.guided.ownConfidence (0));

    // Leniently: anything but a band number is the reference.
    ASSERT_TRUE (file.replaceWithText ("name=Hand\r\nguidedMatches=1;2\r\nGUIDEDCOMPARISON = 5, x, -2, 99\r\n"));
    const auto hand = readCurveStats (file).guided;
    EXPECT_EQ (hand.comparisonOf (0), 5);
    // x must not read as 0 here, since that would chain band 1 to band 0; -2 and 99 name no band
    // and end up as -1 in the same way.
    EXPECT_EQ (hand.comparisonOf (1), -1);
    EXPECT_EQ (hand.comparisonOf (2), -1);
    EXPECT_EQ (hand.comparisonOf (3), -1);
}
