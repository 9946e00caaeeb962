/*
 * Builds the settings controls from one fixed table of rows and keeps them in step with a
 * preferences record that it reads and hands back through two callbacks. The constructor walks the
 * table and stores each row's control at the same index in rowControls; loading, collecting and
 * layout walk the table again and depend on that match. A click or a choice reads the record
 * afresh, replaces the fields that have a control and passes on the whole record. Loading sets the
 * controls without notifications, so it does not start that path.
 */
#include "editor/dialogs/SettingsPanelComponent.h"

#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <algorithm>

/** One control of the panel: under which heading it sits, the preference it edits, the
    toggle's caption or the combo box's title, the combo box's choices (UTF-8, in preference
    value order), its tooltip, and an explanation shown as text under the control for the
    choices whose meaning a user must know before choosing (no tooltip then: the same words
    twice would only be noise). */
struct SettingsPanelComponent::Row
{
    // Neighbouring rows with the same text share one heading. The rows of a section must stay
    // together in the table, or its heading would appear twice.
    const char* section;
    // Used both to look up the preference and as the control's component ID, so it must match a
    // known key exactly and appear in one row only.
    const char* key;
    const char* text;
    // A choice's position is the value handed to the preference, counted from 0. Inserting or
    // reordering choices changes what an already stored value means.
    std::vector<const char*> choices; // empty for a toggle
    const char* tooltip;
    const char* explanation = nullptr;

    bool isToggle() const { return choices.empty(); }
    bool isExplained() const { return explanation != nullptr; }
};

namespace
{
// Finds a key by comparing the text; comparing the two char pointers would only compare addresses.
const PreferenceKey& preferenceKeyNamed (const char* key)
{
    const auto& keys = preferenceKeys();
    const auto found = std::find_if (keys.begin(), keys.end(), [key] (const PreferenceKey& candidate) { return juce::String (candidate.key) == key; });

    // Every row names one of the record's own keys; the table below is fixed.
    jassert (found != keys.end());
    // Where jassert is compiled out, an unknown name gives the first key instead of dereferencing
    // end(). A misspelt row key would then read and edit that other preference.
    return found != keys.end() ? *found : keys.front();
}

/** A combo box item reads as the box's title and the choice, since the box has no label of
    its own: "Audition Ducking: 12 dB". */
juce::String itemText (const char* title, const char* choice)
{
    // The choices may hold raw UTF-8 bytes, which need fromUTF8. The title goes through the plain
    // constructor and so has to stay ASCII.
    return juce::String (title) + ": " + juce::String::fromUTF8 (choice);
}
} // namespace

// The table order is the order on screen. A new row needs no other code here, but it does need
// room within minimumHeight.
const std::vector<SettingsPanelComponent::Row>& SettingsPanelComponent::rows()
{
    // Built on the first call and shared by all panels. Some choices are split right after a hex
    // escape because such an escape swallows every hex digit that follows, so a "3" written
    // directly behind it would become part of it. The fields are filled by position: a row with an
    // explanation must still pass something for the tooltip.
    static const std::vector<Row> table {
        { "General", "prefShowStartupAnim", "Show startup animation", {}, "Show the startup splash animation when the plugin UI opens." },
        { "General", "prefLoadLastCurve", "Load last active curve on startup", {}, "On new instances, automatically open the last active curve (if it still exists)." },
        { "General", "prefCheckAutosaveRecovery", "Check for autosave recovery", {}, "Prompt to recover unsaved autosave changes when opening a curve." },
        { "General", "prefConfirmDelete", "Confirm before deleting saved curves", {}, "Require confirmation before deleting a saved curve." },

        { "Display", "prefShowRegionLabels", "Show frequency region labels", {}, "Show SUB BASS / BASS / MIDRANGE labels on the graph." },
        { "Display", "prefShowCurveAreaFills", "Show green/red curve area fills", {}, "Show subtle green (boost) and red (cut) fill areas under the curve." },
        { "Display", "prefShowNodeTooltips", "Show node tooltips", {}, "Show tooltips when hovering nodes (Hz + dB)." },
        { "Display", "prefShowGuideLine", "Show selected-node guide line", {}, "Show a faint vertical guide line for the selected node." },
        { "Display", "prefHighContrast", "High contrast mode", {}, "Increase graph contrast for visibility." },

        { "Calibration", "prefCalibrationSensitivity", "Calibration Sensitivity", { "Low", "Normal", "High" }, "Controls how much gain changes per pixel while dragging nodes." },
        { "Calibration", "prefMaxRecommendedCorrection", "Maximum Recommended Correction", { "\xc2\xb1"
                                                                                             "3 dB",
                                                                                             "\xc2\xb1"
                                                                                             "6 dB",
                                                                                             "\xc2\xb1"
                                                                                             "12 dB",
                                                                                             "\xc2\xb1"
                                                                                             "12 dB (no extra limit)" },
          "Hard limit for node gains. The curve cannot exceed this range until changed." },
        { "Calibration", "prefEnableEqualLoudness", "Balance band loudness against the reference", {}, "On: each band plays as loud as the reference through a headphone already on the target, so a node's value is your headphone's correction there. Off: every band at the reference's level, as curves made before." },
        { "Calibration", "prefCalibrationTarget", "Target", { "Diffuse field (ISO 11904-2)", "Harman over-ear 2018" }, "", "The response a node at 0 dB stands for: the neutral diffuse field of ISO 11904-2, or the Harman over-ear 2018 curve with its bass shelf and softer treble." },
        { "Calibration", "prefListeningLevel", "Listening Level", { "Quiet (65 dB SPL)", "Moderate (75 dB SPL)", "Loud (85 dB SPL)" }, "", "Set your volume so the reference sounds this loud and keep it for the whole session; the reference plays quieter than before, so turn the volume down before playing music." },
        { "Calibration", "prefCurveSmoothnessWarn", "Warn when adjacent bands differ excessively", {}, "Warn if adjacent band gains diverge sharply (can reduce translation)." },
        { "Calibration", "prefShowCurveMetrics", "Show curve metrics (Quality + Confidence)", {}, "Show Curve Quality and Calibration Confidence in the header." },

        { "Fine Tune With Music", "prefEnableFineTuneAB", "Enable Flat vs Current comparison", {}, "Show Flat/Current A/B buttons and enable the Space/Tab shortcut." },
        { "Fine Tune With Music", "prefAuditionMode", "Audition Mode", { "Band Solo", "Band Emphasis" }, "Band Solo: ducks the main mix more and overlays the selected band. Band Emphasis: gentler duck with the same band overlay." },
        { "Fine Tune With Music", "prefAuditionBoostAmount", "Audition Boost Amount", { "0 dB", "+3 dB", "+6 dB" }, "Boost amount applied to the overlaid audition band." },
        { "Fine Tune With Music", "prefAuditionDuckAmount", "Audition Ducking", { "3 dB", "6 dB", "12 dB", "24 dB" }, "When Audition is held, the main mix is ducked by this amount while the selected band is played on top." },

        { "Export", "prefExportSmoothing", "Export Smoothing", { "Low", "Medium", "High" }, "Smoothing strength applied during export only." },
        { "Export", "prefExportMidrangeComp", "Midrange compensation (export only)", {}, "Apply midrange psychoacoustic compensation during export only (raw curve unchanged)." },
    };

    return table;
}

// Either callback may be empty: without a reader the panel works from a default record, and
// without a receiver changes stay in the controls.
SettingsPanelComponent::SettingsPanelComponent (std::function<Preferences()> readPreferences,
                                                std::function<void (const Preferences&)> applyPreferences)
    : read (std::move (readPreferences))
    , apply (std::move (applyPreferences))
{
    titleLabel.setComponentID ("titleLabel");
    titleLabel.setText ("Settings", juce::dontSendNotification);
    titleLabel.setFont (makeFont (16.0f, true));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (titleLabel);

    juce::String currentSection;

    for (const auto& row : rows())
    {
        // True for the first row and at each change of section, so the four "General" rows get one
        // heading between them. resized() finds the same boundaries and takes the headings in this
        // order.
        if (currentSection != row.section)
        {
            currentSection = row.section;
            auto* heading = headings.add (new juce::Label ("heading", currentSection));
            heading->setComponentID ("heading " + currentSection);
            heading->setFont (makeFont (12.5f, true));
            heading->setColour (juce::Label::textColourId, Palette::textDim);
            addAndMakeVisible (heading);
        }

        if (row.isToggle())
        {
            auto* toggle = toggles.add (new juce::ToggleButton (row.text));
            toggle->setComponentID (row.key);
            toggle->setTooltip (row.tooltip);
            toggle->setColour (juce::ToggleButton::textColourId, Palette::text);
            toggle->onClick = [this] { applyFromControls(); };
            addAndMakeVisible (toggle);
            // rowControls only points to the control; the OwnedArray owns it. Exactly one entry
            // per row must be added, or every later row would be paired with the wrong control.
            rowControls.add (toggle);
        }
        else
        {
            auto* box = comboBoxes.add (new juce::ComboBox (row.text));
            box->setComponentID (row.key);
            box->setTooltip (row.tooltip);

            // Item IDs are the choice index plus one, because juce::ComboBox keeps 0 for "nothing
            // selected". The third choice, index 2, gets ID 3.
            for (size_t choice = 0; choice < row.choices.size(); ++choice)
                box->addItem (itemText (row.text, row.choices[choice]), (int) choice + 1);

            box->setColour (juce::ComboBox::textColourId, Palette::text);
            box->setColour (juce::ComboBox::backgroundColourId, Palette::panel);
            box->setColour (juce::ComboBox::outlineColourId, Palette::outline);
            box->onChange = [this] { applyFromControls(); };
            addAndMakeVisible (box);
            rowControls.add (box);
        }

        // Rows without an explanation leave no empty slot in the list, so its indices are not row
        // indices; resized() keeps a separate counter for it.
        if (row.isExplained())
        {
            auto* text = explanations.add (new juce::Label ("explanation", juce::String::fromUTF8 (row.explanation)));
            text->setComponentID (juce::String ("explanation ") + row.key);
            text->setFont (makeFont (explanationFontHeight));
            text->setColour (juce::Label::textColourId, Palette::textDim);
            text->setJustificationType (juce::Justification::topLeft);
            // The label's default border would take space from the two lines that have to fit into
            // explanationHeight.
            text->setBorderSize ({});
            // Squeezed a little rather than cut off when the window is made narrow.
            text->setMinimumHorizontalScale (0.8f);
            addAndMakeVisible (text);
        }
    }

    // Has to follow the loop, since it expects a control for every row. setSize comes last because
    // it leads to resized(), which places all of these controls.
    loadFromPreferences();
    setSize (defaultWidth, minimumHeight);
}

SettingsPanelComponent::~SettingsPanelComponent() = default;

void SettingsPanelComponent::loadFromPreferences()
{
    const auto preferences = read ? read() : Preferences();
    const auto& table = rows();

    for (int index = 0; index < (int) table.size(); ++index)
    {
        const auto& row = table[(size_t) index];
        const auto& key = preferenceKeyNamed (row.key);

        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (rowControls[index]))
        {
            // `flag` is a pointer to a member of Preferences. A key without one shows its toggle
            // as off, and preferencesFromControls() then leaves the record alone for that key.
            toggle->setToggleState (key.flag != nullptr && preferences.*key.flag, juce::dontSendNotification);
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (rowControls[index]))
        {
            const auto value = key.choiceOf (preferences);
            // The reverse of the ID numbering: value 2 selects ID 3. A value out of range is
            // limited to the nearest item; with four choices a stored 7 becomes ID 8 and then 4,
            // the last one. Nothing is saved at this point, but the next change to any control
            // writes the limited value back.
            box->setSelectedId (juce::jlimit (1, box->getNumItems(), value + 1), juce::dontSendNotification);
        }
    }
}

Preferences SettingsPanelComponent::preferencesFromControls() const
{
    // Starting from a fresh read carries over the fields that have no control. Fields that do have
    // one are taken from the panel, so if they were changed elsewhere, loadFromPreferences() must
    // run first or the older state shown here replaces them.
    auto preferences = read ? read() : Preferences();
    const auto& table = rows();

    for (int index = 0; index < (int) table.size(); ++index)
    {
        const auto& key = preferenceKeyNamed (table[(size_t) index].key);

        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (rowControls[index]))
        {
            if (key.flag != nullptr)
                preferences.*key.flag = toggle->getToggleState();
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (rowControls[index]))
        {
            // ID 3 gives value 2 again. Without a selection the ID would be 0 and the value -1,
            // but every combo row has choices and loading always selects one of them.
            key.setChoice (preferences, box->getSelectedId() - 1);
        }
    }

    return preferences;
}

// All toggles and combo boxes share this handler. It does not know which one changed and does not
// need to, as the whole record is collected each time.
void SettingsPanelComponent::applyFromControls()
{
    if (apply)
        apply (preferencesFromControls());
}

// Gives null both when no direct child has this ID and when the child is a combo box, so callers
// must check the result.
juce::ToggleButton* SettingsPanelComponent::findToggle (const juce::String& preferenceKey) const
{
    return dynamic_cast<juce::ToggleButton*> (findChildWithID (preferenceKey));
}

juce::ComboBox* SettingsPanelComponent::findComboBox (const juce::String& preferenceKey) const
{
    return dynamic_cast<juce::ComboBox*> (findChildWithID (preferenceKey));
}

// Cuts strips off the top of the area in table order. The 22 rows need 760 pixels: 20 for margins,
// 28 for the title, 110 for five headings, 24 for section gaps, 308 for 14 toggles, 208 for 8
// combo boxes and 62 for two explanations. That fits into minimumHeight, 956. In a panel that is
// too short, removeFromTop runs out and the last controls get no height.
void SettingsPanelComponent::resized()
{
    auto area = getLocalBounds().reduced (margin);

    titleLabel.setBounds (area.removeFromTop (titleHeight));
    area.removeFromTop (titleGap);

    const auto& table = rows();
    int headingIndex = 0;
    int explanationIndex = 0;

    for (int index = 0; index < (int) table.size(); ++index)
    {
        // The test for index 0 comes first, so the row before the first is never read. The names
        // are compared as strings because equal literals need not share an address.
        const auto startsSection = index == 0 || juce::String (table[(size_t) index - 1].section) != table[(size_t) index].section;

        if (startsSection)
        {
            if (index > 0)
                area.removeFromTop (sectionGap);

            headings[headingIndex++]->setBounds (area.removeFromTop (headingHeight));
            area.removeFromTop (headingGap);
        }

        auto* control = rowControls[index];
        control->setBounds (area.removeFromTop (table[(size_t) index].isToggle() ? toggleHeight : comboHeight));
        area.removeFromTop (controlGap);

        if (table[(size_t) index].isExplained())
        {
            // The counter moves on only at explained rows: the target takes label 0 and the
            // listening level label 1, in the order the constructor added them.
            explanations[explanationIndex++]->setBounds (area.removeFromTop (explanationHeight).withTrimmedLeft (explanationIndent));
            area.removeFromTop (controlGap);
        }
    }
}
