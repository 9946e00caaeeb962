#include "export/apo/EqualizerApoExport.h"

#include "curve/NumberFormatting.h"
#include "export/ApoCorrectionChain.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Rounded half away from zero on the magnitude, and never "-0.0": a configuration reader
    takes either, but a person comparing two texts should not see a sign that means nothing. */
juce::String formatNumber (double value, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    return formatFixedPoint (rounded == 0.0 ? 0.0 : rounded, decimals);
}

/** A name is one line of a comment: a line break in it would start a line the equaliser
    reads as a command. */
juce::String commentSafeName (const juce::String& curveName)
{
    const auto name = curveName.replaceCharacters ("\r\n", "  ").trim();
    return name.isEmpty() ? juce::String ("Curve") : name;
}

/** "Filter 1: ..." to "Filter 24: ...", numbered from 1 in each channel's section as
    measurement projects number theirs. */
juce::String filterLines (const ApoCorrectionChain& chain)
{
    juce::String text;
    int number = 1;

    for (const auto& filter : chain.getFilters())
        text << "Filter " << number++ << ": ON PK Fc " << formatNumber (filter.frequencyHz, 2)
             << " Hz Gain " << formatNumber (filter.gainDb, 2)
             << " dB Q " << formatNumber (filter.q, 3) << "\n";

    return text;
}

/** One preamp for both ears: the lower of the two, so the louder ear stays at or below 0 dB
    and the quieter one is lowered by the same amount, keeping the balance between them. */
double sharedPreampDb (const ApoCorrectionChain& left, const ApoCorrectionChain& right) noexcept
{
    return std::min (left.getPreampDb(), right.getPreampDb());
}

juce::String graphicEqLine (const ApoCorrectionChain& chain, double preampDb)
{
    juce::StringArray points;

    for (int point = 0; point < kGraphicEqPoints; ++point)
    {
        const auto frequency = graphicEqFrequency (point);

        // The preamp is found on a denser grid than these points, so a value can only land
        // above 0 by a rounding hair; it is held at 0 so the line never asks for a boost.
        const auto valueDb = std::min (0.0, chain.responseDb (frequency) + preampDb);
        points.add (juce::String (frequency) + " " + formatNumber (valueDb, 1));
    }

    return "GraphicEQ: " + points.joinIntoString ("; ") + "\n";
}
} // namespace

int validConfigurationRate (int rate) noexcept
{
    for (const auto known : kConfigurationRates)
        if (rate == known)
            return rate;

    return kDefaultConfigurationRate;
}

juce::String writeEqualizerApoExport (const juce::String& curveName, const BandGains& workingGains, int sampleRate)
{
    return writeEqualizerApoExportForEars (curveName, EarGains::linked (workingGains), sampleRate);
}

juce::String writeEqualizerApoExportForEars (const juce::String& curveName, const EarGains& workingGains, int sampleRate)
{
    const auto rate = validConfigurationRate (sampleRate);
    const ApoCorrectionChain left (workingGains.left, (double) rate);

    juce::String text;
    text << "# " << commentSafeName (curveName) << ": Sonvel correction, " << kNumBands
         << " peaking filters designed at " << rate << " Hz\n";

    if (! workingGains.perEar)
        return text << "Preamp: " << formatNumber (left.getPreampDb(), 1) << " dB\n"
                    << filterLines (left);

    const ApoCorrectionChain right (workingGains.right, (double) rate);
    return text << "Preamp: " << formatNumber (sharedPreampDb (left, right), 1) << " dB\n"
                << "Channel: L\n"
                << filterLines (left)
                << "Channel: R\n"
                << filterLines (right);
}

int graphicEqFrequency (int point) noexcept
{
    const auto clamped = juce::jlimit (0, kGraphicEqPoints - 1, point);
    return (int) std::lround (20.0 * std::pow (1000.0, (double) clamped / (double) (kGraphicEqPoints - 1)));
}

juce::String writeGraphicEqExport (const BandGains& workingGains, int sampleRate)
{
    return writeGraphicEqExportForEars (EarGains::linked (workingGains), sampleRate);
}

juce::String writeGraphicEqExportForEars (const EarGains& workingGains, int sampleRate)
{
    const auto rate = (double) validConfigurationRate (sampleRate);
    const ApoCorrectionChain left (workingGains.left, rate);

    if (! workingGains.perEar)
        return graphicEqLine (left, left.getPreampDb());

    const ApoCorrectionChain right (workingGains.right, rate);
    const auto preampDb = sharedPreampDb (left, right);
    return "Channel: L\n" + graphicEqLine (left, preampDb) + "Channel: R\n" + graphicEqLine (right, preampDb);
}
