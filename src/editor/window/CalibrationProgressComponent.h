#pragma once

#include "curve/CurveDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** How many of the 24 bands have been calibrated, as text above a bar. Below 29 pixels of
    text height it falls back to one shorter line. */
class CalibrationProgressComponent : public juce::Component,
                                     public juce::SettableTooltipClient,
                                     private CurveDocument::Listener
{
public:
    explicit CalibrationProgressComponent (CurveDocument& document);

    void paint (juce::Graphics&) override;

private:
    // Every band edit, commit or restore may change what it shows.
    void bandValueChanged (int) override { repaint(); }
    void documentChanged() override { repaint(); }

    CurveDocument& document;
    CurveDocument::Subscription documentSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationProgressComponent)
};
