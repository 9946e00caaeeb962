#pragma once

#include "engine/BandLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

class CurveDocument;

/** The 24 nodes on the curve: the selected one larger, in amber, with a halo; the hovered one
    a little larger; bands without room to be matched grey; a band whose value the equaliser
    does not play yet hollow. */
namespace NodeLayer
{
void paint (juce::Graphics&,
            const std::array<juce::Point<float>, kNumBands>& nodes,
            int selectedBand,
            int hoveredBand,
            const std::array<bool, kNumBands>& unmatchable,
            const CurveDocument& document);
} // namespace NodeLayer
