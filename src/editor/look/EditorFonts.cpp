#include "editor/look/EditorFonts.h"

#include <algorithm>

juce::Font makeFont (float height, bool bold)
{
    const auto style = bold ? juce::Font::bold : juce::Font::plain;

#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, style));
#else
    return juce::Font (height, style);
#endif
}

float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

float sharedFittingHeight (const juce::StringArray& lines, float width, float preferredHeight, float minimumHeight)
{
    const auto font = makeFont (preferredHeight);
    auto widest = 0.0f;

    for (const auto& line : lines)
        widest = std::max (widest, textWidth (font, line));

    if (widest <= width || widest <= 0.0f)
        return preferredHeight;

    // Text width grows in proportion to the font height, near enough; the margin covers the
    // rounding of glyph advances at the smaller size.
    return std::max (minimumHeight, preferredHeight * width / widest * 0.98f);
}
