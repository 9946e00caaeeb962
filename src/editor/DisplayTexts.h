#pragma once

#include <juce_graphics/juce_graphics.h>

/** A gain with one decimal, a "+" for 0 and above and " dB": "+0.0 dB", "+2.4 dB", "-3.5 dB".
    The decimal point is always "." whatever locale the host has installed. */
juce::String formatGainText (float gainDb);

/** Green for a boost or a flat band, the primary text colour for a cut. */
juce::Colour gainTextColour (float gainDb);

/** "Curve Quality: 83%": the score rounded to the nearest whole percent. */
juce::String curveQualityText (float curveQuality);

/** "Calibration Confidence: 48%". */
juce::String calibrationConfidenceText (float calibrationConfidence);

/** "7 / 24 Bands Calibrated", or "7 / 24 Calibrated" when space is short. */
juce::String calibrationProgressText (int calibratedBands, bool compact);

/** Width in pixels of the green part of a progress bar `barWidth` wide. */
float calibrationProgressFillWidth (float barWidth, int calibratedBands);

/** The version as the About card shows it: "1.0.0" reads "1.0". A version ending in ".0.0"
    or ".0" loses its last two characters; any other is shown as it is. */
juce::String displayVersion (const juce::String& version);
