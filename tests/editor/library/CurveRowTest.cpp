/*
 * Checks the parts of a curve library row as plain calculations: a size goes in and rectangles
 * come out, a name and a width give a font, and a button state gives colours. The preview is
 * tested twice, first as the path built from band gains and then as pixels of an off-screen
 * snapshot. Most expected values are written out as numbers, so a change to a margin, gap or
 * colour in the row has to be repeated here.
 */
#include "editor/library/CurvePickerButton.h"
#include "editor/library/CurveRowComponent.h"
#include "editor/library/CurveRowLayout.h"
#include "editor/library/MiniCurvePreview.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/IconButton.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

// The parts of a library row that need no window: its layout, the name fitting, the icon
// colours and the preview's drawing.

TEST (CurveRowLayout, A400By52Row)
{
    // Margins of 12 at the sides and 6 above and below leave an inner area of 376 x 40 starting at
    // (12, 6).
    const auto layout = CurveRowLayout::compute (400, 52);

    // The buttons: 142 wide at the inner area's right end, delete rightmost.
    EXPECT_EQ (layout.deleteButton, juce::Rectangle<int> (360, 6, 28, 40));
    // Neighbouring buttons are 38 apart, 28 of width and a gap of 10. Four of them make 4 x 28 + 3
    // x 10 = 142.
    EXPECT_EQ (layout.duplicateButton, juce::Rectangle<int> (322, 6, 28, 40));
    EXPECT_EQ (layout.renameButton, juce::Rectangle<int> (284, 6, 28, 40));
    EXPECT_EQ (layout.exportButton, juce::Rectangle<int> (246, 6, 28, 40));

    // 234 pixels left of them: 94 for the text (labels 86 wide), a 109-wide preview at 133.
    EXPECT_EQ (layout.nameLabel, juce::Rectangle<int> (16, 6, 86, 18));
    EXPECT_EQ (layout.infoLabel, juce::Rectangle<int> (16, 24, 86, 16));
    // The hotspot spans both labels and the full inner height of 40, so it reaches 6 pixels below
    // the info label, which ends at 40.
    EXPECT_EQ (layout.nameHotspot, juce::Rectangle<int> (16, 6, 86, 40));
    EXPECT_EQ (layout.preview, juce::Rectangle<int> (133, 8, 109, 36));
    EXPECT_EQ (layout.preview.getRight(), layout.exportButton.getX() - 4);
}

TEST (CurveRowLayout, ShrinksButNeverGoesNegative)
{
    // 100 wide: only 76 for the buttons, so delete, duplicate and export keep what is left.
    const auto narrow = CurveRowLayout::compute (100, 52);
    // Space is handed out from the right: 76 - 28 - 10 - 28 - 10 = 0, which leaves nothing for the
    // rename button and whatever lies further left.
    EXPECT_EQ (narrow.deleteButton, juce::Rectangle<int> (60, 6, 28, 40));
    EXPECT_EQ (narrow.duplicateButton, juce::Rectangle<int> (22, 6, 28, 40));
    EXPECT_EQ (narrow.renameButton.getWidth(), 0);
    EXPECT_EQ (narrow.exportButton.getWidth(), 0);
    EXPECT_EQ (narrow.nameLabel.getWidth(), 0);
    EXPECT_EQ (narrow.preview.getWidth(), 0);

    // The first two sizes are smaller than the margins, 24 across and 12 down, so plain
    // subtraction would go negative. At 30 x 20 an inner area of 6 x 8 remains, too narrow for one
    // button.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 8), juce::Point<int> (30, 20) })
    {
        const auto tiny = CurveRowLayout::compute (size.x, size.y);

        for (const auto& r : { tiny.nameLabel, tiny.infoLabel, tiny.nameHotspot, tiny.preview, tiny.exportButton, tiny.renameButton, tiny.duplicateButton, tiny.deleteButton })
        {
            EXPECT_GE (r.getWidth(), 0) << size.toString();
            EXPECT_GE (r.getHeight(), 0) << size.toString();
        }
    }
}

TEST (CurveRowName, ShrinksALongNameDownTo9Point5)
{
    const auto shortName = CurveRowComponent::fitNameFont ("Flat", 86.0f);
    EXPECT_FLOAT_EQ (shortName.getHeight(), 12.0f);
    EXPECT_TRUE (shortName.isBold());

    const auto longName = CurveRowComponent::fitNameFont ("A Very Long Curve Name That Cannot Possibly Fit", 86.0f);
    EXPECT_FLOAT_EQ (longName.getHeight(), 9.5f);

    // In between: the largest half-pixel step at which the name fits the label less 6.
    const juce::String name ("Studio Headphones");
    // Less the 6, this leaves 0.1 pixel more than the name needs at 11 pixels. The spare tenth
    // keeps float rounding from deciding whether 11 fits.
    const auto labelWidth = measureTextWidth (makeFont (11.0f, true), name) + 6.0f + 0.1f;
    EXPECT_FLOAT_EQ (CurveRowComponent::fitNameFont (name, labelWidth).getHeight(), 11.0f);

    // A label narrower than 46 pixels still measures against 40.
    EXPECT_FLOAT_EQ (CurveRowComponent::fitNameFont ("Abc", 0.0f).getHeight(), 12.0f);
}

TEST (CurveRowInfo, ShowsTheModificationTimeOnTheTwelveHourClock)
{
    // juce::Time counts months from 0, so 11 is December and 0 in the next line is January. The
    // day and hour carry no leading zero, while minutes and seconds keep two digits.
    EXPECT_EQ (CurveRowComponent::modifiedText (juce::Time (2026, 11, 13, 16, 56, 25)), "Modified: 13 Dec 2026 4:56:25pm");
    EXPECT_EQ (CurveRowComponent::modifiedText (juce::Time (2026, 0, 2, 9, 5, 7)), "Modified: 2 Jan 2026 9:05:07am");
}

TEST (IconButton, LightsAmberUnderTheMouseAndRedForDelete)
{
    struct Case
    {
        IconButton::Kind kind;
        bool enabled, highlighted, down;
        juce::Colour colour;
        float backgroundAlpha;
    };

    const juce::Colour normal (180, 190, 205), disabled (90, 100, 115);

    // Pressed wins over highlighted, and counts even without it. Disabled overrides the icon
    // colour for both kinds tried, but the background still follows the mouse, with 0.3 under it
    // and 0.55 when pressed.
    const Case cases[] = {
        { IconButton::renameKind, true, false, false, normal, 0.0f },
        { IconButton::renameKind, true, true, false, juce::Colour (255, 183, 0), 0.3f },
        { IconButton::renameKind, true, true, true, juce::Colour (255, 200, 40), 0.55f },
        { IconButton::deleteKind, true, false, false, normal, 0.0f },
        { IconButton::deleteKind, true, true, false, juce::Colour (255, 82, 82), 0.3f },
        { IconButton::deleteKind, true, false, true, juce::Colour (255, 120, 120), 0.55f },
        { IconButton::exportKind, false, false, false, disabled, 0.0f },
        { IconButton::exportKind, false, true, false, disabled, 0.3f },
        { IconButton::deleteKind, false, true, true, disabled, 0.55f },
    };

    for (const auto& c : cases)
    {
        const auto look = IconButton::lookFor (c.kind, c.enabled, c.highlighted, c.down);
        EXPECT_EQ (look.iconColour, c.colour) << c.kind << c.enabled << c.highlighted << c.down;
        EXPECT_FLOAT_EQ (look.backgroundAlpha, c.backgroundAlpha) << c.kind << c.enabled << c.highlighted << c.down;
    }
}

TEST (IconButton, DrawsEachIconInsideItsDesignGrid)
{
    // Path bounds leave out any stroke thickness, so a line drawn along these paths would reach
    // past the boxes by half its width.
    const std::pair<IconButton::Kind, juce::Rectangle<float>> cases[] = {
        { IconButton::exportKind, { 4.0f, 3.0f, 16.0f, 17.0f } },
        { IconButton::renameKind, { 4.0f, 4.0f, 16.0f, 16.0f } },
        { IconButton::duplicateKind, { 4.0f, 4.0f, 16.0f, 16.0f } },
        { IconButton::deleteKind, { 3.0f, 4.0f, 18.0f, 16.0f } },
    };

    for (const auto& [kind, bounds] : cases)
        EXPECT_EQ (IconButton::makeIconPath (kind).getBounds(), bounds) << kind;
}

TEST (MiniCurvePreview, AFlatCurveIsAStraightLineAcrossTheMiddle)
{
    MiniCurvePreview preview;
    preview.setBounds (0, 0, 109, 36);

    // Empty braces mean 0 dB in all bands. The path keeps 4 pixels free at each side, so it runs
    // from x = 4 to 105, at half of the 36-pixel height.
    const auto path = MiniCurvePreview::makeCurvePath ({}, preview.getLocalBounds().toFloat());
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (4.0f, 18.0f, 101.0f, 0.0f));

    // Drawn: the stroke colour along the middle row from end to end, nothing above or below.
    const auto image = preview.createComponentSnapshot (preview.getLocalBounds(), true, 1.0f);
    const auto stroke = Palette::accentCyan.interpolatedWith (Palette::accentAmber, 0.5f);

    for (const auto x : { 6, 30, 54, 80, 102 })
    {
        // Colour and opacity are checked apart, because anti-aliasing may leave the line slightly
        // transparent without changing its hue.
        EXPECT_EQ (image.getPixelAt (x, 18).withAlpha (1.0f), stroke) << x;
        EXPECT_GT (image.getPixelAt (x, 18).getAlpha(), 200) << x;
        EXPECT_EQ (image.getPixelAt (x, 12).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x, 24).getAlpha(), 0) << x;
    }
}

TEST (MiniCurvePreview, PlusTwelveDecibelsTouchesTheTopEdgeAndLargerGainsAreNotClamped)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 109.0f, 36.0f);

    BandGains peak {};
    peak[12] = 12.0f;
    // With 3 pixels free above and below, 30 remain for the 24 dB from +12 to -12, or 1.25 pixels
    // per dB. 12 dB is 15 pixels, and 18 - 15 = 3.
    EXPECT_FLOAT_EQ (MiniCurvePreview::makeCurvePath (peak, bounds).getBounds().getY(), 3.0f);

    BandGains dip {};
    dip[5] = -12.0f;
    EXPECT_FLOAT_EQ (MiniCurvePreview::makeCurvePath (dip, bounds).getBounds().getBottom(), 33.0f);

    // +18 dB lies a quarter of the 30-pixel drawing height above the top.
    BandGains beyond {};
    beyond[12] = 18.0f;
    // 18 dB x 1.25 = 22.5 pixels above the middle line at 18, which gives -4.5, outside the
    // component.
    EXPECT_FLOAT_EQ (MiniCurvePreview::makeCurvePath (beyond, bounds).getBounds().getY(), 3.0f - 7.5f);
}
