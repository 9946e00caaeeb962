#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's dark theme on top of LookAndFeel_V4's dark scheme: the palette as the
    default colours of the standard controls, rounded text buttons, a switch-style toggle
    and a rounded combo box with an open chevron. Fonts stay the V4 ones; each drawing site
    picks its own size through makeFont.

    Combo box text is kept on one line: the window's width box is narrower than its items at
    the default size, and V4 would wrap the item onto a second line inside a 42-pixel box. */
class SonvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SonvelLookAndFeel();

    void drawButtonBackground (juce::Graphics&,
                               juce::Button&,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics&,
                           juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&,
                       int width,
                       int height,
                       bool isButtonDown,
                       int buttonX,
                       int buttonY,
                       int buttonW,
                       int buttonH,
                       juce::ComboBox&) override;

    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** Where drawToggleButton puts the caption; empty when the toggle is too narrow for one. */
    static juce::Rectangle<int> toggleCaptionArea (juce::Rectangle<int> bounds);

    static constexpr float cornerSize = 8.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvelLookAndFeel)
};
