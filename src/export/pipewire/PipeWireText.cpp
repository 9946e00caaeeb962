/*
 * Stateless helpers that turn numbers and curve names into text for a PipeWire configuration.
 */
#include "export/pipewire/PipeWireText.h"

#include "curve/NumberFormatting.h"

#include <cmath>

juce::String pipeWireNumber (double value, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    // Negative zero equals 0.0, so -0.04 at one decimal loses its sign here.
    return formatFixedPoint (rounded == 0.0 ? 0.0 : rounded, decimals);
}

juce::String pipeWireQuotedText (const juce::String& name)
{
    // Trimming comes last, so a name of only line breaks ends up empty and takes the fallback.
    const auto text = name.replaceCharacters ("\"\\\r\n\t", "'/   ").trim();
    return text.isEmpty() ? juce::String ("Curve") : text;
}

juce::String pipeWireIdentifier (const juce::String& name)
{
    juce::String identifier;
    bool pendingUnderscore = false;

    for (const auto c : name.toLowerCase())
    {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
            // Waiting for the next kept character collapses " #" into one underscore and leaves
            // none at either end.
            if (pendingUnderscore && identifier.isNotEmpty())
                identifier << "_";

            identifier << juce::String::charToString (c);
            pendingUnderscore = false;
        }
        else
        {
            pendingUnderscore = true;
        }
    }

    return identifier.isEmpty() ? juce::String ("curve") : identifier;
}
