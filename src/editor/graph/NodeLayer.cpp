/*
 * Draws the nodes in band order, so where two overlap the higher band lies on top, even over the
 * selected one. Position, selection, hover and matchability come from the caller; the document
 * decides only between filled and hollow.
 */
#include "editor/graph/NodeLayer.h"

#include "curve/CurveDocument.h"
#include "editor/look/Palette.h"

namespace
{
constexpr float selectedHaloDiameter = 28.0f;
constexpr float selectedNodeRadius = 5.0f;
constexpr float hoveredNodeRadius = 4.0f;
constexpr float nodeRadius = 3.0f;
} // namespace

void NodeLayer::paint (juce::Graphics& g,
                       const std::array<juce::Point<float>, kNumBands>& nodes,
                       int selected,
                       int hoveredBand,
                       const std::array<bool, kNumBands>& unmatchable,
                       const CurveDocument& document)
{
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto centre = nodes[(size_t) band];
        float radius = nodeRadius;

        // Selection outranks both hover and the unmatchable colour. The halo is painted first so
        // that the node lies over it.
        if (band == selected)
        {
            g.setColour (Palette::accentCyan.withAlpha (0.26f));
            g.fillEllipse (juce::Rectangle<float> (selectedHaloDiameter, selectedHaloDiameter).withCentre (centre));

            radius = selectedNodeRadius;
            g.setColour (Palette::accentAmber);
        }
        else
        {
            radius = band == hoveredBand ? hoveredNodeRadius : nodeRadius;
            g.setColour (unmatchable[(size_t) band] ? Palette::textDim : Palette::accentCyan);
        }

        const auto node = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

        // A hollow node: the music still plays another value for this band until the next
        // commit (calibration mode applies only committed curves).
        if (document.isBandAwaitingCommit (band))
        {
            // Half the 1.5 stroke falls outside the ellipse, so shrinking by 0.75 keeps the outer
            // edge at the node's radius: for radius 3 the line runs from 1.5 to 3.
            g.drawEllipse (node.reduced (0.75f), 1.5f);
            continue;
        }

        g.fillEllipse (node);

        g.setColour (Palette::background.withAlpha (0.85f));
        g.drawEllipse (node, 1.0f);
    }
}
