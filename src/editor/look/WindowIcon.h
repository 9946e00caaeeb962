#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product's dialog icon: eleven rounded bars in a bell shape, shading from cyan to amber
    like the accent line, drawn in code at `size` x `size` pixels on a transparent ground.
    The glow and corner sizes stay in pixels at every size, so a small icon keeps crisp
    corners rather than turning into blobs. */
juce::Image drawWindowIcon (int size);

/** The 64 x 64 icon of the export windows, drawn on first use and kept for the life of the
    process, so opening and closing the window over and over redraws nothing. Message thread
    only. */
const juce::Image& exportWindowIcon();
