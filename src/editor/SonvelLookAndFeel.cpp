/*
 * Draws the standard controls in the window's palette. The constructor stores the colours as
 * defaults that JUCE looks up later, while the drawing methods work from their arguments and keep
 * no state between repaints. Buttons and combo boxes share one shape, a rounded fill under a
 * one-pixel outline of the same rectangle. Toggles are drawn as a track with a knob, and
 * toggleCaptionArea decides where their text goes.
 */
#include "editor/SonvelLookAndFeel.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"

#include <algorithm>

namespace
{
/** Half a pixel in and one pixel smaller, so a one-pixel outline lands on whole pixels. */
juce::Rectangle<float> outlineArea (juce::Rectangle<int> bounds)
{
    return { (float) bounds.getX() + 0.5f,
             (float) bounds.getY() + 0.5f,
             (float) std::max (0, bounds.getWidth() - 1),
             (float) std::max (0, bounds.getHeight() - 1) };
}

// The knob sits 2 pixels inside the track, since 14 is 18 less twice 2, and the caption starts 8
// pixels after the track ends.
constexpr int switchWidth = 36;
constexpr int switchHeight = 18;
constexpr int knobSize = 14;
constexpr int captionIndent = 44;
} // namespace

SonvelLookAndFeel::SonvelLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::outline.brighter (0.2f));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::text);
    setColour (juce::TextButton::buttonColourId, Palette::panel);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::Slider::trackColourId, Palette::outline);
    setColour (juce::Slider::thumbColourId, Palette::text);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
}

void SonvelLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                              juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    auto colour = backgroundColour;

    // Amber underneath: an opaque on-colour hides it, a translucent one picks up the tint.
    if (button.getToggleState())
        colour = Palette::accentAmber.withAlpha (0.22f).overlaidWith (colour);

    // Pressed wins over highlighted, and both brighten the colour after the toggle tint, so a
    // button that is on still reacts to the mouse.
    if (shouldDrawButtonAsDown)
        colour = colour.brighter (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.12f);

    const auto area = outlineArea (button.getLocalBounds());

    g.setColour (colour);
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

juce::Rectangle<int> SonvelLookAndFeel::toggleCaptionArea (juce::Rectangle<int> bounds)
{
    // A toggle 200 wide at x 0 gives a caption from 44 that is 156 wide; one 40 wide gives width
    // 0, not -4, and so counts as empty.
    return { bounds.getX() + captionIndent, bounds.getY(), std::max (0, bounds.getWidth() - captionIndent), bounds.getHeight() };
}

void SonvelLookAndFeel::drawToggleButton (juce::Graphics& g,
                                          juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted,
                                          bool /*shouldDrawButtonAsDown*/)
{
    const auto bounds = button.getLocalBounds();
    const auto isOn = button.getToggleState();

    auto trackColour = Palette::outline;

    if (isOn)
        trackColour = Palette::accentGreen.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        trackColour = Palette::outline.brighter (0.1f);

    // Centres the track in whole pixels: a toggle 42 high puts it at 21 - 9 = 12 and the knob at
    // 14.
    const auto trackY = bounds.getY() + bounds.getHeight() / 2 - switchHeight / 2;

    g.setColour (trackColour);
    g.fillRoundedRectangle ((float) bounds.getX(), (float) trackY, (float) switchWidth, (float) switchHeight, (float) switchHeight / 2.0f);

    // The on position leaves the same 2 pixels at the right end: 36 - 14 - 2 = 20. A change of
    // track or knob size has to be carried over here by hand.
    const auto knobX = bounds.getX() + (isOn ? 20 : 2);

    g.setColour (Palette::text);
    g.fillEllipse ((float) knobX, (float) (trackY + 2), (float) knobSize, (float) knobSize);

    const auto caption = toggleCaptionArea (bounds);

    if (caption.isEmpty())
        return;

    g.setColour (Palette::text);
    g.setFont (makeFont (12.0f));
    g.drawFittedText (button.getButtonText(), caption, juce::Justification::centredLeft, 1);
}

void SonvelLookAndFeel::drawComboBox (juce::Graphics& g,
                                      int width,
                                      int height,
                                      bool /*isButtonDown*/,
                                      int buttonX,
                                      int buttonY,
                                      int buttonW,
                                      int buttonH,
                                      juce::ComboBox& box)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) std::max (0, width - 1), (float) std::max (0, height - 1));

    // Looked up through the box, so a colour set on one box overrides the default from the
    // constructor.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);

    const auto cx = (float) (buttonX + buttonW / 2);
    const auto cy = (float) (buttonY + buttonH / 2);

    juce::Path chevron;
    // The arms reach 5 pixels to each side of the button's centre, and the tip lies 4.5 below
    // their ends. The path is left open, so it is stroked and not filled.
    chevron.startNewSubPath (cx - 5.0f, cy - 1.0f);
    chevron.lineTo (cx, cy + 3.5f);
    chevron.lineTo (cx + 5.0f, cy - 1.0f);

    g.setColour (Palette::textDim);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SonvelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The base call comes first because it sets the font and bounds that the next lines read.
    LookAndFeel_V4::positionComboBoxText (box, label);

    // A label takes as many lines as fit its height, so the height is cut to one: a 16-pixel font
    // with 1-pixel borders above and below gives 18. A label that is already lower keeps its
    // height.
    const auto lineHeight = juce::roundToInt (label.getFont().getHeight()) + label.getBorderSize().getTopAndBottom();
    label.setBounds (label.getBounds().withSizeKeepingCentre (label.getWidth(), std::min (label.getHeight(), lineHeight)));
}
