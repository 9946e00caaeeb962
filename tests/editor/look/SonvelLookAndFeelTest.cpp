/*
 * Paints components and the accent line into off-screen images and compares single pixels with
 * expected colours, so no window is needed. The look-and-feel tests change the state of a button
 * or toggle, paint it again through render() and read one pixel per check. The accent-line test
 * calls its drawing function directly and reads alpha down one column.
 */
#include "editor/look/SonvelLookAndFeel.h"
#include "editor/look/AccentLine.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

namespace
{
juce::Image render (juce::Component& component)
{
    // The image starts cleared, so a pixel that nothing painted reads as fully transparent.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (SonvelLookAndFeel, AToggledTextButtonWithAnOpaqueOnColourDrawsExactlyThatColour)
{
    // Declared before the button so that it is destroyed after it: the button only points to it.
    SonvelLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (92, 42);
    button.setToggleState (true, juce::dontSendNotification);

    const juce::Colour onColour (0xff336699);
    button.setColour (juce::TextButton::buttonOnColourId, onColour);
    EXPECT_EQ (render (button).getPixelAt (6, 6), onColour);

    // A translucent on-colour shows the amber underneath.
    button.setColour (juce::TextButton::buttonOnColourId, onColour.withAlpha (0.5f));
    const auto tinted = render (button).getPixelAt (6, 6);
    EXPECT_GT (tinted.getRed(), onColour.getRed());

    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (render (button).getPixelAt (6, 6), Palette::panel);

    button.setLookAndFeel (nullptr);
}

TEST (SonvelLookAndFeel, ToggleSwitchTrackFollowsTheStateAndNarrowTogglesHaveNoCaption)
{
    SonvelLookAndFeel lookAndFeel;
    juce::ToggleButton toggle ("Fine-Tune With Music");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setSize (220, 42);

    // The track is 36 x 18 at the left, centred vertically; (4, 21) is track, not knob.
    EXPECT_EQ (render (toggle).getPixelAt (34, 21), Palette::outline);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (render (toggle).getPixelAt (4, 21), Palette::accentGreen.darker (0.2f));
    EXPECT_EQ (render (toggle).getPixelAt (27, 21), Palette::text) << "the knob moves right";

    // The caption starts 8 pixels after the 36-pixel track: 36 + 8 = 44, leaving 220 - 44 = 176. A
    // 40-pixel toggle ends before that, so no caption area is left.
    EXPECT_EQ (SonvelLookAndFeel::toggleCaptionArea ({ 0, 0, 220, 42 }), juce::Rectangle<int> (44, 0, 176, 42));
    EXPECT_TRUE (SonvelLookAndFeel::toggleCaptionArea ({ 0, 0, 40, 42 }).isEmpty());

    toggle.setLookAndFeel (nullptr);
}

TEST (AccentLine, CoreAndGlowScaleWithTheStripHeight)
{
    // A 14-pixel strip: core 3.08 thick, glow 9.856 thick, centred on y = 17 + 7.
    juce::Image image (juce::Image::ARGB, 200, 48, true);
    {
        juce::Graphics g (image);
        drawAccentLine (g, { 0.0f, 17.0f, 200.0f, 14.0f }, 1.0f);
    }

    const auto alphaAt = [&image] (int y) { return image.getPixelAt (100, y).getAlpha(); };

    EXPECT_GT (alphaAt (24), 230) << "core";
    // Half of 9.856 either side of y = 24 ends the glow near 19.07 and 28.93. The core ends near
    // 22.46, so row 20 is glow alone.
    EXPECT_GT (alphaAt (20), 30) << "glow above the core";
    EXPECT_LT (alphaAt (20), 80);
    EXPECT_EQ (alphaAt (18), 0) << "beyond the glow";
    EXPECT_EQ (alphaAt (30), 0);

    // Cyan on the left, amber on the right.
    EXPECT_GT (image.getPixelAt (2, 24).getBlue(), 200);
    EXPECT_GT (image.getPixelAt (197, 24).getRed(), 200);
    EXPECT_LT (image.getPixelAt (197, 24).getBlue(), 40);
}
