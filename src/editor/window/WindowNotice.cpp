/*
 * Draws a titled message on a rounded panel with a marker bar, and tells how high it must be for a
 * given width. Measuring and painting build the same text with makeText and wrap it at the same
 * width, so the preferred height matches what is drawn. setNotice has to come before
 * getPreferredHeight.
 */
#include "editor/window/WindowNotice.h"

#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace
{
constexpr float titleHeight = 13.0f;
constexpr float messageHeight = 12.0f;

juce::AttributedString makeText (const juce::String& title, const juce::String& message)
{
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);

    // The line break is added only when a message follows, so a title alone gets no empty second
    // line.
    if (title.isNotEmpty())
        text.append (title + (message.isNotEmpty() ? "\n" : ""), makeFont (titleHeight, true), Palette::text);

    if (message.isNotEmpty())
        text.append (message, makeFont (messageHeight), Palette::text);

    return text;
}

int textWidthFor (int width)
{
    // Must take off the same margins as textArea in paint, or the measured line breaks would
    // differ from the drawn ones.
    return juce::jmax (0, width - 2 * WindowNotice::padding - WindowNotice::markerWidth - WindowNotice::padding);
}
} // namespace

WindowNotice::WindowNotice()
{
    setInterceptsMouseClicks (false, false);
}

void WindowNotice::setNotice (const juce::String& newTitle, const juce::String& newMessage)
{
    title = newTitle;
    message = newMessage;
    // Passes the text to screen readers through the component's accessibility title and
    // description.
    setTitle (title);
    setDescription (message);
    repaint();
}

int WindowNotice::getPreferredHeight (int width) const
{
    juce::TextLayout layout;
    layout.createLayout (makeText (title, message), (float) juce::jmax (1, textWidthFor (width)));
    // Rounded up so that a fraction of a pixel does not cut the last line.
    return (int) std::ceil (layout.getHeight()) + 2 * padding;
}

void WindowNotice::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (Palette::panel.withAlpha (0.96f));
    g.fillRoundedRectangle (bounds, 6.0f);

    g.setColour (Palette::accentAmber);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);
    g.fillRoundedRectangle (bounds.withWidth ((float) markerWidth).translated ((float) padding / 2.0f, 0.0f).reduced (0.0f, (float) padding / 2.0f), 2.0f);

    juce::TextLayout layout;
    const auto textArea = getLocalBounds().reduced (padding).withTrimmedLeft (markerWidth + padding);
    layout.createLayout (makeText (title, message), (float) juce::jmax (1, textArea.getWidth()));
    // Centres the text vertically, with its height capped at the area's when the notice is too low
    // for it.
    layout.draw (g, textArea.toFloat().withSizeKeepingCentre ((float) textArea.getWidth(), juce::jmin ((float) textArea.getHeight(), layout.getHeight())));
}
