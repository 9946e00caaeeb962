#include "editor/window/MasterGainControl.h"

#include "curve/NumberFormatting.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/Palette.h"
#include "engine/ParameterIds.h"

#include <cmath>

MasterGainControl::MasterGainControl()
{
    masterGainLabel.setComponentID ("masterGainLabel");
    masterGainSlider.setComponentID ("masterGainSlider");
    masterGainSlider.setRange (0.0, 1.0, 0.001);
    masterGainSlider.addListener (this);
}

MasterGainControl::~MasterGainControl()
{
    masterGainSlider.removeListener (this);
}

float MasterGainControl::levelAt (float masterLevel) const
{
    return referenceLevelDbfs != nullptr ? referenceLevelDbfs (masterLevel) : std::numeric_limits<float>::quiet_NaN();
}

void MasterGainControl::refreshLevelText()
{
    // The parameter's own text stays the bare setting for hosts; the box says what it gives.
    masterGainSlider.textFromValueFunction = [this] (double value) {
        const auto level = levelAt ((float) value);
        return std::isnan (level) ? formatFixedPoint (value, 3) : masterGainText ((float) value, level);
    };
    masterGainSlider.valueFromTextFunction = [this] (const juce::String& text) {
        return (double) masterGainFromText (text, levelAt (1.0f), getValue());
    };
    masterGainSlider.updateText();
    sliderValueChanged (&masterGainSlider);
}

void MasterGainControl::sliderValueChanged (juce::Slider*)
{
    const auto level = levelAt (getValue());
    masterGainSlider.setTooltip (masterGainTooltip (std::isnan (level) ? -std::numeric_limits<float>::infinity() : level));
}

void MasterGainControl::attach (juce::AudioProcessorValueTreeState& tree)
{
    if (auto* parameter = tree.getParameter (ParameterIds::masterGain))
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ParameterIds::masterGain, masterGainSlider);

        // The attachment hands the slider the parameter's value at once only on JUCE's message
        // thread. A Linux host builds the window on its own UI thread before the plug-in has
        // taken that thread over, and the value then arrives by message later: the window
        // would start from the slider's blank 0 and take the arrival for a change by the host,
        // an undo step back to 0 and silence. The slider starts from the true value instead,
        // so the late arrival changes nothing.
        masterGainSlider.setValue (parameter->convertFrom0to1 (parameter->getValue()), juce::dontSendNotification);
    }

    lastValue = getValue();

    // After the attachment, which puts the parameter's bare text in the box.
    refreshLevelText();
}

void MasterGainControl::addTo (juce::Component& window)
{
    masterGainLabel.setText ("Master Gain", juce::dontSendNotification);
    masterGainLabel.setColour (juce::Label::textColourId, Palette::text);
    masterGainLabel.setJustificationType (juce::Justification::centredLeft);
    masterGainLabel.setTooltip (labelTooltip);
    window.addAndMakeVisible (masterGainLabel);

    masterGainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    masterGainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 124, 18);
    masterGainSlider.setColour (juce::Slider::trackColourId, Palette::accentAmber);
    masterGainSlider.setColour (juce::Slider::thumbColourId, Palette::text);
    masterGainSlider.setColour (juce::Slider::textBoxTextColourId, Palette::text);
    masterGainSlider.setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
    masterGainSlider.setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    refreshLevelText();

    // Reached with Tab like every other control; the arrow keys then move it.
    masterGainSlider.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (masterGainSlider);
}

void MasterGainControl::layOut (const EditorLayout& layout)
{
    masterGainLabel.setBounds (layout.masterGainLabel);
    masterGainSlider.setBounds (layout.masterGainSlider);
}

void MasterGainControl::setValueFromWindow (float value, bool notify)
{
    changeFromWindow ([&] { masterGainSlider.setValue (value, notify ? juce::sendNotificationSync : juce::dontSendNotification); });
}

float MasterGainControl::takePreviousValue()
{
    const auto previous = lastValue;
    lastValue = getValue();
    return previous;
}
