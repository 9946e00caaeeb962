#include "editor/library/CurveRowComponent.h"

#include "editor/library/CurveBrowserComponent.h"
#include "editor/library/CurvePickerButton.h"
#include "editor/library/CurveRowLayout.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <algorithm>

namespace
{
constexpr float largestNameHeight = 12.0f;
constexpr float smallestNameHeight = 9.5f;
} // namespace

CurveRowComponent::CurveRowComponent (CurveBrowserComponent& owningBrowser)
    : browser (owningBrowser)
{
    for (auto* label : { &nameLabel, &infoLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    nameLabel.setColour (juce::Label::textColourId, Palette::text);
    infoLabel.setColour (juce::Label::textColourId, Palette::textDim);

    // The text column is only 40 % of what the buttons leave; at the label's usual 15 pixels
    // the time would be cut off in a window of the default width.
    infoLabel.setFont (makeFont (11.0f));

    const auto withTooltips = browser.showsTooltips();

    const std::pair<IconButton*, const char*> buttons[] = {
        { &exportButton, "Export / view EQ instructions for this curve" },
        { &renameButton, "Rename this curve" },
        { &duplicateButton, "Duplicate this curve" },
        { &deleteButton, "Delete this curve" },
    };

    // The row's buttons are for the mouse: the list keeps the keyboard, so Return opens the
    // selected curve whatever was clicked last, and the window's first focus is the list.
    for (const auto& [button, tooltip] : buttons)
    {
        button->setTooltip (withTooltips ? tooltip : "");
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    const auto forThisRow = [this] (void (CurveBrowserComponent::*action) (int)) {
        return [this, action] {
            if (rowIndex >= 0)
                (browser.*action) (rowIndex);
        };
    };

    exportButton.onClick = forThisRow (&CurveBrowserComponent::exportRow);
    renameButton.onClick = forThisRow (&CurveBrowserComponent::renameRow);
    duplicateButton.onClick = forThisRow (&CurveBrowserComponent::duplicateRow);
    deleteButton.onClick = forThisRow (&CurveBrowserComponent::deleteRow);

    addAndMakeVisible (preview);

    // Last, so that it lies over the name label.
    addAndMakeVisible (nameHotspot);
}

juce::Font CurveRowComponent::fitNameFont (const juce::String& name, float labelWidth)
{
    const auto available = std::max (labelWidth - 6.0f, 40.0f);
    auto height = largestNameHeight;

    while (height > smallestNameHeight && measureTextWidth (makeFont (height, true), name) > available)
        height -= 0.5f;

    return makeFont (height, true);
}

juce::String CurveRowComponent::modifiedText (juce::Time modified)
{
    return "Modified: " + modified.toString (true, true, true, false);
}

void CurveRowComponent::update (int row, bool isSelected)
{
    const auto selectionChanged = selected != isSelected;
    rowIndex = row;
    selected = isSelected;

    if (selectionChanged)
        repaint();

    auto* entry = browser.getEntryList().getEntry (row);

    if (entry == nullptr)
        return;

    // Once per curve: later refreshes of the row reuse what was read.
    loadCurveEntry (*entry);

    nameLabel.setText (entry->name, juce::dontSendNotification);

    // Two rows reading "Cans Two" would be indistinguishable; the file name tells them apart,
    // and the time moves to the tooltip.
    if (browser.getEntryList().showsFileName (row))
    {
        infoLabel.setText ("File: " + entry->file.getFileName(), juce::dontSendNotification);
        infoLabel.setTooltip (modifiedText (entry->modified));
    }
    else
    {
        infoLabel.setText (modifiedText (entry->modified), juce::dontSendNotification);
        infoLabel.setTooltip ({});
    }

    preview.setGains (entry->gains);
    refitName();
}

void CurveRowComponent::refitName()
{
    nameLabel.setFont (fitNameFont (nameLabel.getText(), (float) nameLabel.getWidth()));
}

void CurveRowComponent::resized()
{
    const auto layout = CurveRowLayout::compute (getWidth(), getHeight());

    nameLabel.setBounds (layout.nameLabel);
    infoLabel.setBounds (layout.infoLabel);
    nameHotspot.setBounds (layout.nameHotspot);
    exportButton.setBounds (layout.exportButton);
    renameButton.setBounds (layout.renameButton);
    duplicateButton.setBounds (layout.duplicateButton);
    deleteButton.setBounds (layout.deleteButton);
    preview.setBounds (layout.preview);

    // A new row is filled in before the list box gives it its size; fit the name again now
    // that the label's real width is known.
    refitName();
}

void CurveRowComponent::paint (juce::Graphics& g)
{
    if (! selected || browser.getEntryList().getEntry (rowIndex) == nullptr)
        return;

    const juce::Rectangle<float> highlight (6.0f,
                                            6.0f,
                                            (float) std::max (0, getWidth() - 12),
                                            (float) std::max (0, getHeight() - 12));
    // A cyan tint and frame: the outline grey it had was hard to tell from the rows beside it.
    g.setColour (selectedRowFill());
    g.fillRoundedRectangle (highlight, 8.0f);
    g.setColour (Palette::accentCyan);
    g.drawRoundedRectangle (highlight.reduced (0.75f), 8.0f, 1.5f);
}

void CurveRowComponent::mouseDown (const juce::MouseEvent&)
{
    if (rowIndex >= 0)
        browser.selectRow (rowIndex);
}

void CurveRowComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (browser.getEntryList().getEntry (rowIndex) == nullptr)
        return;

    browser.selectRow (rowIndex);
    browser.openRow (rowIndex);
}
