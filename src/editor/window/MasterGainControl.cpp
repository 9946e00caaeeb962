#include "editor/window/MasterGainControl.h"

#include "editor/look/Palette.h"
#include "engine/ParameterIds.h"

MasterGainControl::MasterGainControl()
{
    masterGainLabel.setComponentID ("masterGainLabel");
    masterGainSlider.setComponentID ("masterGainSlider");
    masterGainSlider.setRange (0.0, 1.0, 0.001);
}

void MasterGainControl::attach (juce::AudioProcessorValueTreeState& tree)
{
    if (tree.getParameter (ParameterIds::masterGain) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ParameterIds::masterGain, masterGainSlider);

    lastValue = getValue();
}

void MasterGainControl::addTo (juce::Component& window)
{
    masterGainLabel.setText ("Master Gain", juce::dontSendNotification);
    masterGainLabel.setColour (juce::Label::textColourId, Palette::text);
    masterGainLabel.setJustificationType (juce::Justification::centredLeft);
    masterGainLabel.setTooltip (labelTooltip);
    window.addAndMakeVisible (masterGainLabel);

    masterGainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    masterGainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 18);
    masterGainSlider.setColour (juce::Slider::trackColourId, Palette::accentAmber);
    masterGainSlider.setColour (juce::Slider::thumbColourId, Palette::text);
    masterGainSlider.setColour (juce::Slider::textBoxTextColourId, Palette::text);
    masterGainSlider.setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
    masterGainSlider.setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    masterGainSlider.setTooltip (sliderTooltip);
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
