#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZadaruzorOvovadidedAudioProcessorEditor;

/** The graph of the correction curve with one draggable node per band.

    For now it draws its frame only; the grid, the curve, the nodes and the mouse gestures
    that calibrate a band are the graph's own work and come next. */
class FrequencyGraphComponent : public juce::Component,
                                public juce::SettableTooltipClient
{
public:
    explicit FrequencyGraphComponent (ZadaruzorOvovadidedAudioProcessorEditor& owner);

    void paint (juce::Graphics&) override;

private:
    ZadaruzorOvovadidedAudioProcessorEditor* editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyGraphComponent)
};
