#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where things go in one row of the curve library, as plain integer rectangles in the row's
    own coordinates: the name and modification time on the left, the curve preview in the
    middle, and the export, rename, duplicate and delete buttons at the right.

    The row's inner area starts at (12, 6) and leaves 12 pixels on each side and 6 above and
    below. The buttons take up to 142 pixels at its right end; the text column gets 40 % and
    the preview up to half of what is left of them. Everything shrinks to what is available,
    never below zero. */
struct CurveRowLayout
{
    juce::Rectangle<int> nameLabel;
    juce::Rectangle<int> infoLabel;
    juce::Rectangle<int> nameHotspot;
    juce::Rectangle<int> preview;

    juce::Rectangle<int> exportButton;
    juce::Rectangle<int> renameButton;
    juce::Rectangle<int> duplicateButton;
    juce::Rectangle<int> deleteButton;

    static CurveRowLayout compute (int width, int height);

    static constexpr int buttonWidth = 28;
    static constexpr int buttonGap = 10;
    static constexpr int buttonBlockWidth = 4 * buttonWidth + 3 * buttonGap;
};
