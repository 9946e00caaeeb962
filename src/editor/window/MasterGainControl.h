#pragma once

#include "editor/window/EditorLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <limits>
#include <memory>

/** The master gain: its label and slider, attached to the host's parameter. It sets only the
    level of the calibration noise; the corrected music has no output gain stage, and the
    texts must not suggest one.

    The slider is a direct child of the window with its member name as component ID. What a
    change means for the edit history belongs to the window, which sets the slider's
    callbacks; this keeps what the window needs to tell its own changes from the host's. */
class MasterGainControl : private juce::Slider::Listener
{
public:
    MasterGainControl();
    ~MasterGainControl() override;

    /** The reference noise's RMS in dBFS at a master level, as the processor plays it. The
        box and the tooltip show it beside the bare setting; without it they show the setting
        alone. */
    std::function<float (float masterLevel)> referenceLevelDbfs;

    /** Shows the level again after what it depends on (the listening level's scale) changed. */
    void refreshLevelText();

    /** Connects the slider to the master gain parameter, when the processor has one. */
    void attach (juce::AudioProcessorValueTreeState& tree);

    /** Styles the label and the slider and adds them to `window`. Called after `attach`, so
        the text box is made with the parameter's text. */
    void addTo (juce::Component& window);

    void layOut (const EditorLayout& layout);

    float getValue() const { return (float) masterGainSlider.getValue(); }

    /** Moves the slider as the window's own change (opening a curve, a reset), which is not an
        edit step of its own. */
    void setValueFromWindow (float value, bool notify);

    /** True while the window itself moves the slider. */
    bool isSetByWindow() const noexcept { return windowSetsMaster; }

    /** Runs `change` as one of the window's own changes. */
    template <typename Change>
    void changeFromWindow (Change&& change)
    {
        const juce::ScopedValueSetter<bool> windowWrites (windowSetsMaster, true);
        change();
    }

    /** The value before the latest change, which an edit step from outside starts from; each
        call moves it on to the current value. */
    float takePreviousValue();

    static constexpr const char* labelTooltip = "Level of the test noise only; your music is not affected.";

    juce::Label masterGainLabel;
    juce::Slider masterGainSlider;

private:
    void sliderValueChanged (juce::Slider*) override;
    float levelAt (float masterLevel) const;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool windowSetsMaster = false;
    float lastValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (MasterGainControl)
};
