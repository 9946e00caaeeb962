#include "storage/CurveFile.h"

#include "curve/CurveMetrics.h"
#include "curve/NumberFormatting.h"
#include "engine/NumberParsing.h"
#include "engine/ParameterIds.h"
#include "storage/AtomicFileReplace.h"
#include "storage/CurveFileName.h"
#include "storage/TextFileStart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
//==============================================================================
// Writing

juce::String formatFixed (float value, int decimals)
{
    return formatFixedPoint ((double) value, decimals);
}

juce::String formatCount (int32_t count)
{
    return juce::String (std::max (count, (int32_t) 0));
}

juce::String formatPositiveSum (float sum)
{
    return formatFixed (sum > 0.0f ? sum : 0.0f, 6);
}

template <typename Values>
juce::String formatGainList (const Values& values)
{
    juce::StringArray items;

    for (auto v : values)
        items.add (formatFixed (v, 6));

    return items.joinIntoString (",");
}

juce::String formatFlagList (const std::array<bool, kNumBands>& flags)
{
    juce::StringArray items;

    for (auto flag : flags)
        items.add (flag ? "1" : "0");

    return items.joinIntoString (",");
}

/** A line break in the name, whichever convention, would start a new key line and let the
    rest of the name be read as a key (a name ending in "\rgains=..." would replace the gains),
    so each one becomes a space. */
juce::String singleLineName (const juce::String& name)
{
    return name.replace ("\r\n", " ")
        .replaceCharacter ('\r', ' ')
        .replaceCharacter ('\n', ' ')
        .trim();
}

/** The guided record: Quick or Precise, the random key, what is left to match, each band's matches
    (";" between the matches of one band, "," between bands) and, for the reader's eye and other
    tools, each band's confidence (empty for a band with fewer than two matches; the reader
    works it out from the matches). */
template <typename Key>
juce::String guidedLines (const Key& key, const GuidedRecord& guided)
{
    juce::StringArray plan, matches, confidence;

    for (int i = 0; i < guided.planLength; ++i)
        plan.add (juce::String ((int) guided.plan[(size_t) i]));

    for (int band = 0; band < kNumBands; ++band)
    {
        juce::StringArray values;

        for (int m = 0; m < guided.getNumMatches (band); ++m)
            values.add (formatFixed (guided.matches[(size_t) band][(size_t) m], 6));

        matches.add (values.joinIntoString (";"));
        const auto c = guided.confidence (band);
        confidence.add (c >= 0.0f ? formatFixed (c, 6) : juce::String());
    }

    juce::String text;
    text << key ("guidedRepeats") << "=" << (guided.repeats == GuidedRecord::Repeats::quick ? "quick" : "precise") << "\n"
         << key ("guidedSeed") << "=" << juce::String ((juce::uint64) guided.seed) << "\n"
         << key ("guidedPlan") << "=" << plan.joinIntoString (",") << "\n"
         << key ("guidedMatches") << "=" << matches.joinIntoString (",") << "\n"
         << key ("guidedConfidence") << "=" << confidence.joinIntoString (",") << "\n";

    // Only a session with chained bands says what each band was matched against, so every
    // other record keeps the bytes it had.
    if (guided.hasChainedBands())
    {
        juce::StringArray comparisons;

        for (int band = 0; band < kNumBands; ++band)
            comparisons.add (juce::String (guided.comparisonOf (band)));

        text << key ("guidedComparison") << "=" << comparisons.joinIntoString (",") << "\n";
    }

    return text;
}

/** One statistics record's lines, each key led by `prefix` (none for the curve's own record,
    "left" and "right" for each ear's, whose keys then start with a capital). */
juce::String statsLines (const juce::String& prefix, const CalibrationStats& stats, const BandGains& gains)
{
    const auto key = [&prefix] (const char* name) {
        const juce::String k (name);
        return prefix.isEmpty() ? k : prefix + k.substring (0, 1).toUpperCase() + k.substring (1);
    };

    juce::String text;
    text << key ("curveQuality") << "=" << formatFixed (computeCurveQuality (gains), 2) << "\n"
         << key ("calibrationConfidence") << "=" << formatFixed (juce::jlimit (0.0f, 100.0f, stats.calibrationConfidence), 2) << "\n"
         << key ("calibCommitCount") << "=" << formatCount (stats.commitCount) << "\n"
         << key ("calibBands") << "=" << formatFlagList (stats.bandCalibrated) << "\n"
         << key ("calibMean") << "=" << formatGainList (stats.bandMean) << "\n"
         << key ("calibM2") << "=" << formatGainList (stats.bandM2) << "\n"
         << key ("calibLastCommitted") << "=" << formatGainList (stats.lastCommittedGains) << "\n"
         << key ("calibRevisitCount") << "=" << formatCount (stats.revisitCount) << "\n"
         << key ("calibRevisitDeltaSum") << "=" << formatPositiveSum (stats.revisitDeltaSum) << "\n"
         << key ("calibFineTuneCount") << "=" << formatCount (stats.fineTuneCount) << "\n"
         << key ("calibFineTuneAvgAbsDeltaSum") << "=" << formatPositiveSum (stats.fineTuneAvgAbsDeltaSum) << "\n";

    // A curve never calibrated in a guided session writes nothing more, so its file keeps the
    // bytes it had before guided sessions existed.
    if (! stats.guided.isEmpty())
        text << guidedLines (key, stats.guided);

    return text;
}

juce::String curveFileText (const juce::String& name,
                            const EarGains& ears,
                            float masterGain,
                            const CalibrationStats& stats,
                            const EarStatistics& earStats,
                            const CalibrationChoice& choice)
{
    const auto gains = ears.mean();
    juce::String text;
    text << "# Sonvel Curve v1\n"
         << "name=" << singleLineName (name) << "\n"
         << "masterGain=" << formatFixed (masterGain, 6) << "\n"
         << "gains=" << formatGainList (gains) << "\n";

    // A reader that does not know these keys skips them and opens the mean of the ears.
    if (ears.perEar)
        text << "leftGains=" << formatGainList (ears.left) << "\n"
             << "rightGains=" << formatGainList (ears.right) << "\n";

    // Only a curve matched with a recorded choice says so; older curves keep their bytes.
    if (choice.recorded)
        text << "bandLevels=" << (choice.balanced ? "balanced" : "raw") << "\n"
             << "calibrationTarget=" << HeadphoneTarget::clampTarget (choice.target) << "\n"
             << "listeningLevel=" << ListeningLevel::clampLevel (choice.level) << "\n";

    text << statsLines ({}, stats, gains);

    // Each ear's own evidence, after the curve's.
    if (ears.perEar)
        text << statsLines ("left", earStats[0], ears.left) << statsLines ("right", earStats[1], ears.right);

    return text;
}

//==============================================================================
// Reading

struct CurveLine
{
    juce::String key; // lower case
    juce::String value;
};

/** The key=value lines of a text in text order, comments and lines without "=" left out. */
std::vector<CurveLine> scanCurveText (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    std::vector<CurveLine> result;

    for (const auto& raw : lines)
    {
        const auto line = raw.trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        const auto equals = line.indexOfChar ('=');

        if (equals < 0)
            continue;

        result.push_back ({ line.substring (0, equals).trim().toLowerCase(),
                            line.substring (equals + 1).trim() });
    }

    return result;
}

/** The lines of a curve file, or nothing when it cannot be read at all: a named pipe, a
    device, a folder, a file far larger than any curve, or one the system refuses. */
std::optional<std::vector<CurveLine>> scanCurveLines (const juce::File& file)
{
    const auto read = readTextFile (file, kTextFileReadLimit);

    if (! read.ok())
        return std::nullopt;

    return scanCurveText (read.text);
}

bool isCurveValueKey (const juce::String& key)
{
    return key == "name" || key == "mastergain" || key == "gains" || key == "leftgains" || key == "rightgains";
}

/** A non-finite number ("nan", "inf", or one too large for a float) must never reach the
    editor or the audio, so it reads as the field's default. */
float readNumber (const juce::String& text, float fallback)
{
    const auto value = (float) readDoubleValue (text);
    return std::isfinite (value) ? value : fallback;
}

/** Up to 24 comma-separated items; the list of a later line replaces an earlier one, and
    bands it does not reach keep their defaults. */
template <typename Value, typename Convert>
std::array<Value, kNumBands> readList (const juce::String& text, Convert convert)
{
    juce::StringArray items;
    items.addTokens (text, ",", "");

    std::array<Value, kNumBands> values {};

    for (int i = 0; i < std::min (items.size(), kNumBands); ++i)
        values[(size_t) i] = convert (items[i]);

    return values;
}

BandGains readNumberList (const juce::String& text)
{
    return readList<float> (text, [] (const juce::String& item) { return readNumber (item, 0.0f); });
}

std::array<bool, kNumBands> readFlagList (const juce::String& text)
{
    return readList<bool> (text, [] (const juce::String& item) { return item.getIntValue() != 0; });
}

/** A count of the statistics record. The framework's integer parsing wraps at the edge of
    the range ("-2147483649" reads as 2147483647), so the digits are read here: a negative
    count is 0 and one beyond the range is the largest count, which the statistics' own
    increments already stop at. Reading stops at the first character that is not a digit. */
int32_t readCount (const juce::String& text)
{
    auto p = text.trim().getCharPointer();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto largest = (juce::int64) std::numeric_limits<int32_t>::max();
    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (value * 10 + (*p - '0'), largest + 1);

    if (negative)
        return 0;

    return (int32_t) std::min (value, largest);
}

/** An ear's line: exactly 24 finite numbers, or nothing, so that a damaged line leaves the
    curve linked rather than half of it flat. */
std::optional<BandGains> readEarList (const juce::String& text)
{
    juce::StringArray items;
    items.addTokens (text, ",", "");

    if (items.size() != kNumBands)
        return std::nullopt;

    BandGains values {};

    for (int i = 0; i < kNumBands; ++i)
    {
        const auto item = items[i].trim();
        const auto value = (float) readDoubleValue (item);

        if (item.isEmpty() || ! item.containsOnly ("0123456789+-.eE") || ! std::isfinite (value))
            return std::nullopt;

        values[(size_t) i] = value;
    }

    return values;
}

float positiveOrZero (float value)
{
    return value > 0.0f ? value : 0.0f;
}
} // namespace

//==============================================================================
bool writeCurveFile (const juce::File& file,
                     const juce::String& name,
                     const BandGains& gains,
                     float masterGain,
                     const CalibrationStats& stats)
{
    return writeCurveEars (file, name, EarGains::linked (gains), masterGain, stats);
}

bool writeCurveEars (const juce::File& file,
                     const juce::String& name,
                     const EarGains& ears,
                     float masterGain,
                     const CalibrationStats& stats,
                     const EarStatistics& earStats,
                     const CalibrationChoice& choice)
{
    if (file == juce::File())
        return false;

    // Not checked here: a missing folder makes the write itself fail, which is reported.
    file.getParentDirectory().createDirectory();

    return replaceFileWithText (file, curveFileText (name, ears, masterGain, stats, earStats, choice));
}

bool readCurveValues (const juce::File& file, juce::String& name, BandGains& gains, float& masterGain)
{
    EarGains ears;

    if (! readCurveEars (file, name, ears, masterGain))
        return false;

    gains = ears.mean();
    return true;
}

bool readCurveEars (const juce::File& file, juce::String& name, EarGains& ears, float& masterGain)
{
    const auto lines = scanCurveLines (file);

    if (! lines.has_value())
        return false;

    juce::String readName;
    BandGains readGains {};
    std::optional<BandGains> left, right;
    float readMasterGain = ParameterIds::kMasterGainDefault;

    for (const auto& line : *lines)
    {
        if (line.key == "name")
            readName = line.value;
        else if (line.key == "mastergain")
            readMasterGain = readNumber (line.value, ParameterIds::kMasterGainDefault);
        else if (line.key == "gains")
            readGains = readNumberList (line.value);
        else if (line.key == "leftgains")
            left = readEarList (line.value);
        else if (line.key == "rightgains")
            right = readEarList (line.value);
    }

    // A name is drawn and becomes a file name; no file name is longer than this.
    name = (readName.isNotEmpty() ? readName : file.getFileNameWithoutExtension()).substring (0, kMaxCurveNameLength);
    if (left.has_value() && right.has_value())
        ears = { true, *left, *right };
    else
        ears = EarGains::linked (readGains);
    masterGain = juce::jlimit (0.0f, 1.0f, readMasterGain);
    return true;
}

namespace
{
/** Band numbers 0..23; anything else in the list is left out. */
void readGuidedPlan (const juce::String& text, GuidedRecord& guided)
{
    juce::StringArray items;
    items.addTokens (text, ",", "");
    guided.planLength = 0;

    for (const auto& item : items)
    {
        const auto trimmed = item.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
            continue;

        const int band = (int) readCount (trimmed);

        if (band < kNumBands)
            guided.appendToPlan (&band, 1);
    }
}

/** Up to 24 bands of up to kMaxMatches finite values each. */
void readGuidedMatches (const juce::String& text, GuidedRecord& guided)
{
    juce::StringArray bandItems;
    bandItems.addTokens (text, ",", "");
    guided.matchCount.fill (0);

    for (int band = 0; band < std::min (bandItems.size(), kNumBands); ++band)
    {
        juce::StringArray values;
        values.addTokens (bandItems[band], ";", "");

        for (const auto& value : values)
        {
            const auto trimmed = value.trim();
            const auto number = (float) readDoubleValue (trimmed);

            if (trimmed.isNotEmpty() && std::isfinite (number) && guided.getNumMatches (band) < GuidedRecord::kMaxMatches)
                guided.addMatch (band, std::clamp (number, -ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb));
        }
    }
}

/** What each band was matched against: a band number, or anything else for the reference. */
void readGuidedComparisons (const juce::String& text, GuidedRecord& guided)
{
    juce::StringArray items;
    items.addTokens (text, ",", "");
    std::array<int, kNumBands> comparisons;
    comparisons.fill (-1);

    for (int band = 0; band < std::min (items.size(), kNumBands); ++band)
    {
        const auto trimmed = items[band].trim();

        if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789"))
            comparisons[(size_t) band] = std::min<int> (readCount (trimmed), kNumBands);
    }

    guided.setComparisons (comparisons);
}

/** The record whose keys start with `prefix` (lower case; empty for the curve's own). */
CalibrationStats readStatsRecord (const std::vector<CurveLine>& lines, const juce::String& prefix)
{
    CalibrationStats stats;
    const CalibrationStats defaults;

    for (const auto& line : lines)
    {
        if (! line.key.startsWith (prefix))
            continue;

        const auto key = line.key.substring (prefix.length());
        const auto& value = line.value;

        if (key == "curvequality")
            stats.curveQuality = readNumber (value, defaults.curveQuality);
        else if (key == "calibrationconfidence")
            stats.calibrationConfidence = readNumber (value, defaults.calibrationConfidence);
        else if (key == "calibcommitcount")
            stats.commitCount = readCount (value);
        else if (key == "calibrevisitcount")
            stats.revisitCount = readCount (value);
        else if (key == "calibfinetunecount")
            stats.fineTuneCount = readCount (value);
        else if (key == "calibrevisitdeltasum")
            stats.revisitDeltaSum = readNumber (value, defaults.revisitDeltaSum);
        else if (key == "calibfinetuneavgabsdeltasum")
            stats.fineTuneAvgAbsDeltaSum = readNumber (value, defaults.fineTuneAvgAbsDeltaSum);
        else if (key == "calibbands")
            stats.bandCalibrated = readFlagList (value);
        else if (key == "calibmean")
            stats.bandMean = readNumberList (value);
        else if (key == "calibm2")
            stats.bandM2 = readNumberList (value);
        else if (key == "caliblastcommitted")
            stats.lastCommittedGains = readNumberList (value);
        else if (key == "guidedrepeats")
            stats.guided.repeats = value.equalsIgnoreCase ("quick") ? GuidedRecord::Repeats::quick : GuidedRecord::Repeats::precise;
        else if (key == "guidedseed")
            stats.guided.seed = (uint32_t) readCount (value);
        else if (key == "guidedplan")
            readGuidedPlan (value, stats.guided);
        else if (key == "guidedmatches")
            readGuidedMatches (value, stats.guided);
        else if (key == "guidedcomparison")
            readGuidedComparisons (value, stats.guided);
    }

    stats.curveQuality = juce::jlimit (0.0f, 100.0f, stats.curveQuality);
    stats.calibrationConfidence = juce::jlimit (0.0f, 100.0f, stats.calibrationConfidence);
    stats.commitCount = std::max (stats.commitCount, (int32_t) 0);
    stats.revisitCount = std::max (stats.revisitCount, (int32_t) 0);
    stats.fineTuneCount = std::max (stats.fineTuneCount, (int32_t) 0);
    stats.revisitDeltaSum = positiveOrZero (stats.revisitDeltaSum);
    stats.fineTuneAvgAbsDeltaSum = positiveOrZero (stats.fineTuneAvgAbsDeltaSum);
    return stats;
}
} // namespace

CalibrationStats readCurveStats (const juce::File& file)
{
    const auto lines = scanCurveLines (file);

    if (! lines.has_value())
        return {};

    return readStatsRecord (*lines, {});
}

CalibrationChoice readCalibrationChoice (const juce::File& file)
{
    CalibrationChoice choice;
    const auto lines = scanCurveLines (file);

    if (! lines.has_value())
        return choice;

    for (const auto& line : *lines)
    {
        const auto value = line.value.trim();

        if (line.key == "bandlevels")
        {
            choice.recorded = true;
            choice.balanced = value.equalsIgnoreCase ("balanced");
        }
        else if (line.key == "calibrationtarget")
        {
            choice.target = HeadphoneTarget::clampTarget (value.getIntValue());
        }
        else if (line.key == "listeninglevel")
        {
            choice.level = ListeningLevel::clampLevel (value.getIntValue());
        }
    }

    if (! choice.recorded)
        return {};

    return choice;
}

EarStatistics readCurveEarStats (const juce::File& file)
{
    const auto lines = scanCurveLines (file);

    if (! lines.has_value())
        return {};

    return { readStatsRecord (*lines, "left"), readStatsRecord (*lines, "right") };
}

CurveFileCheck checkCurveFile (const juce::File& file)
{
    CurveFileCheck check;
    const auto read = readTextFile (file, kTextFileReadLimit);
    check.problem = read.read.problem;

    if (! read.ok())
    {
        check.reason = describeFileReadProblem (read.read, (size_t) kTextFileReadLimit);
        return check;
    }

    const auto lines = scanCurveText (read.text);
    check.holdsCurve = std::any_of (lines.begin(), lines.end(), [] (const CurveLine& line) { return isCurveValueKey (line.key); });

    if (! check.holdsCurve)
        check.reason = read.text.trim().isEmpty() ? "it is empty" : "it holds no curve values";

    return check;
}

CalibrationStats statisticsForCurveWrite (const juce::File& target,
                                          const OpenCurveFiles& openCurve,
                                          const CalibrationStats& liveStats)
{
    CalibrationStats record;

    if (openCurve.hasActiveCurve
        && (target == openCurve.activeCurveFile || target == openCurve.autosaveFile))
        record.applyRecord (liveStats);

    return record;
}

bool writeCurveWithStats (const juce::File& file,
                          const juce::String& name,
                          const EarGains& gains,
                          float masterGain,
                          const OpenCurveFiles& openCurve,
                          const CalibrationStats& liveStats,
                          const EarStatistics& liveEarStats,
                          const CalibrationChoice& choice)
{
    const EarStatistics earStats { statisticsForCurveWrite (file, openCurve, liveEarStats[0]),
                                   statisticsForCurveWrite (file, openCurve, liveEarStats[1]) };
    return writeCurveEars (file, name, gains, masterGain, statisticsForCurveWrite (file, openCurve, liveStats), earStats, choice);
}
