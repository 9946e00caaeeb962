#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CurveRowComponent;

/** A transparent area over a library row's name: the name reads as something to click (a
    pointing hand), a press selects the row and a double-click opens its curve, exactly as on
    the rest of the row. */
class NameHotspot : public juce::Component
{
public:
    explicit NameHotspot (CurveRowComponent& row);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    CurveRowComponent& row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameHotspot)
};
