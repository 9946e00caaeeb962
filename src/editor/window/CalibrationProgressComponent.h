#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CurveDocument;

/** How many of the 24 bands have been calibrated, as text above a bar. Below 29 pixels of
    text height it falls back to one shorter line. */
class CalibrationProgressComponent : public juce::Component,
                                     public juce::SettableTooltipClient
{
public:
    explicit CalibrationProgressComponent (CurveDocument& document);

    void paint (juce::Graphics&) override;

private:
    CurveDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationProgressComponent)
};
