#include "editor/window/HeaderMetricsComponent.h"

#include "curve/CurveDocument.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

HeaderMetricsComponent::HeaderMetricsComponent (CurveDocument& curveDocument)
    : document (curveDocument)
{
    setOpaque (false);
}

void HeaderMetricsComponent::paint (juce::Graphics& g)
{
    document.recomputeMetrics();

    g.setColour (Palette::textDim);
    g.setFont (makeFont (11.0f));

    auto area = getLocalBounds().reduced (2);
    g.drawFittedText (curveQualityText (document.getCurveQuality()), area.removeFromTop (14), juce::Justification::centredLeft, 1);
    g.drawFittedText (calibrationConfidenceText (document.getCalibrationConfidence()), area.removeFromTop (14), juce::Justification::centredLeft, 1);
}
