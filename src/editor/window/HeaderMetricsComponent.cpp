/*
 * Draws up to two lines of scores, worked out again from the document on each paint. Document
 * notifications only ask for a repaint, and the text is then built by getShownLines(), which
 * paint() calls, so the drawn text and the reported lines come from the same place.
 */
#include "editor/window/HeaderMetricsComponent.h"

#include "curve/CurveDocument.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

HeaderMetricsComponent::HeaderMetricsComponent (CurveDocument& curveDocument, std::function<bool()> show)
    : document (curveDocument)
    , showMetrics (std::move (show))
    , documentSubscription (curveDocument.subscribe (*this))
{
    setOpaque (false);
    setTooltip ("Curve Quality: how smooth and moderate the curve is (a flat curve scores 100%).\n"
                "Calibration Confidence, the score of a free calibration (without a guided session): how far the calibration "
                "behind the curve can be trusted, from how many bands were calibrated, how steady the commits were and how well "
                "revisits agreed. It shows once a band is calibrated.\n"
                "Guided Confidence (after a guided session): how far each band's value may be off, in dB, from the spread "
                "of its blind repeats; the figure is the RMS over the bands.\n"
                "Settings can hide both.");
}

juce::StringArray HeaderMetricsComponent::getShownLines() const
{
    // Without a showMetrics callback the lines are shown; only a callback returning false hides
    // them, and the metrics are then not recomputed either.
    if (showMetrics != nullptr && ! showMetrics())
        return {};

    document.recomputeMetrics();

    // A curve with guided matches shows how far they can be trusted, in dB; one calibrated
    // freely keeps the score it has always had.
    const auto guided = document.activeStatistics().guided.overallConfidence();

    // A negative figure selects the free calibration's score, while exactly 0.0 still counts as a
    // guided result.
    if (guided >= 0.0f)
        return { curveQualityText (document.getCurveQuality()), guidedConfidenceText (guided) };

    return { curveQualityText (document.getCurveQuality()),
             calibrationConfidenceText (document.getCalibrationConfidence(), document.getStatistics().getNumCalibratedBands()) };
}

void HeaderMetricsComponent::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (2);
    const auto lines = getShownLines();

    // Both lines in one size: a narrow header must not set the longer one smaller.
    g.setColour (Palette::textDim);
    g.setFont (makeFont (sharedFittingHeight (lines, (float) area.getWidth(), 11.0f, 8.0f)));

    // Each line takes 14 pixels off the top: a component 32 high leaves 28 after the inset, just
    // enough for two. The scale of 1.0 keeps the text from being squeezed sideways.
    for (const auto& line : lines)
        g.drawFittedText (line, area.removeFromTop (14), juce::Justification::centredLeft, 1, 1.0f);
}
