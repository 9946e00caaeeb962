/*
 * Draws the calibrated-band count as text with a rounded bar beneath it. Nothing is cached: the
 * document's notifications only ask for a repaint, and each paint reads the count afresh for both
 * text and bar.
 */
#include "editor/window/CalibrationProgressComponent.h"

#include "curve/CurveDocument.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <algorithm>

CalibrationProgressComponent::CalibrationProgressComponent (CurveDocument& curveDocument)
    : document (curveDocument)
    , documentSubscription (curveDocument.subscribe (*this))
{
    setOpaque (false);
    setTooltip ("Calibration progress.\nA band counts as calibrated after you modify it.");
}

void CalibrationProgressComponent::paint (juce::Graphics& g)
{
    const auto count = document.activeStatistics().getNumCalibratedBands();

    auto textArea = getLocalBounds();
    // The bar is cut off first, so a very low component loses its text before its bar. At a height
    // of 60 the bar takes 10 and the gap 4, leaving 46 for two lines; at 42 only 28 remain, which
    // gives the single line.
    const auto bar = textArea.removeFromBottom (std::min (10, textArea.getHeight())).toFloat();
    textArea.removeFromBottom (4);

    g.setColour (Palette::textDim);

    if (textArea.getHeight() > 28)
    {
        g.setFont (makeFont (11.0f, true));
        g.drawFittedText ("Calibration Progress", textArea.removeFromTop (14), juce::Justification::centredLeft, 1);
        g.drawFittedText (calibrationProgressText (count, false), textArea.removeFromTop (14), juce::Justification::centredLeft, 1);
    }
    else
    {
        g.setFont (makeFont (10.0f, true));
        g.drawFittedText (calibrationProgressText (count, true), textArea.removeFromTop (12), juce::Justification::centredLeft, 1);
    }

    constexpr float corner = 5.0f;

    g.setColour (Palette::outline);
    g.fillRoundedRectangle (bar, corner);

    const auto fillWidth = calibrationProgressFillWidth (bar.getWidth(), count);

    // With no width to fill, only the empty track and its outline are drawn.
    if (fillWidth > 0.0f)
    {
        g.setColour (Palette::accentGreen);
        g.fillRoundedRectangle (bar.withWidth (fillWidth), corner);
    }

    g.setColour (Palette::outline.brighter (0.1f));
    g.drawRoundedRectangle (bar, corner, 1.0f);
}
