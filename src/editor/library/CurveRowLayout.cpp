/*
 * Divides a list row from the right: the button block is cut off first, then the text column and
 * the preview share the width it leaves. The result depends only on the width and height passed
 * in.
 */
#include "editor/library/CurveRowLayout.h"

#include <algorithm>

CurveRowLayout CurveRowLayout::compute (int width, int height)
{
    constexpr int innerX = 12;
    constexpr int innerY = 6;

    const auto innerWidth = std::max (0, width - 24);
    const auto innerHeight = std::max (0, height - 12);

    CurveRowLayout layout;

    // From the right edge leftwards: delete, duplicate, rename, export, each as wide as the
    // space left allows, with the gaps between them shrinking the same way.
    const auto blockWidth = std::min (innerWidth, buttonBlockWidth);
    auto remaining = blockWidth;
    auto right = innerX + innerWidth;

    // Call order fixes the positions: each call moves `right` leftwards and uses up `remaining`,
    // so the buttons placed last are the first to shrink away. In a row 100 wide the block is 76,
    // so delete and duplicate take 28 each, the two gaps 10 each, and rename and export get zero
    // width.
    const auto takeButton = [&] {
        const auto w = std::min (buttonWidth, remaining);
        remaining -= w;
        right -= w;
        return juce::Rectangle<int> (right, innerY, w, innerHeight);
    };

    const auto skipGap = [&] {
        const auto gap = std::min (buttonGap, remaining);
        remaining -= gap;
        right -= gap;
    };

    layout.deleteButton = takeButton();
    skipGap();
    layout.duplicateButton = takeButton();
    skipGap();
    layout.renameButton = takeButton();
    skipGap();
    layout.exportButton = takeButton();

    // In a row 400 wide, 234 pixels are free: the text share is 94, giving labels 86 wide, and the
    // preview share is 117.
    const auto freeWidth = innerWidth - blockWidth;
    const auto textShare = std::min (freeWidth, juce::roundToInt (0.4 * freeWidth));
    const auto textWidth = std::max (0, textShare - 8);

    const auto nameHeight = std::min (innerHeight, 18);
    layout.nameLabel = { 16, innerY, textWidth, nameHeight };
    layout.infoLabel = { 16, innerY + nameHeight, textWidth, std::min (innerHeight - nameHeight, 16) };
    layout.nameHotspot = { 16, innerY, textWidth, innerHeight };

    // The preview ends 4 pixels short of the buttons.
    const auto previewShare = std::min (freeWidth - textShare, juce::roundToInt (0.5 * freeWidth));
    layout.preview = { innerX + freeWidth - previewShare + 4,
                       innerY + 2,
                       std::max (0, previewShare - 8),
                       std::max (0, innerHeight - 4) };

    return layout;
}
