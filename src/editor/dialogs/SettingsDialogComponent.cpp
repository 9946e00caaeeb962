/*
 * Stacks a scrolling viewport above a Close button and hands both preference functions on to the
 * panel inside the viewport.
 */
#include "editor/dialogs/SettingsDialogComponent.h"

#include "editor/look/Palette.h"

#include <algorithm>

SettingsDialogComponent::SettingsDialogComponent (std::function<Preferences()> readPreferences,
                                                  std::function<void (const Preferences&)> applyPreferences)
{
    panel = new SettingsPanelComponent (std::move (readPreferences), std::move (applyPreferences));

    viewport.setComponentID ("viewport");
    // Passing true hands the panel to the viewport, which deletes it; the raw pointer kept here
    // must not be deleted.
    viewport.setViewedComponent (panel, true);
    viewport.setScrollBarsShown (true, false, true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);

    closeButton.setComponentID ("closeButton");
    closeButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    closeButton.setColour (juce::TextButton::textColourOffId, Palette::text);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    // Sizing comes last because it calls resized(), which needs the panel in place.
    setSize (SettingsPanelComponent::defaultWidth + 2 * margin, 600);
}

SettingsDialogComponent::~SettingsDialogComponent() = default;

void SettingsDialogComponent::resized()
{
    auto area = getLocalBounds().reduced (margin);

    auto buttonRow = area.removeFromBottom (closeButtonHeight);
    closeButton.setBounds (buttonRow.removeFromRight (closeButtonWidth));
    area.removeFromBottom (gap);

    viewport.setBounds (area);
    // The width is read after the viewport has its bounds, since it leaves out a visible vertical
    // scroll bar. The height never drops below 820, so a shorter viewport scrolls.
    panel->setSize (viewport.getMaximumVisibleWidth(), std::max (panel->getHeight(), SettingsPanelComponent::minimumHeight));
}
