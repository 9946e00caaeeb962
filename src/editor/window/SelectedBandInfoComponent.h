#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The selected band's number, centre frequency and gain, a hint line, and in fine-tune mode
    the press-and-hold Audition button. */
class SelectedBandInfoComponent : public juce::Component,
                                  public juce::SettableTooltipClient
{
public:
    SelectedBandInfoComponent();

    /** The Audition button pressed on the shown band, and released or slid off. */
    std::function<void (int band)> onAuditionStart;
    std::function<void()> onAuditionEnd;

    /** Stores and repaints only when something visible changes (a different band, the
        frequency by 0.01 Hz or the gain by 0.001 dB), since this runs on every band edit.
        Returns whether it changed. */
    bool setBandInfo (int band, double frequencyHz, float gainDb);

    /** The ear the shown value is of ("Left Ear", "Right Ear"), or empty for both ears. */
    void setEarName (const juce::String& name);

    int getBandIndex() const noexcept { return bandIndex; }
    double getBandFrequency() const noexcept { return bandFrequencyHz; }
    float getBandGain() const noexcept { return bandGainDb; }

    juce::TextButton& getAuditionButton() noexcept { return auditionButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    int bandIndex = 0;
    double bandFrequencyHz = 20.0;
    float bandGainDb = 0.0f;
    juce::String earName;

    juce::TextButton auditionButton { "Audition" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectedBandInfoComponent)
};
