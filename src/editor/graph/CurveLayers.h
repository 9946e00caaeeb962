#pragma once

#include "engine/BandLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

class AppliedResponses;
class CurveDocument;

/** The curve on the graph, in the order it is drawn: the fills between the curve and 0 dB,
    the lines of what the equaliser applies, the ears not being edited, the edited curve
    itself and the selected band's guide line. The nodes on it are NodeLayer's. */
namespace CurveLayers
{
using Nodes = std::array<juce::Point<float>, kNumBands>;

/** The smooth curve through the nodes. */
juce::Path curveThrough (const Nodes& nodes);

/** Boosts in green above the zero line, cuts in red below it. */
void paintAreaFills (juce::Graphics&, const juce::Path& curve, const Nodes& nodes, juce::Rectangle<float> bounds, float zeroY);

/** What the equaliser applies, under the node curve: with every edit committed it runs
    through the nodes. A per-ear curve has a line for each ear, in the ear's colour. */
void paintAppliedResponses (juce::Graphics&, const AppliedResponses& responses, juce::Rectangle<float> plot, float rangeDb);

/** On a per-ear curve, the ears not being edited, thinner, with a legend of the ears'
    colours. Nothing on a linked curve. */
void paintOtherEars (juce::Graphics&, const CurveDocument& document, juce::Rectangle<float> plot, float rangeDb);

/** The curve being edited, in its ear's colour (amber on a linked curve or both ears). */
void paintEditedCurve (juce::Graphics&, const juce::Path& curve, const CurveDocument& document);

/** A faint line from the selected node down to the plot's bottom. */
void paintGuideLine (juce::Graphics&, juce::Point<float> selectedNode, juce::Rectangle<float> plot);
} // namespace CurveLayers
