#include "editor/look/EditorFonts.h"

juce::Font makeFont (float height, bool bold)
{
    const auto style = bold ? juce::Font::bold : juce::Font::plain;

#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, style));
#else
    return juce::Font (height, style);
#endif
}
