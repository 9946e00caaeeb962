#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A transparent area over the window's title: releasing a press on it runs `onClick`,
    which the editor points at its About overlay. The title label itself takes no clicks,
    so the label keeps its plain drawing and this component owns the interaction. */
class AboutHotspotComponent : public juce::Component
{
public:
    AboutHotspotComponent();

    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutHotspotComponent)
};
