#pragma once

#include <juce_graphics/juce_graphics.h>

/** The ten colours of the dark theme. Every colour drawn in the window comes from here, so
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

/** The two ears of a per-ear curve: a blue and a coral that stay apart in every common form
    of colour blindness and against the amber curve and the cyan nodes. */
inline const juce::Colour earLeft { 0xff6f8cff };
inline const juce::Colour earRight { 0xffff6f61 };
} // namespace Palette
