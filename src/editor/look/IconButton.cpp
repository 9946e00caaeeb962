/*
 * Draws a button's icon from line segments instead of an image. On each paint the button's state
 * is first turned into an icon colour and a background strength, then the background is filled if
 * it has any strength, and last the icon's path is scaled, centred and stroked over it. The path
 * and the state lookup are static and need no button, so both can be examined without painting.
 */
#include "editor/look/IconButton.h"

#include "editor/look/Palette.h"

namespace
{
// Icon coordinates are written on the 24-unit grid and drawn at 20 pixels, a scale of about 0.83.
// Changing the grid value alone would resize and shift every icon.
constexpr float designGrid = 24.0f;
constexpr float iconSize = 20.0f;

const juce::Colour normalColour { 180, 190, 205 };
const juce::Colour disabledColour { 90, 100, 115 };
const juce::Colour hoverColour { 255, 183, 0 };
const juce::Colour deleteHoverColour { 255, 82, 82 };
const juce::Colour downColour { 255, 200, 40 };
const juce::Colour deleteDownColour { 255, 120, 120 };

constexpr float downBackgroundAlpha = 0.55f;
constexpr float hoverBackgroundAlpha = 0.3f;

// Needs at least one point, since the first is read before the loop checks for the end. Each call
// starts a new sub-path, so the pieces of an icon are not joined to each other.
void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points, bool closed)
{
    auto point = points.begin();
    path.startNewSubPath (*point);

    for (++point; point != points.end(); ++point)
        path.lineTo (*point);

    if (closed)
        path.closeSubPath();
}
} // namespace

IconButton::IconButton (Kind iconKind)
    : juce::Button ("icon")
    , kind (iconKind)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Path IconButton::makeIconPath (Kind iconKind)
{
    juce::Path path;

    switch (iconKind)
    {
        case exportKind:
            // An arrow leaving an open tray: the curve goes out, to another equaliser. (An
            // arrow into the tray read as "download".)
            addPolyline (path, { { 4.0f, 13.0f }, { 4.0f, 20.0f }, { 20.0f, 20.0f }, { 20.0f, 13.0f } }, false);
            addPolyline (path, { { 12.0f, 15.0f }, { 12.0f, 3.0f } }, false);
            addPolyline (path, { { 7.5f, 7.5f }, { 12.0f, 3.0f }, { 16.5f, 7.5f } }, false);
            break;

        // A slanted closed outline with its square corner at the lower left, and a line across it
        // just inside the upper right end.
        case renameKind:
            addPolyline (path, { { 4.0f, 20.0f }, { 9.0f, 20.0f }, { 20.0f, 9.0f }, { 15.0f, 4.0f }, { 4.0f, 15.0f } }, true);
            addPolyline (path, { { 14.0f, 5.0f }, { 19.0f, 10.0f } }, false);
            break;

        case duplicateKind:
            // A sheet with a plus in front of the sheet it copies, whose hidden edges are left
            // out (two whole outlines read as one square with odd corners).
            addPolyline (path, { { 9.0f, 15.0f }, { 4.0f, 15.0f }, { 4.0f, 4.0f }, { 15.0f, 4.0f }, { 15.0f, 9.0f } }, false);
            // The front sheet spans 9 to 20 both ways, so its centre is 14.5, where the two
            // strokes of the plus cross.
            path.addRoundedRectangle (9.0f, 9.0f, 11.0f, 11.0f, 2.0f);
            addPolyline (path, { { 14.5f, 12.0f }, { 14.5f, 17.0f } }, false);
            addPolyline (path, { { 12.0f, 14.5f }, { 17.0f, 14.5f } }, false);
            break;

        // From the top down this is a bin: the tapered handle stands on the lid line at y = 7, the
        // body hangs below it, and two ribs run down inside.
        case deleteKind:
            addPolyline (path, { { 6.0f, 7.0f }, { 6.0f, 20.0f }, { 18.0f, 20.0f }, { 18.0f, 7.0f } }, true);
            addPolyline (path, { { 3.0f, 7.0f }, { 21.0f, 7.0f } }, false);
            addPolyline (path, { { 10.0f, 4.0f }, { 14.0f, 4.0f }, { 15.0f, 7.0f }, { 9.0f, 7.0f } }, true);
            addPolyline (path, { { 10.0f, 11.0f }, { 10.0f, 17.0f } }, false);
            addPolyline (path, { { 14.0f, 11.0f }, { 14.0f, 17.0f } }, false);
            break;
    }

    return path;
}

IconButton::Look IconButton::lookFor (Kind iconKind, bool enabled, bool highlighted, bool down)
{
    const auto isDelete = iconKind == deleteKind;
    const auto backgroundAlpha = down ? downBackgroundAlpha : (highlighted ? hoverBackgroundAlpha : 0.0f);

    // The order of the tests sets the priority. Disabled wins over everything for the icon colour,
    // and down comes before highlighted because a button pressed with the mouse is normally under
    // it too.
    if (! enabled)
        return { disabledColour, backgroundAlpha };

    if (down)
        return { isDelete ? deleteDownColour : downColour, backgroundAlpha };

    if (highlighted)
        return { isDelete ? deleteHoverColour : hoverColour, backgroundAlpha };

    return { normalColour, 0.0f };
}

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto look = lookFor (kind, isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    const auto bounds = getLocalBounds().toFloat();

    if (look.backgroundAlpha > 0.0f)
    {
        g.setColour (Palette::outline.withAlpha (look.backgroundAlpha));
        g.fillRoundedRectangle (bounds, 6.0f);
    }

    // Pressing nudges the icon down a pixel, as if the button gave way.
    const auto offsetY = shouldDrawButtonAsDown ? 1.0f : 0.0f;
    // Scaling comes first, about the origin, and the shift then centres the 20-pixel result. In a
    // 28 x 28 button the shift is 4 each way, so the grid's centre (12, 12) goes to (10, 10) and
    // then to (14, 14); while pressed, y becomes 15.
    const auto placement = juce::AffineTransform::scale (iconSize / designGrid)
                               .translated (bounds.getX() + (bounds.getWidth() - iconSize) / 2.0f,
                                            bounds.getY() + (bounds.getHeight() - iconSize) / 2.0f + offsetY);

    g.setColour (look.iconColour);
    // The placement applies to the path's points before they are stroked, so the line stays 2
    // pixels wide and is not scaled down with the icon.
    g.strokePath (makeIconPath (kind),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  placement);
}
