#include "editor/graph/CurveLayers.h"

#include "curve/CurveDocument.h"
#include "editor/graph/AppliedResponses.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/SmoothCurvePath.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <vector>

namespace
{
/** Cuts are filled in red; the palette has no red because nothing else in the window is. */
const juce::Colour cutFillColour { 0xffff4d4d };

/** The applied-response line: a quiet near-white, so it reads as a measurement under the
    amber curve the user drags. */
const juce::Colour appliedResponseColour = Palette::text.withAlpha (0.6f);

void fillBetween (juce::Graphics& g, const juce::Path& area, juce::Rectangle<float> clip, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clipPath;
    clipPath.addRectangle (clip);
    g.reduceClipRegion (clipPath);
    g.setColour (colour);
    g.fillPath (area);
}

void paintAppliedResponse (juce::Graphics& g, const AppliedResponseCurve& response, juce::Rectangle<float> plot, float range, juce::Colour colour)
{
    juce::Path line;

    for (int point = 0; point < AppliedResponseCurve::kNumPoints; ++point)
    {
        const auto gainDb = juce::jlimit (-range, range, response.responseDbAt (point));
        const juce::Point<float> p (GraphGeometry::frequencyToX (AppliedResponseCurve::frequencyAt (point), plot),
                                    GraphGeometry::gainToY (gainDb, range, plot));

        if (point == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }

    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

juce::Path CurveLayers::curveThrough (const Nodes& nodes)
{
    return makeSmoothCurvePath (std::vector<juce::Point<float>> (nodes.begin(), nodes.end()));
}

void CurveLayers::paintAreaFills (juce::Graphics& g, const juce::Path& curve, const Nodes& nodes, juce::Rectangle<float> bounds, float zeroY)
{
    auto area = curve;
    area.lineTo (nodes.back().x, zeroY);
    area.lineTo (nodes.front().x, zeroY);
    area.closeSubPath();

    // One closed shape clipped at the zero line colours boosts and cuts apart even where
    // the curve crosses zero between two nodes.
    fillBetween (g, area, bounds.withBottom (zeroY), Palette::accentGreen.withAlpha (0.1f));
    fillBetween (g, area, bounds.withTop (zeroY), cutFillColour.withAlpha (0.1f));
}

void CurveLayers::paintAppliedResponses (juce::Graphics& g, const AppliedResponses& responses, juce::Rectangle<float> plot, float range)
{
    // Nodes that sit off the line carry changes the sound does not have yet.
    if (responses.isShowingEars())
    {
        paintAppliedResponse (g, responses.left(), plot, range, Palette::earLeft.withAlpha (0.55f));
        paintAppliedResponse (g, responses.right(), plot, range, Palette::earRight.withAlpha (0.55f));
    }
    else
    {
        paintAppliedResponse (g, responses.both(), plot, range, appliedResponseColour);
    }
}

void CurveLayers::paintOtherEars (juce::Graphics& g, const CurveDocument& document, juce::Rectangle<float> plot, float range)
{
    if (! document.getWorkingEars().perEar)
        return;

    // The ears not being edited, thinner, each in its colour; with both ears selected the
    // nodes sit on the values the two share and both ears are drawn this way.
    const auto ears = document.workingCurve();

    for (auto ear : { Ear::left, Ear::right })
    {
        if (ear == document.getSelectedEar())
            continue;

        const auto path = curveThrough (GraphGeometry::nodePositions (ears.ear (ear), range, plot));
        g.setColour ((ear == Ear::left ? Palette::earLeft : Palette::earRight).withAlpha (0.85f));
        g.strokePath (path, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Which colour is which ear, in the plot's bottom left corner, clear of the region names.
    g.setFont (makeFont (11.0f, true));
    auto legend = juce::Rectangle<float> (plot.getX() + 8.0f, plot.getBottom() - 20.0f, 120.0f, 14.0f);

    for (auto ear : { Ear::left, Ear::right })
    {
        g.setColour (ear == Ear::left ? Palette::earLeft : Palette::earRight);
        g.fillRect (legend.removeFromLeft (10.0f).withSizeKeepingCentre (10.0f, 2.0f));
        legend.removeFromLeft (4.0f);
        g.drawText (ear == Ear::left ? "Left" : "Right", legend.removeFromLeft (34.0f), juce::Justification::centredLeft, false);
        legend.removeFromLeft (6.0f);
    }
}

void CurveLayers::paintEditedCurve (juce::Graphics& g, const juce::Path& curve, const CurveDocument& document)
{
    const auto editedEar = document.getWorkingEars().perEar ? document.getSelectedEar() : Ear::both;
    g.setColour (editedEar == Ear::left ? Palette::earLeft : (editedEar == Ear::right ? Palette::earRight : Palette::accentAmber));
    g.strokePath (curve, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void CurveLayers::paintGuideLine (juce::Graphics& g, juce::Point<float> selectedNode, juce::Rectangle<float> plot)
{
    g.setColour (Palette::textDim.withAlpha (0.12f));
    g.drawLine (selectedNode.x, selectedNode.y, selectedNode.x, plot.getBottom(), 1.0f);
}
