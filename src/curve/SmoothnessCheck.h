#pragma once

#include "engine/BandLayout.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The largest step between neighbouring bands of a curve. */
struct AdjacentDifference
{
    float largest = 0.0f;

    /** The 0-based lower band of the pair, or -1 for a flat curve. */
    int lowerBand = -1;
};

/** A step of this size or more between neighbours tends not to carry over from one listening
    situation to another. */
constexpr float kSmoothnessWarningThresholdDb = 7.0f;

inline constexpr const char* kSmoothnessWarningTitle = "Curve Smoothness Warning";

/** Scans the pairs from the bottom band up; on a tie the lowest pair is kept. */
AdjacentDifference findLargestAdjacentDifference (const BandGains& gains) noexcept;

/** Whether the difference is large enough to warn about. */
bool exceedsSmoothnessThreshold (const AdjacentDifference& difference) noexcept;

/** The warning text, naming the pair with the band numbers the user sees (1 to 24). */
juce::String smoothnessWarningMessage (const AdjacentDifference& difference);

/** The whole check as the end of an edit gesture runs it: the message to show, or nothing
    when the warning preference is off or the curve is smooth enough. */
std::optional<juce::String> checkCurveSmoothness (const BandGains& workingGains, bool warningEnabled);
