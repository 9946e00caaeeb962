#pragma once

#include <juce_graphics/juce_graphics.h>

/** The glowing cyan-to-amber line shared by the window header, the splash and the About logo:
    a wide faint glow under a thin core, centred vertically in `area`. It sets its own fill and
    opacity, so whatever opacity the caller had set does not change it. */
void drawAccentLine (juce::Graphics& g, juce::Rectangle<float> area, float alpha);
