#include "export/EqualizerApoExport.h"

#include "curve/NumberFormatting.h"
#include "export/ApoCorrectionChain.h"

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
    const auto rate = validConfigurationRate (sampleRate);
    const ApoCorrectionChain chain (workingGains, (double) rate);

    juce::String text;
    text << "# " << commentSafeName (curveName) << ": Sonvel correction, " << kNumBands
         << " peaking filters designed at " << rate << " Hz\n"
         << "Preamp: " << formatNumber (chain.getPreampDb(), 1) << " dB\n";

    int number = 1;

    for (const auto& filter : chain.getFilters())
        text << "Filter " << number++ << ": ON PK Fc " << formatNumber (filter.frequencyHz, 2)
             << " Hz Gain " << formatNumber (filter.gainDb, 2)
             << " dB Q " << formatNumber (filter.q, 3) << "\n";

    return text;
}

int graphicEqFrequency (int point) noexcept
{
    const auto clamped = juce::jlimit (0, kGraphicEqPoints - 1, point);
    return (int) std::lround (20.0 * std::pow (1000.0, (double) clamped / (double) (kGraphicEqPoints - 1)));
}

juce::String writeGraphicEqExport (const BandGains& workingGains, int sampleRate)
{
    const ApoCorrectionChain chain (workingGains, (double) validConfigurationRate (sampleRate));
    juce::StringArray points;

    for (int point = 0; point < kGraphicEqPoints; ++point)
    {
        const auto frequency = graphicEqFrequency (point);

        // The preamp is found on a denser grid than these points, so a value can only land
        // above 0 by a rounding hair; it is held at 0 so the line never asks for a boost.
        const auto valueDb = std::min (0.0, chain.responseDb (frequency) + chain.getPreampDb());
        points.add (juce::String (frequency) + " " + formatNumber (valueDb, 1));
    }

    return "GraphicEQ: " + points.joinIntoString ("; ") + "\n";
}
