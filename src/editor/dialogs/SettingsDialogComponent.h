#pragma once

#include "editor/dialogs/SettingsPanelComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The Settings window's content: the settings panel in a vertically scrolling viewport, with
    "Close" at the bottom right. The panel keeps its full height however short the window
    is, so a small window scrolls instead of squashing the controls together. */
class SettingsDialogComponent : public juce::Component
{
public:
    SettingsDialogComponent (std::function<Preferences()> readPreferences,
                             std::function<void (const Preferences&)> applyPreferences);
    ~SettingsDialogComponent() override;

    void resized() override;

    /** Called by the Close button; the window sets it to end its modal state. */
    std::function<void()> onClose;

    SettingsPanelComponent& getPanel() noexcept { return *panel; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    static constexpr int margin = 10;
    static constexpr int closeButtonWidth = 90;
    static constexpr int closeButtonHeight = 34;
    static constexpr int gap = 8;
    static constexpr int scrollBarThickness = 10;

private:
    juce::Viewport viewport;
    SettingsPanelComponent* panel = nullptr; // owned by the viewport
    juce::TextButton closeButton { "Close" };

    // The plug-in window's tooltip window only serves its own window; the settings
    // tooltips need one here.
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsDialogComponent)
};
