#include "editor/window/HeadroomControl.h"

#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

HeadroomControl::HeadroomControl()
{
    safeHeadroomToggle.setComponentID ("safeHeadroomToggle");
    headroomGainLabel.setComponentID ("headroomGainLabel");
    safeHeadroomToggle.onClick = [this] {
        if (onSwitch != nullptr)
            onSwitch (safeHeadroomToggle.getToggleState());
    };
}

void HeadroomControl::addTo (juce::Component& window)
{
    safeHeadroomToggle.setColour (juce::ToggleButton::textColourId, Palette::text);
    safeHeadroomToggle.setTooltip (tooltip);
    window.addAndMakeVisible (safeHeadroomToggle);

    headroomGainLabel.setColour (juce::Label::textColourId, Palette::textDim);
    headroomGainLabel.setFont (makeFont (11.0f));
    headroomGainLabel.setJustificationType (juce::Justification::centredLeft);
    headroomGainLabel.setTooltip (tooltip);
    window.addAndMakeVisible (headroomGainLabel);
}

void HeadroomControl::layOut (const EditorLayout& layout)
{
    safeHeadroomToggle.setBounds (layout.headroomToggle);
    headroomGainLabel.setBounds (layout.headroomGainLabel);
}

juce::String HeadroomControl::gainText (bool on, float gainDb)
{
    if (! on)
        return {};

    // Never "-0.0": a curve that only cuts is not lowered.
    const float shown = std::round (gainDb * 10.0f) / 10.0f;
    return "Output " + juce::String (shown < 0.0f ? shown : 0.0f, 1) + " dB";
}

void HeadroomControl::show (bool on, float gainDb)
{
    if (safeHeadroomToggle.getToggleState() != on)
        safeHeadroomToggle.setToggleState (on, juce::dontSendNotification);

    const auto text = gainText (on, gainDb);

    if (headroomGainLabel.getText() != text)
        headroomGainLabel.setText (text, juce::dontSendNotification);
}
