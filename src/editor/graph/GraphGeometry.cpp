/*
 * Turns component bounds, frequencies and gains into pixel positions for a frequency graph.
 * plotArea cuts the plot rectangle out of the bounds, and the position functions take such a
 * rectangle, so lines, labels and nodes line up when given the same one. hitTest and
 * isEmptyPlotArea both measure from nodePosition. No state is carried between calls.
 */
#include "editor/graph/GraphGeometry.h"

#include "curve/NumberFormatting.h"

#include <cmath>

namespace GraphGeometry
{
juce::Rectangle<float> plotArea (juce::Rectangle<float> bounds) noexcept
{
    // Margins are served before the plot: 32 fixed, then up to 34 for the gutter, then up to 10 on
    // the right. A width of 100 leaves 68, then 34, then a plot of 24; at 76 or less the plot is 0
    // wide, not negative.
    const float spareW = juce::jmax (bounds.getWidth() - 32.0f, 0.0f);
    const float gutter = juce::jmin (spareW, 34.0f);
    const float plotW = spareW - gutter - juce::jmin (spareW - gutter, 10.0f);

    const float spareH = juce::jmax (bounds.getHeight() - 24.0f, 0.0f);
    const float topPad = juce::jmin (spareH, 6.0f);
    const float plotH = spareH - topPad - juce::jmin (spareH - topPad, 24.0f);

    return { bounds.getX() + 16.0f + gutter, bounds.getY() + 12.0f + topPad, plotW, plotH };
}

float frequencyToX (double frequencyHz, juce::Rectangle<float> plot) noexcept
{
    // The clamp keeps zero and negative input away from log10. 200 Hz gives (2.301 - 1.301) / 3, a
    // third of the way across.
    const double f = juce::jlimit (20.0, 20000.0, frequencyHz);
    const double proportion = (std::log10 (f) - std::log10 (20.0)) / (std::log10 (20000.0) - std::log10 (20.0));
    return plot.getX() + (float) proportion * plot.getWidth();
}

float gainToY (float gainDb, float rangeDb, juce::Rectangle<float> plot) noexcept
{
    // rangeDb must not be zero. With range 12 on a 240-pixel plot, +6 dB is 18/24 of the height,
    // 180 pixels above the bottom; a gain beyond the range lands outside the plot.
    return plot.getY() + plot.getHeight() - (rangeDb + gainDb) / (2.0f * rangeDb) * plot.getHeight();
}

juce::Point<float> nodePosition (int band, float gainDb, float rangeDb, juce::Rectangle<float> plot) noexcept
{
    return { frequencyToX (bandCentreFrequency (band), plot), gainToY (gainDb, rangeDb, plot) };
}

std::array<juce::Point<float>, kNumBands> nodePositions (const BandGains& gains, float rangeDb, juce::Rectangle<float> plot) noexcept
{
    std::array<juce::Point<float>, kNumBands> nodes;

    for (int band = 0; band < kNumBands; ++band)
        nodes[(size_t) band] = nodePosition (band, gains[(size_t) band], rangeDb, plot);

    return nodes;
}

float zeroLineY (juce::Rectangle<float> plot) noexcept
{
    return plot.getY() + plot.getHeight() / 2.0f;
}

int hitTest (juce::Point<float> point, const BandGains& gains, float rangeDb, juce::Rectangle<float> plot) noexcept
{
    for (int band = 0; band < kNumBands; ++band)
        if (nodePosition (band, gains[(size_t) band], rangeDb, plot).getDistanceFrom (point) <= kHitRadius)
            return band;

    return -1;
}

bool isEmptyPlotArea (juce::Point<float> point, const BandGains& gains, float rangeDb, juce::Rectangle<float> plot) noexcept
{
    if (! plot.contains (point))
        return false;

    for (int band = 0; band < kNumBands; ++band)
        if (nodePosition (band, gains[(size_t) band], rangeDb, plot).getDistanceFrom (point) < kHelpClearance)
            return false;

    return true;
}

float dragGain (float startGainDb, float startY, float currentY, float rangeDb, float plotHeight, float sensitivity) noexcept
{
    // y grows downwards, so moving up raises the gain: 30 pixels up on 240 with range 12 adds 3 dB
    // at sensitivity 1. The floor of 1 avoids dividing by the zero height plotArea can return.
    return startGainDb + (2.0f * rangeDb / juce::jmax (plotHeight, 1.0f)) * (startY - currentY) * sensitivity;
}

float sensitivityScale (CalibrationSensitivity sensitivity) noexcept
{
    switch (sensitivity)
    {
        case CalibrationSensitivity::low:
            return 0.65f;
        case CalibrationSensitivity::high:
            return 1.65f;
        case CalibrationSensitivity::normal:
            break;
    }

    return 1.0f;
}

juce::Array<int> gainGridValues (float rangeDb)
{
    juce::Array<int> values;

    // Every 3 dB; every dB on a narrow plot, which would otherwise have three lines only.
    const int step = rangeDb <= 4.001f ? 1 : 3;

    // Starting on a multiple of the step keeps 0 dB among the lines: range 10 runs from -9 to 9.
    for (int v = (int) std::ceil (-rangeDb / (float) step) * step; (float) v <= rangeDb + 0.001f; v += step)
        values.add (v);

    return values;
}

const std::array<double, 10>& frequencyGridValues() noexcept
{
    static const std::array<double, 10> values { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 };
    return values;
}

juce::String frequencyGridLabel (double frequencyHz)
{
    if (frequencyHz < 1000.0)
        return juce::String (juce::roundToInt (frequencyHz));

    const double khz = frequencyHz / 1000.0;
    return (khz < 10.0 ? formatFixedPoint (khz, 1) : juce::String (juce::roundToInt (khz))) + "k";
}

juce::Rectangle<float> gainLabelBox (float lineY, juce::Rectangle<float> plot) noexcept
{
    return { plot.getX() - 42.0f, lineY - 7.0f, 34.0f, 14.0f };
}

juce::Rectangle<float> frequencyLabelBox (float lineX, juce::Rectangle<float> plot) noexcept
{
    return { lineX - 18.0f, plot.getBottom() + 6.0f, 36.0f, 14.0f };
}

juce::Rectangle<float> regionLabelBox (const BandRegion& region, juce::Rectangle<float> plot) noexcept
{
    // Limits of 200 and 800 Hz give 400 Hz, an octave from each.
    const auto centreX = frequencyToX (std::sqrt (region.fromHz * region.toHz), plot);
    return { centreX - 70.0f, plot.getY() + 10.0f, 140.0f, 18.0f };
}
} // namespace GraphGeometry
