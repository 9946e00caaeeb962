#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one place the window makes a font. JUCE 8 replaced the Font constructors used here
    with juce::FontOptions, so moving to it touches only this function. No typeface is loaded:
    the platform's default sans-serif is used at the height and weight each caller asks for. */
juce::Font makeFont (float height, bool bold = false);

/** The width `text` takes in `font`. */
float textWidth (const juce::Font& font, const juce::String& text);

/** One font height for lines set one under another in `width`: `preferredHeight` when the
    widest line fits, else smaller, down to `minimumHeight`, so that no line is squeezed and
    all of them stay the same size. */
float sharedFittingHeight (const juce::StringArray& lines, float width, float preferredHeight, float minimumHeight);
