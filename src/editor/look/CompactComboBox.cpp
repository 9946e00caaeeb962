/*
 * Keeps the short captions in a map beside the combo box's own items, keyed by item id, and
 * measures the full text in the drawing font to choose between the two.
 */
#include "editor/look/CompactComboBox.h"

#include "editor/look/EditorFonts.h"

void CompactComboBox::addItemWithCaption (const juce::String& text, int itemId, const juce::String& compactCaption)
{
    addItem (text, itemId);
    compactCaptions[itemId] = compactCaption;
}

juce::String CompactComboBox::getCompactCaption (int itemId) const
{
    const auto found = compactCaptions.find (itemId);
    return found != compactCaptions.end() ? found->second : getItemText (indexOfItemId (itemId));
}

juce::String CompactComboBox::captionFor (float availableWidth, const juce::Font& font) const
{
    const auto selected = getSelectedId();

    // Id 0 means that no listed item is selected, so the box's current text is returned
    // unmeasured.
    if (selected == 0)
        return getText();

    return chooseCaption (getItemText (indexOfItemId (selected)), getCompactCaption (selected), availableWidth, font);
}

juce::String CompactComboBox::chooseCaption (const juce::String& fullText, const juce::String& compactCaption, float availableWidth, const juce::Font& font)
{
    return textWidth (font, fullText) <= availableWidth ? fullText : compactCaption;
}
