/*
 * Keeps a toggle and a gain label in step with the values given to show(), and passes the user's
 * clicks out through onSwitch. The two directions stay apart because show() changes the controls
 * without sending notifications.
 */
#include "editor/window/HeadroomControl.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <algorithm>

HeadroomControl::HeadroomControl()
{
    safeHeadroomToggle.setComponentID ("safeHeadroomToggle");
    headroomGainLabel.setComponentID ("headroomGainLabel");
    // onSwitch is looked up at each click, so it may be set after construction; until then a click
    // only flips the toggle.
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

    // A curve that only cuts is not lowered: its output shows 0.0.
    return "Output " + formatDecibels (std::min (gainDb, 0.0f)) + " dB";
}

void HeadroomControl::show (bool on, float gainDb)
{
    // With a notification, following the processor's state would come back through onSwitch as if
    // the user had clicked.
    if (safeHeadroomToggle.getToggleState() != on)
        safeHeadroomToggle.setToggleState (on, juce::dontSendNotification);

    const auto text = gainText (on, gainDb);

    if (headroomGainLabel.getText() != text)
        headroomGainLabel.setText (text, juce::dontSendNotification);
}
