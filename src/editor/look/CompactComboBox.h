#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** A combo box whose items may carry a short caption ("1/3 oct" for "1/3 Octave") that the
    closed box shows whenever the item's own text would not fit. The open list always shows
    the full texts. The look and feel draws the closed box's text through `captionFor`, so the
    choice follows every resize and every selection without touching the box's own label. */
class CompactComboBox : public juce::ComboBox
{
public:
    CompactComboBox() = default;

    void addItemWithCaption (const juce::String& text, int itemId, const juce::String& compactCaption);

    /** The item's short caption, or its own text when it has none. */
    juce::String getCompactCaption (int itemId) const;

    /** What the closed box shows for the selected item in `availableWidth` pixels of `font`:
        the full text when it fits, else the compact caption. */
    juce::String captionFor (float availableWidth, const juce::Font& font) const;

    /** The same choice for any full text and caption: plain arithmetic for the layout tests. */
    static juce::String chooseCaption (const juce::String& fullText, const juce::String& compactCaption, float availableWidth, const juce::Font& font);

private:
    std::map<int, juce::String> compactCaptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompactComboBox)
};
