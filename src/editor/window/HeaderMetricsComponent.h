#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CurveDocument;

/** Curve Quality and Calibration Confidence in the middle of the header. It reads the
    document when it paints and keeps nothing, so it can never show stale scores. */
class HeaderMetricsComponent : public juce::Component
{
public:
    explicit HeaderMetricsComponent (CurveDocument& document);

    void paint (juce::Graphics&) override;

private:
    CurveDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderMetricsComponent)
};
