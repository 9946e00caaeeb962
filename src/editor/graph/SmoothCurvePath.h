#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A smooth path through `points` in order: a Catmull-Rom spline drawn as cubic Bezier
    segments, with the end points repeated so the curve leaves the first and reaches the last
    point without overshoot. The graph and the curve picker's sketch draw curves this way so
    both show the same shape. */
juce::Path makeSmoothCurvePath (const std::vector<juce::Point<float>>& points);
