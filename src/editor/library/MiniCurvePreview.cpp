/*
 * Draws a stored set of band gains as one stroked smooth line. `setGains` stores the values and
 * requests a repaint; `paint` builds the path again from them and the current bounds, so no cached
 * path needs updating after a resize.
 */
#include "editor/library/MiniCurvePreview.h"

#include "editor/graph/GraphGeometry.h"
#include "editor/graph/SmoothCurvePath.h"
#include "editor/look/Palette.h"

#include <algorithm>

namespace
{
// Every preview shares one scale, so rows can be compared at a glance whatever limit the
// window is set to.
constexpr float previewRangeDb = 12.0f;
} // namespace

MiniCurvePreview::MiniCurvePreview()
{
    setInterceptsMouseClicks (false, false);
}

void MiniCurvePreview::setGains (const BandGains& newGains)
{
    gains = newGains;
    repaint();
}

juce::Path MiniCurvePreview::makeCurvePath (const BandGains& curveGains, juce::Rectangle<float> bounds)
{
    // A 2-pixel stroke reaches 1 pixel to either side of its line, so without this inset a gain at
    // the end of the range would be partly clipped. Bounds smaller than the inset give a zero
    // size, not a negative one.
    const juce::Rectangle<float> area (bounds.getX() + 4.0f,
                                       bounds.getY() + 3.0f,
                                       std::max (0.0f, bounds.getWidth() - 8.0f),
                                       std::max (0.0f, bounds.getHeight() - 6.0f));

    std::vector<juce::Point<float>> points;
    points.reserve ((size_t) kNumBands);

    for (int band = 0; band < kNumBands; ++band)
        points.push_back (GraphGeometry::nodePosition (band, curveGains[(size_t) band], previewRangeDb, area));

    return makeSmoothCurvePath (points);
}

void MiniCurvePreview::paint (juce::Graphics& g)
{
    g.setColour (Palette::accentCyan.interpolatedWith (Palette::accentAmber, 0.5f));
    g.strokePath (makeCurvePath (gains, getLocalBounds().toFloat()),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
