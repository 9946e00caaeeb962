/*
 * Draws the standard JUCE controls and message boxes in the palette's colours. The constructor
 * registers default colours, and JUCE then calls the draw overrides whenever a control paints;
 * those that read findColour also honour a colour set on the control itself. Buttons and text
 * fields look at their parent to find out whether they sit in an alert window, and labels whether
 * they sit in a CompactComboBox, and change their drawing accordingly. Cases without special
 * treatment go back to LookAndFeel_V4. The static helpers hold the geometry and fills the draw
 * methods use, and no drawing state is kept between calls.
 */
#include "editor/look/SonvelLookAndFeel.h"

#include "editor/look/CompactComboBox.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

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

/** The frame of a text field in a message box: well above the panel in brightness. */
const juce::Colour alertFieldFrame = Palette::outline.brighter (0.6f);

// The knob is 4 less than the track's height, which leaves 2 pixels above and below it. The
// caption starts 8 pixels after the 36-pixel track.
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
    setColour (juce::AlertWindow::backgroundColourId, Palette::panel);
    setColour (juce::AlertWindow::textColourId, Palette::text);
    setColour (juce::AlertWindow::outlineColourId, Palette::outline);
}

// Settles the fill first, then the frame, then the message-box accent on top. Disabled outranks
// held, and held outranks hovered; the toggle tint is mixed in before them, so holding or hovering
// a lit button alters its lit colour, while disabling it drops that colour.
void SonvelLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                              juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    auto colour = backgroundColour;
    const auto enabled = button.isEnabled();

    // Amber underneath: an opaque on-colour hides it, a translucent one picks up the tint.
    if (button.getToggleState())
        colour = Palette::accentAmber.withAlpha (0.22f).overlaidWith (colour);

    if (! enabled)
        colour = disabledFill();
    else if (shouldDrawButtonAsDown)
        colour = pressedFill (colour);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.12f);

    const auto area = outlineArea (button.getLocalBounds());

    g.setColour (colour);
    g.fillRoundedRectangle (area, cornerSize);

    // The cyan frame also needs the button to be enabled, so a disabled one keeps the thin,
    // fainter outline even if it is reported as down.
    g.setColour (enabled && shouldDrawButtonAsDown ? Palette::accentCyan : Palette::outline.withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.drawRoundedRectangle (area, cornerSize, enabled && shouldDrawButtonAsDown ? 1.5f : 1.0f);

    // In a message box, the button that Return presses says so with an accent frame: the
    // focused button, or while none has the focus, the box's default one.
    if (auto* box = dynamic_cast<juce::AlertWindow*> (button.getParentComponent()); box != nullptr && buttonReturnPresses (*box) == &button)
    {
        g.setColour (Palette::accentCyan);
        // Half a pixel further in than the ordinary frame, so the 1.5-pixel stroke covers 0.25 to
        // 1.75 pixels from the edge and is not clipped.
        g.drawRoundedRectangle (area.reduced (0.5f), cornerSize, 1.5f);
    }
}

// Looks only at the box's direct children and returns null if no button there has the focus or is
// registered for Return.
const juce::Button* SonvelLookAndFeel::buttonReturnPresses (const juce::AlertWindow& box)
{
    const juce::Button* byDefault = nullptr;

    for (auto* child : box.getChildren())
    {
        if (auto* b = dynamic_cast<const juce::Button*> (child))
        {
            // Focus wins wherever the button stands in the order, so the search cannot stop at the
            // default: with a default OK first and a focused Cancel second, Cancel is returned.
            if (b->hasKeyboardFocus (false))
                return b;

            // The first button registered for Return is kept; later ones do not replace it.
            if (byDefault == nullptr && b->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)))
                byDefault = b;
        }
    }

    return byDefault;
}

// Lays 35 % cyan over the base. The panel colour (35, 40, 50) becomes roughly (35, 96, 122), so
// green and blue rise while red hardly moves.
juce::Colour SonvelLookAndFeel::pressedFill (juce::Colour base)
{
    // Brightening alone barely shows on the dark panel; the tint does at a glance.
    return base.overlaidWith (Palette::accentCyan.withAlpha (0.35f));
}

void SonvelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (button.isEnabled())
    {
        LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // V4 halves the alpha of the state's text colour; an on-colour dark enough for an amber
    // fill would vanish on the disabled panel.
    const auto font = getTextButtonFont (button, button.getHeight());
    // Only the colour is meant to differ from an enabled button, so the font is the one
    // getTextButtonFont gives for this height.
    g.setFont (font);
    g.setColour (Palette::textDim.withMultipliedAlpha (0.6f));

    // A button 100 wide and 30 high gets a vertical indent of 4 and a corner size of 15. A free
    // side is then indented by 2 + 15 / 2 = 9 and a side joined to a neighbour by 2 + 15 / 4 = 5,
    // each capped at 60 % of the font height.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSizeInt = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSizeInt / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSizeInt / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // On a very narrow button the indents can use up the whole width; nothing is drawn then.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2, juce::Justification::centred, 2);
}

juce::Rectangle<int> SonvelLookAndFeel::toggleCaptionArea (juce::Rectangle<int> bounds)
{
    // A toggle 100 wide leaves a caption 56 wide starting at 44. At 44 or less the width stops at
    // 0 and the rectangle counts as empty.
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

    // Being on outranks hovering, so a lit switch does not change under the mouse.
    if (isOn)
        trackColour = Palette::accentGreen.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        trackColour = Palette::outline.brighter (0.1f);

    // Centres the track vertically; in a toggle 30 high it starts at 15 - 9 = 6.
    const auto trackY = bounds.getY() + bounds.getHeight() / 2 - switchHeight / 2;

    g.setColour (trackColour);
    g.fillRoundedRectangle ((float) bounds.getX(), (float) trackY, (float) switchWidth, (float) switchHeight, (float) switchHeight / 2.0f);

    // The knob keeps 2 pixels to the track's end in both positions: 36 - 14 - 2 = 20 when on, 2
    // when off. Changing the switch or knob size means changing these numbers too.
    const auto knobX = bounds.getX() + (isOn ? 20 : 2);

    g.setColour (Palette::text);
    g.fillEllipse ((float) knobX, (float) (trackY + 2), (float) knobSize, (float) knobSize);

    const auto caption = toggleCaptionArea (bounds);

    if (caption.isEmpty())
        return;

    // The caption colour comes straight from the palette, so a textColourId set on a single toggle
    // has no effect here.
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

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);

    // The chevron is centred on the arrow area JUCE passes in, not on the whole box.
    const auto cx = (float) (buttonX + buttonW / 2);
    const auto cy = (float) (buttonY + buttonH / 2);

    // The path stays open and is stroked rather than filled, which gives two rounded arms, 10 wide
    // and 4.5 high.
    juce::Path chevron;
    chevron.startNewSubPath (cx - 5.0f, cy - 1.0f);
    chevron.lineTo (cx, cy + 3.5f);
    chevron.lineTo (cx + 5.0f, cy - 1.0f);

    g.setColour (Palette::textDim);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SonvelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Runs first because it sets the label's bounds and font, and both are read below.
    LookAndFeel_V4::positionComboBoxText (box, label);

    // The border counts towards the height because the text gets only what is left inside it. A
    // 16-pixel font with 1-pixel borders makes a label 18 high, centred where V4 had put it, which
    // leaves no room for a second line; a label already lower than that keeps its height.
    const auto lineHeight = juce::roundToInt (label.getFont().getHeight()) + label.getBorderSize().getTopAndBottom();
    label.setBounds (label.getBounds().withSizeKeepingCentre (label.getWidth(), std::min (label.getHeight(), lineHeight)));
}

juce::Rectangle<int> SonvelLookAndFeel::labelTextArea (juce::Label& label)
{
    return label.getBorderSize().subtractedFrom (label.getLocalBounds());
}

void SonvelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* box = dynamic_cast<CompactComboBox*> (label.getParentComponent());

    // During editing the label holds a text editor, so V4's drawing is used and no caption is
    // painted behind it.
    if (box == nullptr || label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto font = getLabelFont (label);
    const auto area = labelTextArea (label);

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    // One line at a minimum scale of 1.0 means the text is never squeezed to fit. The caption must
    // therefore be chosen for the same width and font it is drawn with.
    g.drawFittedText (box->captionFor ((float) area.getWidth(), font), area, label.getJustificationType(), 1, 1.0f);
}

//==============================================================================
namespace
{
constexpr int alertMargin = 20;
constexpr int alertIconSize = 26;
constexpr int alertIconGap = 14;

// Draws a rounded amber triangle for a warning and a cyan disc for other types. The caller has to
// filter out NoIcon, which would otherwise come out as a question mark.
void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    juce::Path shape;
    juce::String glyph;
    juce::Colour colour;

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        shape.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        shape = shape.createPathWithRoundedCorners (3.0f);
        glyph = "!";
        colour = Palette::accentAmber;
    }
    else
    {
        shape.addEllipse (area);
        glyph = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        colour = Palette::accentCyan;
    }

    g.setColour (colour);
    g.fillPath (shape);

    // The glyph takes the dark background colour, so it stands out against the bright shape.
    g.setColour (Palette::background);
    g.setFont (makeFont (area.getHeight() * 0.62f, true));
    // A triangle is widest at its base, so its glyph is centred in the lower three quarters: in a
    // 26-pixel icon that moves it down by 3.25 pixels.
    g.drawText (glyph, area.withTrimmedTop (type == juce::MessageBoxIconType::WarningIcon ? area.getHeight() * 0.25f : 0.0f), juce::Justification::centred, false);
}
} // namespace

juce::Rectangle<float> SonvelLookAndFeel::alertIconArea (juce::Rectangle<int> bounds)
{
    // Depends only on the top-left corner of the bounds, so the icon stays put as the box grows.
    return juce::Rectangle<float> ((float) (bounds.getX() + alertMargin), (float) (bounds.getY() + alertMargin), (float) alertIconSize, (float) alertIconSize);
}

juce::Rectangle<float> SonvelLookAndFeel::alertTextArea (juce::Rectangle<int> bounds, bool hasIcon)
{
    // With an icon the text starts at 20 + 26 + 14 = 60, otherwise at 20. A box 400 wide thus
    // leaves 320 or 360 for the text after the right margin.
    const auto left = alertMargin + (hasIcon ? alertIconSize + alertIconGap : 0);
    return bounds.withTrimmedLeft (left).withTrimmedRight (alertMargin).withTrimmedTop (alertMargin + 3).toFloat();
}

// The text area JUCE passes in is ignored; alertTextArea decides the place, so icon and title keep
// a fixed distance.
void SonvelLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds();

    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (bounds, 1);

    const auto hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;

    if (hasIcon)
        drawAlertIcon (g, alert.getAlertType(), alertIconArea (bounds));

    // The framework lays the text out for a gutter wider than this one, so it always fits.
    const auto text = alertTextArea (bounds, hasIcon);
    // Making the area exactly as high as the layout starts the text at the top whatever its
    // vertical justification, and making it at least as wide keeps a wide layout from shifting
    // left into the icon.
    textLayout.draw (g, text.withWidth (juce::jmax (text.getWidth(), textLayout.getWidth())).withHeight (textLayout.getHeight()));
}

int SonvelLookAndFeel::getAlertWindowButtonHeight()
{
    return 30;
}

juce::Font SonvelLookAndFeel::getAlertWindowTitleFont()
{
    return makeFont (17.0f, true);
}

juce::Font SonvelLookAndFeel::getAlertWindowMessageFont()
{
    return makeFont (14.0f);
}

juce::Font SonvelLookAndFeel::getAlertWindowFont()
{
    return makeFont (12.0f);
}

void SonvelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only an editor placed directly in an alert window gets the plain fill; its frame comes
    // separately from drawTextEditorOutline.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void SonvelLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    // V4 gives a field in an alert window only a line under it, which reads as no field at all.
    // The alert window gives its fields the combo-box outline, which is too close to the
    // box's own panel to read as a frame; these colours are fixed here instead.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    // The focused field differs in thickness as well as colour. A read-only field keeps the idle
    // frame even with the focus, as nothing can be typed there.
    g.setColour (focused ? Palette::accentCyan : alertFieldFrame);
    g.drawRect (0, 0, width, height, focused ? 2 : 1);
}
