#pragma once

#include "engine/BandLayout.h"
#include "storage/Preferences.h"

#include <juce_graphics/juce_graphics.h>

/** Where things are on the frequency graph, as plain arithmetic on the component's bounds so
    that hit-testing and drag scaling can be checked without a window.

    The vertical axis runs from -range at the plot bottom to +range at the top; the horizontal
    axis is logarithmic from 20 Hz to 20 kHz. */
namespace GraphGeometry
{
/** Nodes within this distance (pixels, Euclidean) of the mouse are hit. */
constexpr float kHitRadius = 8.1f;

/** The plot inside the component's local bounds: a 34-pixel gain-label gutter on the left, room
    for the frequency labels below. A large component plots from x + 50 to x + w - 26 and from
    y + 18 to y + h - 36; a small one shrinks the margins before the plot. */
juce::Rectangle<float> plotArea (juce::Rectangle<float> bounds) noexcept;

/** x of a frequency on the log axis (clamped to 20 Hz .. 20 kHz). */
float frequencyToX (double frequencyHz, juce::Rectangle<float> plot) noexcept;

/** y of a gain in dB for the displayed range. */
float gainToY (float gainDb, float rangeDb, juce::Rectangle<float> plot) noexcept;

/** The node of a band at its current gain. */
juce::Point<float> nodePosition (int band, float gainDb, float rangeDb, juce::Rectangle<float> plot) noexcept;

/** The 24 nodes at their gains, band 0 first. */
std::array<juce::Point<float>, kNumBands> nodePositions (const BandGains& gains, float rangeDb, juce::Rectangle<float> plot) noexcept;

/** y of 0 dB: the middle of the plot, whatever the range. */
float zeroLineY (juce::Rectangle<float> plot) noexcept;

/** The lowest band whose node lies within the hit radius of the point, or -1. */
int hitTest (juce::Point<float> point, const BandGains& gains, float rangeDb, juce::Rectangle<float> plot) noexcept;

/** The graph's help is offered only this far (pixels, Euclidean) from every node: a five-line
    tip shown while the pointer rests between nodes would cover the very nodes being aimed at. */
constexpr float kHelpClearance = 32.0f;

/** Whether the point lies on the plot and at least kHelpClearance from every node. */
bool isEmptyPlotArea (juce::Point<float> point, const BandGains& gains, float rangeDb, juce::Rectangle<float> plot) noexcept;

/** The gain a drag gives: dragging over the full plot height at sensitivity 1 moves the gain by
    the full displayed range (2 x range). Not clamped: the caller applies the correction limit. */
float dragGain (float startGainDb, float startY, float currentY, float rangeDb, float plotHeight, float sensitivity) noexcept;

/** Drag scale for the calibration sensitivity preference: 0.65, 1 or 1.65. */
float sensitivityScale (CalibrationSensitivity sensitivity) noexcept;

/** Gain grid lines: every 3 dB from the lowest multiple of 3 at or above -range up to +range;
    every dB for a range of 4 dB or less. */
juce::Array<int> gainGridValues (float rangeDb);

/** Frequencies of the vertical grid lines, and their labels ("20" .. "500", "1.0k" .. "5.0k", "10k", "20k"). */
const std::array<double, 10>& frequencyGridValues() noexcept;
juce::String frequencyGridLabel (double frequencyHz);

/** The 34 x 14 box of a gain label: in the left gutter, centred on its grid line, ending 8
    pixels short of the plot so that a node on the plot's left edge (radius 5 when selected)
    never covers the end of the label. */
juce::Rectangle<float> gainLabelBox (float lineY, juce::Rectangle<float> plot) noexcept;

/** The 36 x 14 box of a frequency label, centred under its grid line 6 pixels below the plot. */
juce::Rectangle<float> frequencyLabelBox (float lineX, juce::Rectangle<float> plot) noexcept;

/** The 140 x 18 box of a region label near the top of the plot, centred on the geometric
    mean of the region's limits, which is the middle of the region on the log axis. */
juce::Rectangle<float> regionLabelBox (const BandRegion& region, juce::Rectangle<float> plot) noexcept;
} // namespace GraphGeometry
