#pragma once

#include <juce_graphics/juce_graphics.h>

/** The eight colours of the dark theme. Every colour drawn in the window comes from here, so
    the whole look can be checked against this one table. */
namespace Palette
{
inline const juce::Colour background { 0xff1a1e24 };
inline const juce::Colour panel { 0xff232832 };
inline const juce::Colour outline { 0xff313846 };
inline const juce::Colour text { 0xffeaeaea };
inline const juce::Colour textDim { 0xffa9b2bf };
inline const juce::Colour accentAmber { 0xffffb000 };
inline const juce::Colour accentCyan { 0xff22c7ff };
inline const juce::Colour accentGreen { 0xff47ff47 };
} // namespace Palette
