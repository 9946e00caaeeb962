#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one place the window makes a font. JUCE 8 replaced the Font constructors used here
    with juce::FontOptions, so moving to it touches only this function. No typeface is loaded:
    the platform's default sans-serif is used at the height and weight each caller asks for. */
juce::Font makeFont (float height, bool bold = false);
