/*
 * Reads configuration text line by line into an ApoConfig. The parse method splits the text, picks
 * a reader by the word before the first colon and hands it the rest of the line; a reader gives
 * back either a complete value or a failure, so a line is taken whole or counted as skipped with a
 * reason. Numbers are checked for form first and for range second. The channel selection is the
 * one thing in force from line to line, so lines must be handled in file order.
 */
#include "export/apo/ApoConfigParser.h"

#include "engine/NumberParsing.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
using Filter = ApoConfig::Filter;

constexpr double kDefaultQ = 0.7071067811865476;
constexpr double kDefaultNotchQ = 30.0;

bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

/** A plain decimal number: optional sign, digits with an optional fraction (or a bare
    fraction), optional exponent. No "nan", "inf", hex or locale decimal commas. */
bool isPlainNumber (const juce::String& token)
{
    auto p = token.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;

    while (isDigit (*p))
    {
        ++p;
        ++digits;
    }

    if (*p == '.')
    {
        ++p;

        while (isDigit (*p))
        {
            ++p;
            ++digits;
        }
    }

    // Tested after both digit runs, so "5." and ".5" pass while ".", "-" and an empty token do
    // not.
    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        // An exponent mark needs at least one digit: "1e" and "1e+" are refused rather than read
        // as 1.
        if (! isDigit (*p))
            return false;

        while (isDigit (*p))
            ++p;
    }

    // The whole token must be used up, which refuses "12abc" and "1.2.3".
    return *p == 0;
}

/** "1,000" or "12,345.5": one to three digits, then groups of a comma and three digits. */
bool isGroupedNumber (const juce::String& token)
{
    const auto integerPart = token.upToFirstOccurrenceOf (".", false, false);
    const auto groups = juce::StringArray::fromTokens (integerPart, ",", {});

    // A token without a comma makes a single group and is no grouped number; ",000" fails on its
    // empty first group.
    if (groups.size() < 2 || groups[0].isEmpty() || groups[0].length() > 3)
        return false;

    for (int i = 0; i < groups.size(); ++i)
    {
        // The exact length keeps a decimal comma from passing as a separator: "1,5" is refused,
        // while "1,500" is 1500.
        if (! groups[i].containsOnly ("0123456789") || (i > 0 && groups[i].length() != 3))
            return false;
    }

    // The point stays in the fraction, so "12,345." leaves a lone "." and fails the length test
    // below.
    const auto fraction = token.fromFirstOccurrenceOf (".", true, false);
    return fraction.isEmpty() || (fraction.length() > 1 && fraction.substring (1).containsOnly ("0123456789"));
}

// Both bounds are inclusive; a caller that needs an open bound tests for it itself. The finite
// check comes first because a NaN would pass both comparisons.
std::optional<double> finiteValue (const juce::String& token, double minimum, double maximum)
{
    // The framework's reader is locale-independent, unlike strtod.
    const double value = readDoubleValue (token);

    if (! std::isfinite (value) || value < minimum || value > maximum)
        return std::nullopt;

    return value;
}

std::optional<double> readNumber (const juce::String& token, double minimum, double maximum)
{
    return isPlainNumber (token) ? finiteValue (token, minimum, maximum) : std::nullopt;
}

/** A frequency, which may carry thousands separators; it must be above 0. */
std::optional<double> readFrequency (const juce::String& token, double maximum)
{
    juce::String plain = token;

    if (token.containsChar (','))
    {
        if (! isGroupedNumber (token))
            return std::nullopt;

        // Commas go only once the grouping is proven, so "1,5" can never turn into 15.
        plain = token.removeCharacters (",");
    }

    // readNumber lets its minimum of 0 through, hence the separate test for a value above 0.
    const auto value = readNumber (plain, 0.0, maximum);
    return value.has_value() && *value > 0.0 ? value : std::nullopt;
}

// Runs of spaces and tabs count as one separator, so an index into the result counts real words:
// "ON   PK" gives two.
juce::StringArray wordsOf (const juce::String& text)
{
    auto words = juce::StringArray::fromTokens (text, " \t", {});
    words.removeEmptyStrings();
    return words;
}

// Looks at one word only. "LS 6dB" therefore passes here as a low shelf, and readFilter refuses
// the line when it meets "6dB" where a key should stand.
std::optional<Filter::Type> filterType (const juce::String& word)
{
    const auto w = word.toLowerCase();

    if (w == "pk")
        return Filter::Type::peak;
    if (w == "ls" || w == "lsc")
        return Filter::Type::lowShelf;
    if (w == "hs" || w == "hsc")
        return Filter::Type::highShelf;
    if (w == "lp" || w == "lpq")
        return Filter::Type::lowPass;
    if (w == "hp" || w == "hpq")
        return Filter::Type::highPass;
    if (w == "no")
        return Filter::Type::notch;

    return std::nullopt;
}

// Types for which a Gain is required. For the others a Gain may stand in the line and must be in
// range, but its value is dropped.
bool hasGain (Filter::Type type) noexcept
{
    return type == Filter::Type::peak || type == Filter::Type::lowShelf || type == Filter::Type::highShelf;
}

// The first two results count as a line read, the last two as a line skipped, each with its own
// reason text.
enum class FilterLine
{
    enabled,
    disabled,
    unsupportedType,
    malformed
};

/** The part of a Filter line after its colon. */
FilterLine readFilter (const juce::String& body, Filter& filter)
{
    const auto words = wordsOf (body);

    // "OFF" settles the line by itself: the words after it are not checked, since a disabled
    // filter adds nothing to the response.
    if (words.size() >= 1 && words[0].equalsIgnoreCase ("off"))
        return FilterLine::disabled;

    if (words.size() < 2 || ! words[0].equalsIgnoreCase ("on"))
        return FilterLine::malformed;

    const auto type = filterType (words[1]);

    if (! type.has_value())
        return FilterLine::unsupportedType;

    // Written before the rest of the line is checked, so the filter is complete only when the
    // result is enabled.
    filter.type = *type;
    filter.q = *type == Filter::Type::notch ? kDefaultNotchQ : kDefaultQ;

    std::optional<double> frequency, gain, q;

    for (int i = 2; i < words.size(); ++i)
    {
        const auto key = words[i].toLowerCase();
        // A key that ends the line thus gets an empty value, which no number reader accepts, and
        // the line is malformed.
        const auto next = words[i + 1]; // empty past the end

        if (key == "fc")
        {
            frequency = readFrequency (next, ApoConfigParser::kMaxFilterFrequencyHz);

            // readFrequency includes its maximum, but this limit is exclusive: 23999 passes and
            // 24000 does not.
            if (! frequency.has_value() || *frequency >= ApoConfigParser::kMaxFilterFrequencyHz)
                return FilterLine::malformed;

            // Steps onto the value, then onto its unit if there is one; the loop's own step moves
            // on to the next key. For "Fc 105 Hz" that is three words in all.
            ++i;

            if (words[i + 1].equalsIgnoreCase ("hz"))
                ++i;
        }
        else if (key == "gain")
        {
            gain = readNumber (next, -ApoConfigParser::kMaxGainDb, ApoConfigParser::kMaxGainDb);

            if (! gain.has_value())
                return FilterLine::malformed;

            ++i;

            if (words[i + 1].equalsIgnoreCase ("db"))
                ++i;
        }
        else if (key == "q")
        {
            q = readNumber (next, ApoConfigParser::kMinQ, ApoConfigParser::kMaxQ);

            if (! q.has_value())
                return FilterLine::malformed;

            ++i;
        }
        else if (key == "bw" && next.equalsIgnoreCase ("oct"))
        {
            // The number is the third word of "BW Oct n". Zero is refused below because it would
            // make the ratio 1 and the divisor 0.
            const auto octaves = readNumber (words[i + 2], 0.0, ApoConfigParser::kMaxBandwidthOctaves);

            if (! octaves.has_value() || ! (*octaves > 0.0))
                return FilterLine::malformed;

            // The cookbook's relation between a bandwidth in octaves and Q.
            const double ratio = std::pow (2.0, *octaves);
            // One octave gives a ratio of 2 and a Q of 1.414. A very narrow band is held at the
            // limit: 0.01 octave works out at about 144 and becomes 100. Q and BW fill the same
            // variable, so the later one in a line wins.
            q = juce::jlimit (ApoConfigParser::kMinQ, ApoConfigParser::kMaxQ, std::sqrt (ratio) / (ratio - 1.0));
            i += 2;
        }
        else
        {
            // One unknown word refuses the whole line, as it might change what the other values
            // mean.
            return FilterLine::malformed;
        }
    }

    // A missing Q is no failure, since the type's default is already in place.
    if (! frequency.has_value() || (hasGain (*type) && ! gain.has_value()))
        return FilterLine::malformed;

    filter.frequencyHz = *frequency;
    filter.gainDb = hasGain (*type) ? *gain : 0.0;

    if (q.has_value())
        filter.q = *q;

    return FilterLine::enabled;
}

/** The part of a GraphicEQ line after its colon: "f g; f g; ...", sorted by frequency. */
std::optional<std::vector<ApoConfig::GraphicPoint>> readGraphicEq (const juce::String& body)
{
    std::vector<ApoConfig::GraphicPoint> points;

    for (const auto& part : juce::StringArray::fromTokens (body, ";", {}))
    {
        const auto words = wordsOf (part);

        if (words.isEmpty())
            continue; // a trailing or doubled ";"

        // One bad point refuses the whole list: leaving it out would bend the curve between its
        // neighbours without notice.
        if (words.size() != 2)
            return std::nullopt;

        const auto frequency = readFrequency (words[0], ApoConfigParser::kMaxGraphicFrequencyHz);
        const auto gain = readNumber (words[1], -ApoConfigParser::kMaxGainDb, ApoConfigParser::kMaxGainDb);

        if (! frequency.has_value() || ! gain.has_value())
            return std::nullopt;

        points.push_back ({ *frequency, *gain });
    }

    if (points.empty())
        return std::nullopt;

    // Stable, so points at one frequency keep their file order and a step keeps its direction.
    // graphicResponseDb relies on the sorting.
    std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.frequencyHz < b.frequencyHz; });
    return points;
}

/** The part of a Channel line after its colon: the ears among the channels it names ("L",
    "R", "all", the other speaker names, or 1-based indices, "1" and "2" being left and right),
    or nothing when a word in it is not a channel. */
std::optional<ApoConfig::Ears> readChannels (const juce::String& body)
{
    // Real channels that are no ear. Knowing them lets "Channel: C" count as read, while an
    // unknown name makes its line a skipped one.
    static const juce::StringArray otherChannels { "c", "sub", "rl", "rr", "rc", "sl", "sr" };

    const auto words = wordsOf (body);

    if (words.isEmpty())
        return std::nullopt;

    // The words add up: "L R" ends as bothEars, "L C" as leftEar, and "C SUB" stays at noEar.
    int ears = ApoConfig::noEar;

    for (const auto& word : words)
    {
        const auto w = word.toLowerCase();

        if (w == "all")
        {
            ears |= ApoConfig::bothEars;
        }
        else if (w == "l")
        {
            ears |= ApoConfig::leftEar;
        }
        else if (w == "r")
        {
            ears |= ApoConfig::rightEar;
        }
        else if (w.containsOnly ("0123456789"))
        {
            // Compared as text, so an index of any length is read without overflowing.
            const auto index = w.trimCharactersAtStart ("0");

            if (index.isEmpty())
                return std::nullopt; // channel 0 does not exist

            // Indices from 3 up are accepted too, but add no ear.
            if (index == "1")
                ears |= ApoConfig::leftEar;
            else if (index == "2")
                ears |= ApoConfig::rightEar;
        }
        else if (! otherChannels.contains (w))
        {
            return std::nullopt;
        }
    }

    // noEar here is a valid answer, unlike the empty result, which means the line could not be
    // read.
    return static_cast<ApoConfig::Ears> (ears);
}

/** "filter", "filter 1" or "filter1" before the colon. */
bool isFilterCommand (const juce::String& command)
{
    const auto compact = command.removeCharacters (" \t").toLowerCase();
    // A bare "filter" leaves an empty rest, which passes the digit test; "filters" leaves an "s"
    // and fails.
    return compact.startsWith ("filter") && compact.substring (6).containsOnly ("0123456789");
}
} // namespace

ApoConfig ApoConfigParser::parse (const juce::String& text)
{
    ApoConfig config;

    // The pair must be replaced first: otherwise each CR LF would become two line ends and the
    // reported line numbers would be wrong.
    auto normalised = text.replace ("\r\n", "\n").replace ("\r", "\n");

    // Left in place, the mark would become part of the first command and make it unknown.
    if (normalised[0] == 0xfeff)
        normalised = normalised.substring (1);

    // Until the first Channel line, everything applies to every channel.
    auto selected = ApoConfig::bothEars;

    // Empty lines stay in the list, so lineIndex + 1 is the line's number in the text.
    const auto lines = juce::StringArray::fromTokens (normalised, "\n", {});

    for (int lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        const auto line = lines[lineIndex].trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        const auto colon = line.indexOfChar (':');
        const auto command = colon >= 0 ? line.substring (0, colon).trim() : juce::String();
        const auto body = line.substring (colon + 1);
        bool read = false;
        juce::String reason;

        if (colon < 0)
        {
            reason = "not a command (no colon)";
        }
        else if (isFilterCommand (command))
        {
            Filter filter;
            const auto result = readFilter (body, filter);

            // Naming the second word needs no length check: this result is given only after two
            // words were found.
            if (result == FilterLine::unsupportedType)
                reason = "the filter type \"" + wordsOf (body)[1] + "\" is not read (PK, LS, LSC, HS, HSC, LP, LPQ, HP, HPQ and NO are)";
            else if (result == FilterLine::malformed)
                reason = "a value is missing, not understood or out of range";
            else
            {
                read = true;

                // A disabled filter counts here as well, just as it counts in filterLines when an
                // ear is selected.
                if (selected == ApoConfig::noEar)
                {
                    ++config.otherChannelLines;
                }
                else
                {
                    ++config.filterLines;

                    if (result == FilterLine::enabled)
                    {
                        filter.ears = selected;
                        config.filters.push_back (filter);
                    }
                }
            }
        }
        else if (command.equalsIgnoreCase ("graphiceq"))
        {
            // Set before the attempt and used only if the line stays unread; the Channel and
            // Preamp branches do the same.
            reason = "its points are missing, not understood or out of range";

            if (auto points = readGraphicEq (body))
            {
                read = true;

                if (selected == ApoConfig::noEar)
                    ++config.otherChannelLines;
                else
                    config.graphicEqs.push_back ({ std::move (*points), selected });
            }
        }
        else if (command.equalsIgnoreCase ("channel"))
        {
            const auto ears = readChannels (body);
            read = ears.has_value();
            reason = "it names no channel read here; the lines after it apply to neither ear";

            // A selection that cannot be read might name either ear or neither; what follows
            // it is for channels unknown, so it is applied to no ear rather than guessed at.
            selected = ears.value_or (ApoConfig::noEar);
        }
        else if (command.equalsIgnoreCase ("preamp"))
        {
            reason = "the preamp value is not understood or out of range";
            const auto words = wordsOf (body);

            // The unit must be a word of its own: "-6.3 dB" is read, "-6.3dB" is not.
            if ((words.size() == 1 || (words.size() == 2 && words[1].equalsIgnoreCase ("db"))))
            {
                if (const auto preamp = readNumber (words[0], -kMaxGainDb, kMaxGainDb))
                {
                    // A later valid Preamp replaces an earlier one; an invalid one leaves it
                    // alone.
                    config.preampDb = *preamp;
                    read = true;
                }
            }
        }
        else
        {
            reason = "the command \"" + command + "\" is not read";
        }

        if (! read)
        {
            ++config.skippedLines;

            // Only the kept lines are capped; the count above goes on.
            if ((int) config.skipped.size() < ApoConfig::kMaxSkippedLinesKept)
                config.skipped.push_back ({ lineIndex + 1, line.toStdString(), reason.toStdString() });
        }
    }

    return config;
}
