#pragma once

#include "curve/CurveDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Curve Quality and Calibration Confidence in the middle of the header, while `showMetrics`
    says so (the Settings switch). It reads the document when it paints and keeps nothing, so
    it can never show stale scores. */
class HeaderMetricsComponent : public juce::Component,
                               public juce::SettableTooltipClient,
                               private CurveDocument::Listener
{
public:
    HeaderMetricsComponent (CurveDocument& document, std::function<bool()> showMetrics);

    /** The lines paint draws, top first: none while the metrics are switched off. */
    juce::StringArray getShownLines() const;

    void paint (juce::Graphics&) override;

private:
    // Every band edit, commit or restore may change what it shows.
    void bandValueChanged (int) override { repaint(); }
    void documentChanged() override { repaint(); }

    CurveDocument& document;
    std::function<bool()> showMetrics;
    CurveDocument::Subscription documentSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderMetricsComponent)
};
