/*
 * Turns numeric state such as gains, scores, band counts and noise levels into the wording and
 * colours the editor shows, and reads a typed master gain back into a setting. Everything here is
 * a free function that works from its arguments alone, so no order of calls matters. Decibel texts
 * go through one rounding helper, which keeps digits, sign and colour in agreement. The longer
 * texts are assembled from the shorter formatters, and long file names and folders are cut in the
 * middle before they enter a message.
 */
#include "editor/look/DisplayTexts.h"

#include "curve/NumberFormatting.h"
#include "editor/look/Palette.h"
#include "engine/BandLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The value as the window shows it, to 0.1 dB. A value that rounds to zero from below is a
    plain zero: formatting keeps a negative zero's sign ("-0.0"). */
float shownTenths (float db)
{
    // For -0.04 the product is -0.4, which rounds to -0.0; that compares equal to zero, so the
    // next line returns a positive 0.
    const auto rounded = std::round (db * 10.0f) / 10.0f;
    return rounded == 0.0f ? 0.0f : rounded;
}
} // namespace

juce::String formatDecibels (float db)
{
    return formatFixedPoint ((double) shownTenths (db), 1);
}

juce::String formatGainText (float gainDb)
{
    // The plus is chosen from the rounded value, so -0.04 reads "+0.0 dB" and never "+-0.0 dB". A
    // minus comes from the formatted number itself.
    return (shownTenths (gainDb) >= 0.0f ? "+" : "") + formatDecibels (gainDb) + " dB";
}

juce::Colour gainTextColour (float gainDb)
{
    // Tests the rounded value, as the sign does: a gain shown as "+0.0 dB" is green even when it
    // is slightly below zero.
    return shownTenths (gainDb) >= 0.0f ? Palette::accentGreen : Palette::text;
}

namespace
{
juce::String wholePercent (float score)
{
    // Scores are already on a percent scale; halves round away from zero, so 84.5 gives "85%".
    return juce::String (std::lround (score)) + "%";
}
} // namespace

juce::String correctionLimitNotice (float limitDb, const std::vector<std::pair<int, float>>& pulledIn)
{
    constexpr size_t kNamed = 4;
    juce::StringArray named;

    // Band indices count from zero, while the text counts from one: index 0 is "band 1".
    for (size_t i = 0; i < pulledIn.size() && i < kNamed; ++i)
        named.add ("band " + juce::String (pulledIn[i].first + 1) + " (was " + formatGainText (pulledIn[i].second) + ")");

    auto list = named.joinIntoString (", ");

    // With six bands pulled in, four are named and the list ends in " and 2 more".
    if (pulledIn.size() > kNamed)
        list << " and " << juce::String ((int) (pulledIn.size() - kNamed)) << " more";

    // A whole limit drops its decimal: 12 reads "12", while 7.5 reads "7.5".
    const auto limit = formatFixedPoint ((double) limitDb, limitDb == std::floor (limitDb) ? 0 : 1);
    const auto count = pulledIn.size() == 1 ? juce::String ("1 band was") : juce::String ((int) pulledIn.size()) + " bands were";

    return count + " pulled in to the new limit of " + limit + " dB: " + list
           + ". To get " + (pulledIn.size() == 1 ? "it" : "them") + " back, raise the limit and undo (Ctrl+Z).";
}

juce::String earName (Ear ear)
{
    switch (ear)
    {
        case Ear::left:
            return "Left Ear";
        case Ear::right:
            return "Right Ear";
        case Ear::both:
            break;
    }

    return "Both Ears";
}

juce::String curveQualityText (float curveQuality)
{
    return "Curve Quality: " + wholePercent (curveQuality);
}

juce::String calibrationConfidenceText (float calibrationConfidence, int calibratedBands)
{
    // With no calibrated band the score is ignored and dashes are shown, so it cannot be mistaken
    // for a measured 0%.
    return "Calibration Confidence: " + (calibratedBands > 0 ? wholePercent (calibrationConfidence) : juce::String ("--"));
}

juce::String calibrationProgressText (int calibratedBands, bool compact)
{
    return juce::String (calibratedBands) + " / " + juce::String (kNumBands) + (compact ? " Calibrated" : " Bands Calibrated");
}

float calibrationProgressFillWidth (float barWidth, int calibratedBands)
{
    // The casts prevent integer division, which would give 0 until every band was calibrated. With
    // 24 bands, 6 calibrated fill 50 of 200 pixels.
    const auto fraction = juce::jlimit (0.0f, 1.0f, (float) calibratedBands / (float) kNumBands);
    return (float) std::max (0, juce::roundToInt (barWidth * fraction));
}

juce::String displayVersion (const juce::String& version)
{
    return version.trim();
}

juce::String masterGainText (float masterLevel, float referenceDbfs)
{
    const auto setting = formatFixedPoint ((double) juce::jlimit (0.0f, 1.0f, masterLevel), 3);

    // A silent reference has a level of minus infinity, which has no useful decimal form.
    if (! std::isfinite (referenceDbfs))
        return setting + " (silent)";

    return setting + " (" + formatFixedPoint ((double) referenceDbfs, 1) + " dBFS)";
}

float masterGainFromText (const juce::String& text, float unityReferenceDbfs, float current)
{
    const auto typed = text.trim();
    // Drops the bracketed level that masterGainText appends, so "0.500 (-26.0 dBFS)" left in the
    // field is read as the setting 0.500, not as a level.
    const auto number = typed.upToFirstOccurrenceOf ("(", false, false).trim();

    // Text without digits would parse as 0 and silence the noise; the current setting is kept
    // instead.
    if (! number.containsAnyOf ("0123456789"))
        return current;

    // A level in dB names what the reference should measure; the setting that gives it
    // follows from the level at full setting, since the setting scales the noise linearly.
    if (number.containsIgnoreCase ("dB"))
    {
        const auto wantedDbfs = number.getFloatValue();

        if (! std::isfinite (unityReferenceDbfs) || ! std::isfinite (wantedDbfs))
            return current;

        // With -20 dBFS at full setting, a wanted -26 gives 10^(-0.3), about 0.501. A level above
        // the full-setting one is held at 1.
        return juce::jlimit (0.0f, 1.0f, std::pow (10.0f, 0.05f * (wantedDbfs - unityReferenceDbfs)));
    }

    const auto value = number.getFloatValue();
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : current;
}

juce::String masterGainTooltip (float referenceDbfs)
{
    const juce::String what = "Master Gain sets the level of the test noise only (the reference and the band noise); "
                              "your music is not affected.";

    if (! std::isfinite (referenceDbfs))
        return what + " At 0 the test noise is silent.";

    return what + " At this setting the reference plays at " + formatFixedPoint ((double) referenceDbfs, 1) + " dBFS RMS.";
}

juce::String commitButtonTooltip (bool noisePlaying, bool guided)
{
    const juce::String what = "Commit = Autosave your working copy (safe; does not overwrite the permanent saved curve).";

    // The guided flag matters only while noise plays; otherwise the plain description is enough.
    if (! noisePlaying)
        return what;

    if (guided)
        return "Leave the guided session to commit: it commits what you matched when you leave (Esc or Stop). " + what;

    return "Stop the reference to commit: Commit is off while the test noise plays. " + what;
}

juce::String shortenInMiddle (const juce::String& text, int maxChars)
{
    const juce::String ellipsis ("...");

    // A limit of 4 or less leaves no room for a character on both sides of the dots, so the text
    // is simply cut. A negative limit gives an empty text.
    if (text.length() <= maxChars || maxChars <= ellipsis.length() + 1)
        return text.length() <= maxChars ? text : text.substring (0, juce::jmax (0, maxChars));

    // For a limit of 10, 7 characters are kept: 3 from the start and 4 from the end. The odd one
    // goes to the tail, and the result is exactly 10 long.
    const auto kept = maxChars - ellipsis.length();
    const auto head = kept / 2;
    const auto tail = kept - head;
    return text.substring (0, head) + ellipsis + text.substring (text.length() - tail);
}

juce::String fileTextForMessage (const juce::File& file)
{
    return shortenInMiddle (file.getFileName(), kMessageFileNameChars) + "\nin "
           + shortenInMiddle (file.getParentDirectory().getFullPathName(), kMessageFolderChars);
}

juce::String fineTuneHintText (bool comparisonEnabled)
{
    const juce::String adjust = "Play your music and drag a node to adjust its band; hold Audition to hear that band alone.";
    return comparisonEnabled ? adjust + " Space or Tab switches Flat and Current." : adjust;
}

juce::String guidedBandConfidenceText (float confidenceDb)
{
    // The sign is not ASCII, so its bytes must be decoded as UTF-8 explicitly. A negative
    // confidence is shown as 0.0.
    return juce::String::fromUTF8 ("\xc2\xb1") + formatDecibels (std::max (0.0f, confidenceDb)) + " dB";
}

juce::String guidedConfidenceText (float overallDb)
{
    return "Guided Confidence: " + guidedBandConfidenceText (overallDb);
}
