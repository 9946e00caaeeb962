#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CurveDocument;

/** Curve Quality and Calibration Confidence in the middle of the header, while `showMetrics`
    says so (the Settings switch). It reads the document when it paints and keeps nothing, so
    it can never show stale scores. */
class HeaderMetricsComponent : public juce::Component,
                               public juce::SettableTooltipClient
{
public:
    HeaderMetricsComponent (CurveDocument& document, std::function<bool()> showMetrics);

    /** The lines paint draws, top first: none while the metrics are switched off. */
    juce::StringArray getShownLines() const;

    void paint (juce::Graphics&) override;

private:
    CurveDocument& document;
    std::function<bool()> showMetrics;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderMetricsComponent)
};
