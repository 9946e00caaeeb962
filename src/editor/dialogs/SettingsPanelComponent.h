#pragma once

#include "storage/Preferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The Settings dialog's controls: a toggle or a combo box for each preference the user can
    change, in five sections; under the calibration target and the listening level, a sentence
    on what the choice means. Every click and every choice is applied at once, so what the
    panel shows is always what the plug-in uses; there is no Cancel.

    Each control's component ID is its preference key (for example "prefHighContrast"). */
class SettingsPanelComponent : public juce::Component
{
public:
    /** `readPreferences` gives the current record; `applyPreferences` receives the whole
        record after every change, with the fields that have no control passed through as
        they were read. */
    SettingsPanelComponent (std::function<Preferences()> readPreferences,
                            std::function<void (const Preferences&)> applyPreferences);
    ~SettingsPanelComponent() override;

    void resized() override;

    /** Sets every control from the current preferences without applying anything. */
    void loadFromPreferences();

    /** The current preferences with every field that has a control replaced by the control's
        state. */
    Preferences preferencesFromControls() const;

    juce::ToggleButton* findToggle (const juce::String& preferenceKey) const;
    juce::ComboBox* findComboBox (const juce::String& preferenceKey) const;

    static constexpr int defaultWidth = 600;
    static constexpr int minimumHeight = 956;

    static constexpr int margin = 10;
    static constexpr int titleHeight = 22;
    static constexpr int titleGap = 6;
    static constexpr int headingHeight = 18;
    static constexpr int headingGap = 4;
    static constexpr int toggleHeight = 20;
    static constexpr int comboHeight = 24;
    static constexpr int controlGap = 2;
    static constexpr int sectionGap = 6;

    /** The explanation under a choice: two lines of dimmed text, set in a little from the
        control's edge so it reads as belonging to it. */
    static constexpr float explanationFontHeight = 12.0f;
    static constexpr int explanationHeight = 29;
    static constexpr int explanationIndent = 4;

private:
    struct Row;
    static const std::vector<Row>& rows();

    void applyFromControls();

    std::function<Preferences()> read;
    std::function<void (const Preferences&)> apply;

    juce::Label titleLabel;
    juce::OwnedArray<juce::Label> headings;
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::OwnedArray<juce::ComboBox> comboBoxes;
    juce::OwnedArray<juce::Label> explanations;

    /** For each row, in order, the control it owns. */
    juce::Array<juce::Component*> rowControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanelComponent)
};
