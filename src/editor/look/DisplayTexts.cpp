#include "editor/look/DisplayTexts.h"

#include "curve/NumberFormatting.h"
#include "editor/look/Palette.h"
#include "engine/BandLayout.h"

#include <algorithm>
#include <cmath>

juce::String formatGainText (float gainDb)
{
    // -0.0 would otherwise come out as "+-0.0 dB".
    if (gainDb == 0.0f)
        gainDb = 0.0f;

    return (gainDb >= 0.0f ? "+" : "") + formatFixedPoint ((double) gainDb, 1) + " dB";
}

juce::Colour gainTextColour (float gainDb)
{
    return gainDb >= 0.0f ? Palette::accentGreen : Palette::text;
}

namespace
{
juce::String wholePercent (float score)
{
    return juce::String (std::lround (score)) + "%";
}
} // namespace

juce::String correctionLimitNotice (float limitDb, const std::vector<std::pair<int, float>>& pulledIn)
{
    constexpr size_t kNamed = 4;
    juce::StringArray named;

    for (size_t i = 0; i < pulledIn.size() && i < kNamed; ++i)
        named.add ("band " + juce::String (pulledIn[i].first + 1) + " (was " + formatGainText (pulledIn[i].second) + ")");

    auto list = named.joinIntoString (", ");

    if (pulledIn.size() > kNamed)
        list << " and " << juce::String ((int) (pulledIn.size() - kNamed)) << " more";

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
    return "Calibration Confidence: " + (calibratedBands > 0 ? wholePercent (calibrationConfidence) : juce::String ("--"));
}

juce::String calibrationProgressText (int calibratedBands, bool compact)
{
    return juce::String (calibratedBands) + " / " + juce::String (kNumBands) + (compact ? " Calibrated" : " Bands Calibrated");
}

float calibrationProgressFillWidth (float barWidth, int calibratedBands)
{
    const auto fraction = juce::jlimit (0.0f, 1.0f, (float) calibratedBands / (float) kNumBands);
    return (float) std::max (0, juce::roundToInt (barWidth * fraction));
}

juce::String displayVersion (const juce::String& version)
{
    if (version.endsWith (".0.0") || version.endsWith (".0"))
        return version.dropLastCharacters (2);

    return version;
}

juce::String shortenInMiddle (const juce::String& text, int maxChars)
{
    const juce::String ellipsis ("...");

    if (text.length() <= maxChars || maxChars <= ellipsis.length() + 1)
        return text.length() <= maxChars ? text : text.substring (0, juce::jmax (0, maxChars));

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
