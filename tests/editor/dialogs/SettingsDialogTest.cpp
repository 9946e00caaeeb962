/*
 * Drives a real settings window through its controls and checks what reaches a preferences record
 * held by the test. The fixture's open() hands the window one callback that reads the record and
 * one that logs each applied record and then stores it, so a later step starts from what an
 * earlier one applied. Tests that need particular starting values put them in the record before
 * calling open(). The two tables at the top name toggles and combo boxes by preference key, and
 * the loading and applying tests loop over them, while layout and scrolling are checked against
 * exact pixel positions.
 */
#include "editor/dialogs/SettingsDialogWindow.h"

#include "support/JucePrinting.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// The Settings window on its own, over a plain preferences record: what each control loads
// and applies, the texts that matter, the layout and the scrolling. How the editor and the
// processor follow an applied record is tested with the editor.

namespace
{
// Spelled as UTF-8 bytes and passed through fromUTF8, because juce::String's constructor from a
// plain char literal expects ASCII.
const juce::String plusMinus = juce::String::fromUTF8 ("\xc2\xb1");

// Pairs a control's key with the flag it edits. The pointer to member lets one loop read or flip
// that flag in whichever record it is applied to, as in stored.*t.member.
struct Toggle
{
    const char* key;
    bool Preferences::*member;
};

// The loops visit just the rows listed here, so a new toggle needs a row to have its loading and
// clicking tested.
const Toggle toggles[] = {
    { "prefShowStartupAnim", &Preferences::prefShowStartupAnim },
    { "prefLoadLastCurve", &Preferences::prefLoadLastCurve },
    { "prefCheckAutosaveRecovery", &Preferences::prefCheckAutosaveRecovery },
    { "prefConfirmDelete", &Preferences::prefConfirmDelete },
    { "prefShowRegionLabels", &Preferences::prefShowRegionLabels },
    { "prefShowCurveAreaFills", &Preferences::prefShowCurveAreaFills },
    { "prefShowNodeTooltips", &Preferences::prefShowNodeTooltips },
    { "prefShowGuideLine", &Preferences::prefShowGuideLine },
    { "prefHighContrast", &Preferences::prefHighContrast },
    { "prefCurveSmoothnessWarn", &Preferences::prefCurveSmoothnessWarn },
    { "prefShowCurveMetrics", &Preferences::prefShowCurveMetrics },
    { "prefEnableFineTuneAB", &Preferences::prefEnableFineTuneAB },
    { "prefExportMidrangeComp", &Preferences::prefExportMidrangeComp },
};

// The item count is written out by hand rather than asked of the box, so an item added or dropped
// in the panel fails the test until this table is changed too.
struct Combo
{
    const char* key;
    int numItems;
};

const Combo combos[] = {
    { "prefCalibrationSensitivity", 3 },
    { "prefMaxRecommendedCorrection", 4 },
    { "prefAuditionMode", 2 },
    { "prefAuditionBoostAmount", 3 },
    { "prefAuditionDuckAmount", 4 },
    { "prefExportSmoothing", 3 },
};

// Searches the key table by text and returns a reference into it, so the table behind
// preferenceKeys() has to outlive the call. An unknown name throws, which GoogleTest reports as a
// failure of the running test.
const PreferenceKey& keyNamed (const char* name)
{
    for (const auto& key : preferenceKeys())
        if (juce::String (key.key) == name)
            return key;

    throw std::runtime_error (std::string ("no preference ") + name);
}

// Compares two records key by key through the preference table, so a mismatch in a preference the
// test did not touch is found as well. A field that has no key in the table does not take part.
bool sameRecord (const Preferences& a, const Preferences& b)
{
    for (const auto& key : preferenceKeys())
    {
        // The null check comes first because a key that is not a flag has no member pointer to
        // apply to the records.
        if (key.flag != nullptr && a.*key.flag != b.*key.flag)
            return false;

        if (key.isChoice() && key.choiceOf (a) != key.choiceOf (b))
            return false;
    }

    return true;
}
} // namespace

// The window's callbacks capture this fixture and write to its members, so the window must be gone
// before those members are destroyed.
class SettingsDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Members are destroyed in reverse order, which would take modalResults before the window
        // whose callback fills it. Resetting the window here, and then pumping, lets messages left
        // by its closing run while the whole fixture still exists.
        window.reset();
        testutils::pumpPendingMessages();
    }

    /** Opens the window over `stored`; every apply replaces it, as the preference store does. */
    void open()
    {
        auto* content = new SettingsDialogComponent ([this] { return stored; },
                                                     [this] (const Preferences& chosen) {
                                                         // Logged before it is stored, so a test can check
                                                         // both how many applies a single action caused and
                                                         // what each one carried.
                                                         applied.push_back (chosen);
                                                         stored = chosen;
                                                     });
        window = std::make_unique<SettingsDialogWindow> (content, nullptr);
        // The last argument keeps the modal manager from deleting the window when it is dismissed:
        // the unique_ptr owns it, and a test can still question it after Close.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int result) { modalResults.add (result); }), false);
        testutils::pumpPendingMessages();
    }

    // Valid only after open(), as the window pointer is null until then. The same holds for
    // toggle() and combo(), which go through this method.
    SettingsPanelComponent& panel() { return window->getContent().getPanel(); }

    juce::ToggleButton& toggle (const char* key)
    {
        auto* found = panel().findToggle (key);

        // Throws because GoogleTest's ASSERT macros return without a value and so cannot be used
        // in a function that returns a reference.
        if (found == nullptr)
            throw std::runtime_error (std::string ("no toggle ") + key);

        return *found;
    }

    juce::ComboBox& combo (const char* key)
    {
        auto* found = panel().findComboBox (key);

        if (found == nullptr)
            throw std::runtime_error (std::string ("no combo box ") + key);

        return *found;
    }

    Preferences stored;
    // Holds every record applied since the last clear(), oldest first. An empty list after open()
    // shows that loading the controls did not count as a user's change.
    std::vector<Preferences> applied;
    std::unique_ptr<SettingsDialogWindow> window;
    juce::Array<int> modalResults;
};

TEST_F (SettingsDialog, OpensShowingTheCurrentPreferencesWithoutApplyingAnything)
{
    stored.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus12Db;
    stored.prefHighContrast = true;
    stored.prefShowStartupAnim = false;
    stored.prefAuditionDuckAmount = AuditionDuck::by24Db;
    stored.prefAuditionMode = AuditionMode::bandSolo;
    open();

    // Choices are stored from 0 and item ids start at 1, since a juce::ComboBox uses id 0 for
    // "nothing selected". The 12 dB limit is stored as 2 and therefore selects id 3.
    EXPECT_EQ (combo ("prefMaxRecommendedCorrection").getSelectedId(), 3);
    EXPECT_EQ (combo ("prefMaxRecommendedCorrection").getText(), "Maximum Recommended Correction: " + plusMinus + "12 dB");
    EXPECT_EQ (combo ("prefAuditionDuckAmount").getText(), "Audition Ducking: 24 dB");
    EXPECT_EQ (combo ("prefAuditionMode").getText(), "Audition Mode: Band Solo");

    for (const auto& t : toggles)
        EXPECT_EQ (toggle (t.key).getToggleState(), stored.*t.member) << t.key;

    for (const auto& c : combos)
        EXPECT_EQ (combo (c.key).getSelectedId(), keyNamed (c.key).choiceOf (stored) + 1) << c.key;

    EXPECT_TRUE (applied.empty());
}

TEST_F (SettingsDialog, OutOfRangeValuesSelectTheNearestItem)
{
    // With ids one above the stored choice, -4 is held to choice 0 and selects id 1, while 9 is
    // held to choice 3, the last of four, and selects id 4. The correction is for display only:
    // nothing may be applied just by opening.
    stored.prefCalibrationSensitivity = static_cast<CalibrationSensitivity> (-4);
    stored.prefMaxRecommendedCorrection = static_cast<CorrectionLimit> (9);
    open();

    EXPECT_EQ (combo ("prefCalibrationSensitivity").getSelectedId(), 1);
    EXPECT_EQ (combo ("prefMaxRecommendedCorrection").getSelectedId(), 4);
    EXPECT_TRUE (applied.empty());
}

TEST_F (SettingsDialog, EveryToggleClickAppliesItsOwnPreferenceAtOnce)
{
    // The two preferences without a control travel through unchanged.
    stored.prefEnableEqualLoudness = true;
    stored.prefListeningLevel = ListeningLoudness::loud;
    open();

    for (const auto& t : toggles)
    {
        // Copied before the click, because the apply callback overwrites stored. Flips add up over
        // the loop: the second toggle's expected record already contains the first one's change.
        auto expected = stored;
        expected.*t.member = ! (expected.*t.member);
        applied.clear();

        // triggerClick() posts a message instead of clicking at once, so the apply happens during
        // the pump that follows.
        toggle (t.key).triggerClick();
        testutils::pumpPendingMessages();

        ASSERT_EQ (applied.size(), 1u) << t.key;
        EXPECT_TRUE (sameRecord (applied.front(), expected)) << t.key;
    }

    EXPECT_TRUE (stored.prefEnableEqualLoudness);
    EXPECT_EQ (stored.prefListeningLevel, ListeningLoudness::loud);
}

TEST_F (SettingsDialog, EveryComboChoiceAppliesItsItemNumberMinusOne)
{
    open();

    for (const auto& c : combos)
    {
        ASSERT_EQ (combo (c.key).getNumItems(), c.numItems) << c.key;

        // From the last item down, so that every choice is a change.
        for (int item = c.numItems; item >= 1; --item)
        {
            // Selecting the id that is already selected sends no change, so nothing would be
            // applied. A three-item box that opens on item 3 skips it and then tests 2 and 1; one
            // that opens on item 2 tests 3, 2 and 1.
            if (combo (c.key).getSelectedId() == item)
                continue;

            auto expected = stored;
            keyNamed (c.key).setChoice (expected, item - 1);
            applied.clear();

            // The synchronous notification runs the apply callback before this call returns, so no
            // message pump is needed before the check.
            combo (c.key).setSelectedId (item, juce::sendNotificationSync);

            ASSERT_EQ (applied.size(), 1u) << c.key << " " << item;
            EXPECT_TRUE (sameRecord (applied.front(), expected)) << c.key << " " << item;
        }
    }

    // "±12 dB (no extra limit)" is stored as 3, as "Unlimited" was.
    combo ("prefMaxRecommendedCorrection").setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (stored.prefMaxRecommendedCorrection, CorrectionLimit::noExtraLimit);
}

TEST_F (SettingsDialog, ComboItemsReadAsTitleAndChoice)
{
    open();

    const struct
    {
        const char* key;
        juce::StringArray items;
    } cases[] = {
        { "prefCalibrationSensitivity", { "Calibration Sensitivity: Low", "Calibration Sensitivity: Normal", "Calibration Sensitivity: High" } },
        { "prefMaxRecommendedCorrection", { "Maximum Recommended Correction: " + plusMinus + "3 dB", "Maximum Recommended Correction: " + plusMinus + "6 dB", "Maximum Recommended Correction: " + plusMinus + "12 dB", "Maximum Recommended Correction: " + plusMinus + "12 dB (no extra limit)" } },
        { "prefAuditionMode", { "Audition Mode: Band Solo", "Audition Mode: Band Emphasis" } },
        { "prefAuditionBoostAmount", { "Audition Boost Amount: 0 dB", "Audition Boost Amount: +3 dB", "Audition Boost Amount: +6 dB" } },
        { "prefAuditionDuckAmount", { "Audition Ducking: 3 dB", "Audition Ducking: 6 dB", "Audition Ducking: 12 dB", "Audition Ducking: 24 dB" } },
        { "prefExportSmoothing", { "Export Smoothing: Low", "Export Smoothing: Medium", "Export Smoothing: High" } },
    };

    for (const auto& c : cases)
    {
        juce::StringArray items;

        // getItemText() takes an index from 0, unlike the ids from 1 used elsewhere. Comparing
        // whole arrays checks the number and order of the items along with their wording.
        for (int i = 0; i < combo (c.key).getNumItems(); ++i)
            items.add (combo (c.key).getItemText (i));

        EXPECT_EQ (items, c.items) << c.key;
    }

    EXPECT_EQ (toggle ("prefShowCurveMetrics").getButtonText(), "Show curve metrics (Quality + Confidence)");
    EXPECT_EQ (toggle ("prefEnableFineTuneAB").getTooltip(), "Show Flat/Current A/B buttons and enable the Space/Tab shortcut.");
    EXPECT_EQ (combo ("prefAuditionDuckAmount").getTooltip(), "When Audition is held, the main mix is ducked by this amount while the selected band is played on top.");

    // What the target and the level mean is read before choosing, so it stands in the dialog
    // as text rather than in a tooltip.
    auto explanation = [this] (const juce::String& key) {
        // A label that is absent or hidden gives an empty string, so either case fails the
        // comparison below instead of crashing.
        auto* label = dynamic_cast<juce::Label*> (panel().findChildWithID ("explanation " + key));
        return label != nullptr && label->isVisible() ? label->getText() : juce::String();
    };

    EXPECT_EQ (explanation ("prefCalibrationTarget"), "The response a node at 0 dB stands for: the neutral diffuse field of ISO 11904-2, or the Harman over-ear 2018 curve with its bass shelf and softer treble.");
    EXPECT_EQ (explanation ("prefListeningLevel"), "Set your volume so the reference sounds this loud and keep it for the whole session; the reference plays quieter than before, so turn the volume down before playing music.");
    EXPECT_TRUE (combo ("prefCalibrationTarget").getTooltip().isEmpty());
    EXPECT_TRUE (combo ("prefListeningLevel").getTooltip().isEmpty());
}

TEST_F (SettingsDialog, PanelRowsStackInSectionsFromTheTop)
{
    open();
    auto& p = panel();
    p.setSize (600, 820);

    // A missing child gives an empty rectangle, which matches none of the expected bounds, so a
    // wrong id shows up as a failed check.
    auto boundsOf = [&p] (const juce::String& id) {
        auto* child = p.findChildWithID (id);
        return child != nullptr ? child->getBounds() : juce::Rectangle<int>();
    };

    // The width is 600 less a margin of 10 on each side. Going down, a heading is 18 high with 4
    // below it, a toggle takes 20 + 2 and a combo box 24 + 2, and a new section adds 6. General's
    // four toggles thus start at 60, 82, 104 and 126, and Display's heading lands at 126 + 22 + 6
    // = 154.
    EXPECT_EQ (boundsOf ("titleLabel"), juce::Rectangle<int> (10, 10, 580, 22));
    EXPECT_EQ (boundsOf ("heading General"), juce::Rectangle<int> (10, 38, 580, 18));
    EXPECT_EQ (boundsOf ("prefShowStartupAnim"), juce::Rectangle<int> (10, 60, 580, 20));
    EXPECT_EQ (boundsOf ("prefConfirmDelete"), juce::Rectangle<int> (10, 126, 580, 20));
    EXPECT_EQ (boundsOf ("heading Display"), juce::Rectangle<int> (10, 154, 580, 18));
    EXPECT_EQ (boundsOf ("heading Calibration"), juce::Rectangle<int> (10, 292, 580, 18));
    EXPECT_EQ (boundsOf ("prefCalibrationSensitivity"), juce::Rectangle<int> (10, 314, 580, 24));
    EXPECT_EQ (boundsOf ("prefMaxRecommendedCorrection"), juce::Rectangle<int> (10, 340, 580, 24));
    // The target and the level each carry two lines of explanation under their box.
    EXPECT_EQ (boundsOf ("prefCalibrationTarget"), juce::Rectangle<int> (10, 388, 580, 24));
    // Explanations are indented by 4, hence x = 14 and width 576. The box above ends at 412, and a
    // gap of 2 gives 414; 414 + 29 + 2 is the 445 where the next box starts.
    EXPECT_EQ (boundsOf ("explanation prefCalibrationTarget"), juce::Rectangle<int> (14, 414, 576, 29));
    EXPECT_EQ (boundsOf ("prefListeningLevel"), juce::Rectangle<int> (10, 445, 580, 24));
    EXPECT_EQ (boundsOf ("explanation prefListeningLevel"), juce::Rectangle<int> (14, 471, 576, 29));
    EXPECT_EQ (boundsOf ("prefCurveSmoothnessWarn"), juce::Rectangle<int> (10, 502, 580, 20));
    EXPECT_EQ (boundsOf ("heading Fine Tune With Music"), juce::Rectangle<int> (10, 552, 580, 18));
    EXPECT_EQ (boundsOf ("prefAuditionDuckAmount"), juce::Rectangle<int> (10, 648, 580, 24));
    EXPECT_EQ (boundsOf ("heading Export"), juce::Rectangle<int> (10, 680, 580, 18));
    EXPECT_EQ (boundsOf ("prefExportSmoothing"), juce::Rectangle<int> (10, 702, 580, 24));
    EXPECT_EQ (boundsOf ("prefExportMidrangeComp"), juce::Rectangle<int> (10, 728, 580, 20));
}

TEST_F (SettingsDialog, APanelTallerThanTheWindowScrollsVerticallyAndKeepsItsHeight)
{
    open();
    auto& content = window->getContent();
    auto& viewport = content.getViewport();

    // The window opens at 860 x 760, too short for the panel's 956 pixels.
    EXPECT_EQ (window->getWidth(), 860);
    EXPECT_EQ (window->getHeight(), 760);
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
    EXPECT_EQ (viewport.getScrollBarThickness(), 10);
    EXPECT_GE (panel().getHeight(), 956);
    EXPECT_EQ (panel().getWidth(), viewport.getMaximumVisibleWidth());
    // The vertical bar's 10 pixels come off the panel's width, so the rows are not covered by it
    // and no horizontal bar is needed.
    EXPECT_EQ (viewport.getMaximumVisibleWidth(), viewport.getWidth() - 10);

    // Shorter still: the panel keeps its height and scrolls to its last control.
    content.setSize (600, 300);
    EXPECT_GE (panel().getHeight(), 956);
    EXPECT_EQ (panel().getWidth(), viewport.getMaximumVisibleWidth());
    // Asks for a position past the end, which the viewport limits to the lowest one possible. At a
    // content height of 300 the viewport is 238 high, so a panel of 956 stops at 718.
    viewport.setViewPosition (0, panel().getHeight());
    EXPECT_TRUE (viewport.getViewArea().contains (panel().findChildWithID ("prefExportMidrangeComp")->getBounds()));

    // Tall enough: no scroll bar, and the panel takes the viewport's full width.
    content.setSize (700, 1100);
    // The viewport is now 1100 - 62 = 1038 high, more than the panel's 956. The panel keeps 956
    // and is not stretched to fill it.
    EXPECT_FALSE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_EQ (panel().getWidth(), viewport.getWidth());
    EXPECT_EQ (panel().getHeight(), 956);
}

TEST_F (SettingsDialog, CloseSitsBottomRightAndEndsTheModalState)
{
    open();
    auto& content = window->getContent();
    content.setSize (840, 700);

    auto* close = dynamic_cast<juce::Button*> (content.findChildWithID ("closeButton"));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (840 - 10 - 90, 700 - 10 - 34, 90, 34));
    // The viewport ends at 10 + 638 = 648, which leaves 8 pixels above the button's top edge at
    // 656.
    EXPECT_EQ (content.getViewport().getBounds(), juce::Rectangle<int> (10, 10, 820, 700 - 20 - 34 - 8));
    EXPECT_EQ (window->getName(), "Settings");
    EXPECT_TRUE (window->isAlwaysOnTop());

    close->triggerClick();
    testutils::pumpPendingMessages();

    EXPECT_FALSE (window->isCurrentlyModal());
    // Comparing the whole array shows that the modal callback ran exactly once, with result 0.
    EXPECT_EQ (modalResults, juce::Array<int> { 0 });
    EXPECT_TRUE (applied.empty());
}
