/*
 * Joins neighbouring points with one cubic segment each; a single point gives no segment.
 */
#include "editor/graph/SmoothCurvePath.h"

juce::Path makeSmoothCurvePath (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;

    if (points.empty())
        return path;

    const auto last = (int) points.size() - 1;
    const auto at = [&points, last] (int index) { return points[(size_t) juce::jlimit (0, last, index)]; };

    path.startNewSubPath (at (0));

    for (int i = 0; i < last; ++i)
    {
        // The tangent is half the distance between a point's neighbours and the handle a third of
        // that, hence 6.
        const auto control1 = at (i) + (at (i + 1) - at (i - 1)) / 6.0f;
        const auto control2 = at (i + 1) - (at (i + 2) - at (i)) / 6.0f;
        path.cubicTo (control1, control2, at (i + 1));
    }

    return path;
}
