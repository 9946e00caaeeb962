#pragma once

#include "editor/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CompactComboBox;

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

    /** A disabled button's text is dim whatever its state, since its on-colour is chosen to
        stand on a lit fill that a disabled button does not draw. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The fills drawButtonBackground uses: a held button takes a cyan tint and frame, a
        disabled one the plain panel whatever its toggle state, so a lit Current in a mode
        where it cannot be used does not look like a live control. */
    static juce::Colour pressedFill (juce::Colour base);

    /** The button of a message box that Return presses: the focused one, else the default. */
    static const juce::Button* buttonReturnPresses (const juce::AlertWindow& box);
    static juce::Colour disabledFill() { return Palette::background.interpolatedWith (Palette::panel, 0.6f); }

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

    /** A CompactComboBox's text is drawn as its full item text when that fits and as the
        item's short caption otherwise, never cut to "..."; every other label as V4 draws it. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Where a label's text goes: its bounds less its border. */
    static juce::Rectangle<int> labelTextArea (juce::Label&);

    //==============================================================================
    // Message boxes and questions (SonvelAlertWindow): the panel colour, a small icon in a
    // gutter beside the title instead of V4's large one under it, and framed text fields.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    /** Where drawAlertBox puts the icon and the text block in an alert window `bounds` in size. */
    static juce::Rectangle<float> alertIconArea (juce::Rectangle<int> bounds);
    static juce::Rectangle<float> alertTextArea (juce::Rectangle<int> bounds, bool hasIcon);

    /** Where drawToggleButton puts the caption; empty when the toggle is too narrow for one. */
    static juce::Rectangle<int> toggleCaptionArea (juce::Rectangle<int> bounds);

    static constexpr float cornerSize = 8.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvelLookAndFeel)
};
