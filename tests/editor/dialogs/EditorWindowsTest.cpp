/*
 * Drives the export and Settings windows of a running editor and compares what they show with what
 * the production code stores or builds. A test opens a window through an editor method or a menu
 * result, reaches it through the slots, acts on its controls and then reads the document, the
 * value tree, settings.xml or the processor's atomics. Expected export text comes from
 * buildExportDocument, so these tests check which inputs reach the text and not its wording.
 * Clicks are delivered as messages, so the helpers pump the queue before a result is read.
 */
#include "editor/EditorFixture.h"
#include "export/ExportFiles.h"
#include "export/ExportTextFormats.h"
#include "support/JucePrinting.h"

// The export and Settings windows opened from the plug-in window: the single slots, what the
// export text is built from, the saved-export menu, and every Settings change reaching the
// tree, settings.xml, the window and the processor at once.

namespace
{
// Bands missing from the list stay as the empty initialiser leaves them, and a band listed twice
// takes its last value. The index isn't range-checked, so callers must pass valid bands.
BandGains gainsWith (std::initializer_list<std::pair<int, float>> bands)
{
    BandGains gains {};

    for (const auto& [band, gain] : bands)
        gains[(size_t) band] = gain;

    return gains;
}

// Asks the desktop instead of the editor's slots, so it also finds a window that no slot points
// to, and it still works after the editor has closed. Hidden windows and names that differ in any
// character don't count.
int countDesktopWindows (const juce::String& title)
{
    int count = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == title && c->isVisible())
            ++count;

    return count;
}
} // namespace

class EditorWindows : public EditorFixture
{
protected:
    // Goes through the current editor on each call, so it must not be used between closeEditor()
    // and openEditor().
    EditorWindowSlots& slots() { return editor->getWindowSlots(); }

    // Needs an open export window, because the slot is dereferenced without a check. Tests assert
    // on the slot first or know that a window is up.
    juce::String exportText() { return slots().getExportWindow()->getContent().getText(); }

    // Takes the same path as the title bar's close button, then pumps so that work posted by
    // closing has run before the caller looks at the slot.
    void closeExportWindow()
    {
        slots().getExportWindow()->closeButtonPressed();
        testutils::pumpPendingMessages();
    }

    // The returned panel belongs to the window, so the reference is good only until Settings
    // closes.
    SettingsPanelComponent& openSettings()
    {
        editor->showSettingsDialog();
        testutils::pumpPendingMessages();

        // An ASSERT macro can't be used here, since it returns without a value and this method
        // must return a reference. GoogleTest reports the exception as a failure of the running
        // test.
        if (slots().getSettingsWindow() == nullptr)
            throw std::runtime_error ("no settings window");

        return slots().getSettingsWindow()->getContent().getPanel();
    }

    juce::File settingsFile() { return root.getChild ("Sonvel/settings.xml"); }

    // Parsed from disk on each call, so it shows what was really written and not a cached state.
    // The result is null if the file is missing or isn't valid XML.
    std::unique_ptr<juce::XmlElement> settingsXml() { return juce::parseXML (settingsFile()); }

    // The key must belong to a toggle, as the lookup isn't checked. triggerClick() only posts the
    // click, so without the pump the caller would still see the old state.
    void clickToggle (SettingsPanelComponent& panel, const char* key)
    {
        panel.findToggle (key)->triggerClick();
        testutils::pumpPendingMessages();
    }

    // itemId is the combo box's own ID, which starts at 1, and not the stored value: ID 3 is
    // stored as 2. Choosing the ID that is already selected sends no notification, so nothing
    // would be written.
    void choose (SettingsPanelComponent& panel, const char* key, int itemId)
    {
        panel.findComboBox (key)->setSelectedId (itemId, juce::sendNotificationSync);
        testutils::pumpPendingMessages();
    }
};

//==============================================================================
TEST_F (EditorWindows, ExportOfTheOpenCurveShowsItsWorkingGainsWithTheWidthInUse)
{
    // With no curve open the request must leave the slot empty rather than show an empty export.
    editor->showEQExportDialogForCurrentCurve();
    EXPECT_EQ (slots().getExportWindow(), nullptr) << "no curve is open";

    openCurve ("Studio", gainsWith ({ { 4, 2.0f }, { 15, -3.0f } }));
    // Moves band 15 from the saved -3 to an unsaved -1, so that saved and working gains give
    // different texts.
    editor->getDocument().setBandValue (15, -1.0);
    comboBox ("bandWidthBox").setSelectedId (2, juce::sendNotificationSync);

    editor->showEQExportDialogForCurrentCurve();
    ASSERT_NE (slots().getExportWindow(), nullptr);
    EXPECT_EQ (slots().getExportWindow()->getName(), "EQ Export");
    EXPECT_TRUE (slots().getExportWindow()->isCurrentlyModal());

    // The unsaved slider value and the Octave width box are what the text is made from.
    const auto expected = buildExportDocument ("Studio", document().getWorkingGains(), exportType24Band, exportPreferencesFrom (editor->readPreferences()), BandNoiseWidth::octave);
    // Confirms that the expected text was built from the edit. If the working gains still held -3,
    // the comparison below could pass for the wrong reason.
    EXPECT_FLOAT_EQ (document().getWorkingGains()[15], -1.0f);
    EXPECT_EQ (exportText(), expected);
    // Proves that the width changes the text at all; otherwise the match above would say nothing
    // about the width box.
    EXPECT_NE (exportText(), buildExportDocument ("Studio", document().getWorkingGains(), exportType24Band, exportPreferencesFrom (editor->readPreferences()), BandNoiseWidth::calibration));

    // The window shows the curve as it was when it opened.
    editor->getDocument().setBandValue (4, 6.0);
    auto* selector = dynamic_cast<juce::ComboBox*> (slots().getExportWindow()->getContent().findChildWithID ("typeSelector"));
    ASSERT_NE (selector, nullptr);
    // Going to another type and back forces the text to be rebuilt. Selecting ID 1 straight away
    // would change nothing and send no notification. The rebuilt text must still have band 4 at 2
    // dB, although the document now holds 6.
    selector->setSelectedId (2, juce::sendNotificationSync);
    selector->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (exportText(), expected);
}

TEST_F (EditorWindows, SaveAsWritesWhereTheUserChoosesAndOffersThatFolderNextTime)
{
    openCurve ("My Cans", gainsWith ({ { 4, 2.0f } }));
    TemporaryFolder elsewhere;
    const auto chosenFolder = elsewhere.getChild ("Desk");
    ASSERT_TRUE (chosenFolder.createDirectory());

    juce::StringArray suggestions;
    // Runs one complete Save As round: open, pick the type, click, read the text, clear any alert,
    // close. The text has to be read before closing, since exportText() needs the window.
    const auto saveAs = [&] (const juce::File& answer) {
        editor->showEQExportDialogForCurrentCurve();
        auto& content = slots().getExportWindow()->getContent();
        // Stands in for the native file dialog and answers immediately. The answer is captured by
        // value because the content keeps this function, while the suggestions are collected in
        // the test's own list.
        content.chooseSaveFile = [&suggestions, answer] (const juce::File& suggested, std::function<void (const juce::File&)> onChosen) {
            suggestions.add (suggested.getFullPathName());
            onChosen (answer);
        };

        auto* selector = dynamic_cast<juce::ComboBox*> (content.findChildWithID ("typeSelector"));
        // Item IDs are the export type plus one, because a combo box reserves 0 for no selection.
        selector->setSelectedId ((int) exportTypeParametric + 1, juce::sendNotificationSync);
        dynamic_cast<juce::Button*> (content.findChildWithID ("saveAsButton"))->triggerClick();
        testutils::pumpPendingMessages();
        const auto text = exportText();
        dismissAlertWindows();
        closeExportWindow();
        return text;
    };

    // The file is named after the curve and the type, first in the documents folder.
    const auto target = chosenFolder.getChildFile ("For the desk.txt");
    const auto shown = saveAs (target);
    ASSERT_EQ (suggestions.size(), 1);
    EXPECT_EQ (juce::File (suggestions[0]).getFileName(), "My Cans - Parametric.txt");
    EXPECT_EQ (juce::File (suggestions[0]).getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    ASSERT_TRUE (target.existsAsFile());
    // The file has Windows line endings while the window and the clipboard keep plain line feeds:
    // "a\nb" on screen is "a\r\nb" on disk.
    EXPECT_EQ (target.loadFileAsString(), shown.replace ("\n", "\r\n"));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), shown);

    // Next time the chosen folder is offered; cancelling writes nothing.
    saveAs (juce::File());
    // An empty juce::File is how the chooser reports a cancel. The suggestion is still recorded,
    // as it is made before the answer.
    ASSERT_EQ (suggestions.size(), 2);
    // Only the folder is remembered. The file name is again made from curve and type, not taken
    // from "For the desk.txt".
    EXPECT_EQ (juce::File (suggestions[1]), chosenFolder.getChildFile ("My Cans - Parametric.txt"));
    EXPECT_EQ (chosenFolder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A kept folder that has gone, or a hand-edited file, falls back to the documents folder.
    for (const auto* kept : { "/no/such/folder", "relative/path", "" })
    {
        SCOPED_TRACE (kept);
        // Overwrites the kept folder directly, then asks rememberedExportFolder() without opening
        // a window.
        ASSERT_TRUE (root.getChild ("Sonvel/last_export_folder.txt").replaceWithText (kept));
        EXPECT_EQ (rememberedExportFolder (editor->getDataRoot()), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    }
}

TEST_F (EditorWindows, ASecondOpenRequestWhileAWindowIsOpenIsIgnored)
{
    openCurve ("Studio", gainsWith ({ { 3, 1.0f } }));
    const auto savedFile = exportFileFor (editor->getDataRoot(), "Other", exportType5Band);
    // The content is deliberately not a full export, so the viewer check further down can tell
    // that the file's text is shown as it is.
    ASSERT_TRUE (writeExportFile (savedFile, "EQ EXPORT (5 Band)\n"));

    editor->showEQExportDialogForCurrentCurve();
    auto* first = slots().getExportWindow();
    ASSERT_NE (first, nullptr);

    // Tries the three ways of opening an export, with different curves, while the first window is
    // still up.
    editor->showEQExportDialogForCurrentCurve();
    editor->showEQExportDialogForCurveData ("Other", EarGains::linked (gainsWith ({ { 0, 5.0f } })));
    editor->showEQExportDialogForFile (savedFile);
    testutils::pumpPendingMessages();

    // The pointer alone wouldn't show that the content was left alone or that no stray window
    // appeared, hence the text and the two counts.
    EXPECT_EQ (slots().getExportWindow(), first);
    EXPECT_TRUE (exportText().contains ("CURVE: Studio"));
    EXPECT_EQ (countDesktopWindows ("EQ Export"), 1);
    EXPECT_EQ (countDesktopWindows ("EQ Export Viewer"), 0);

    // Closing empties the slot, and the next request opens a window again.
    closeExportWindow();
    EXPECT_EQ (slots().getExportWindow(), nullptr);
    EXPECT_EQ (countDesktopWindows ("EQ Export"), 0);

    editor->showEQExportDialogForFile (savedFile);
    ASSERT_NE (slots().getExportWindow(), nullptr);
    EXPECT_EQ (exportText(), "EQ EXPORT (5 Band)\n");
    closeExportWindow();

    // The same single slot holds the Settings window.
    openSettings();
    auto* settings = slots().getSettingsWindow();
    editor->showSettingsDialog();
    testutils::pumpPendingMessages();
    EXPECT_EQ (slots().getSettingsWindow(), settings);
    EXPECT_EQ (countDesktopWindows ("Settings"), 1);
}

TEST_F (EditorWindows, ExportOfCurveDataNeedsNoOpenCurve)
{
    const auto gains = gainsWith ({ { 10, 4.0f } });
    editor->showEQExportDialogForCurveData ("Library Row", EarGains::linked (gains));

    ASSERT_NE (slots().getExportWindow(), nullptr);
    // The width box is untouched in this test, so the expected text uses the calibration width,
    // unlike the Octave case above.
    EXPECT_EQ (exportText(), buildExportDocument ("Library Row", gains, exportType24Band, exportPreferencesFrom (editor->readPreferences()), BandNoiseWidth::calibration));
}

TEST_F (EditorWindows, SavedExportsAreListedZedBeforeAlphaAndOpenInTheViewer)
{
    const auto& dataRoot = editor->getDataRoot();
    const auto zed = buildExportDocument ("Zed", {}, exportType10Band, {}, BandNoiseWidth::calibration);
    const auto alpha = buildExportDocument ("alpha", {}, exportTypeParametric, {}, BandNoiseWidth::calibration);
    // alpha is written before Zed, so a menu in order of creation would fail. The order expected
    // is by character code, where "Z" (90) comes before "a" (97); ignoring case would put alpha
    // first.
    ASSERT_TRUE (writeExportFile (exportFileFor (dataRoot, "alpha", exportTypeParametric), alpha));
    ASSERT_TRUE (writeExportFile (exportFileFor (dataRoot, "Zed", exportType10Band), zed));

    const auto menu = editor->getCurveCommands().buildFileMenu();

    // Points into a submenu owned by the menu above, which must therefore stay alive while this is
    // used.
    const juce::PopupMenu* view = nullptr;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "View EQ Export")
            view = it.getItem().subMenu.get();

    ASSERT_NE (view, nullptr);
    juce::StringArray curves;
    int alphaItemId = 0;

    for (juce::PopupMenu::MenuItemIterator it (*view); it.next();)
    {
        curves.add (it.getItem().text);

        // The inner loop keeps the last item ID it meets. Only one export was saved for alpha, so
        // that is the Parametric entry.
        if (it.getItem().text == "alpha")
            for (juce::PopupMenu::MenuItemIterator inner (*it.getItem().subMenu); inner.next();)
                alphaItemId = inner.getItem().itemID;
    }

    EXPECT_EQ (curves, juce::StringArray ({ "Zed", "alpha" }));

    // Feeds the ID in as if the user had picked it, which avoids showing a real menu.
    editor->getCurveCommands().handleMenuResult (alphaItemId);
    testutils::pumpPendingMessages();

    ASSERT_NE (slots().getExportWindow(), nullptr);
    EXPECT_EQ (slots().getExportWindow()->getName(), "EQ Export Viewer");
    EXPECT_EQ (exportText(), alpha);
}

TEST_F (EditorWindows, ClosingTheEditorWithAWindowOpenLeavesNothingBehind)
{
    openCurve ("Studio", {});
    editor->showEQExportDialogForCurrentCurve();
    ASSERT_EQ (countDesktopWindows ("EQ Export"), 1);

    closeEditor();

    // The slots went with the editor, so only the desktop can tell whether a window was left over.
    // A leftover modal component would also block input to a later editor.
    EXPECT_EQ (countDesktopWindows ("EQ Export"), 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    openEditor();
    openSettings();
    closeEditor();
    EXPECT_EQ (countDesktopWindows ("Settings"), 0);
}

//==============================================================================
TEST_F (EditorWindows, SettingsOpensOnTheStoredLimitAndUnlimitedBehavesAsTwelve)
{
    // The combo starts at ID 3, which stands for 12 dB and is stored as 2. ID 4, the unlimited
    // choice, is stored as 3 but gives the same limit of 12.
    auto& panel = openSettings();
    EXPECT_EQ (slots().getSettingsWindow()->getName(), "Settings");
    EXPECT_EQ (panel.findComboBox ("prefMaxRecommendedCorrection")->getSelectedId(), 3);
    // The two bytes are the UTF-8 form of the plus-minus sign. They need fromUTF8 because a plain
    // juce::String literal is expected to be ASCII.
    EXPECT_TRUE (panel.findComboBox ("prefMaxRecommendedCorrection")->getText().endsWith (juce::String::fromUTF8 ("\xc2\xb1") + "12 dB"));

    choose (panel, "prefMaxRecommendedCorrection", 4);

    EXPECT_EQ ((int) harness->getValueTreeState().state.getProperty ("prefMaxRecommendedCorrection"), 3);
    EXPECT_EQ (settingsXml()->getIntAttribute ("prefMaxRecommendedCorrection"), 3);
    EXPECT_FLOAT_EQ (editor->getCorrectionLimit(), 12.0f);

    // One value just inside the limit and one exactly on it; both must be kept unchanged.
    editor->getDocument().setBandValue (2, 11.5);
    EXPECT_FLOAT_EQ (document().getWorkingGains()[2], 11.5f);
    editor->getDocument().setBandValue (2, -12.0);
    EXPECT_FLOAT_EQ (document().getWorkingGains()[2], -12.0f);
}

TEST_F (EditorWindows, EveryToggleClickRewritesSettingsXml)
{
    auto& panel = openSettings();
    const auto& keys = preferenceKeys();
    int toggles = 0;

    for (const auto& key : keys)
    {
        auto* toggle = panel.findToggle (key.key);

        // Preferences shown by a combo box, or by no control, have no toggle and are skipped.
        if (toggle == nullptr)
            continue;

        ++toggles;
        // With the file gone, whatever is read after the click must have been written by that
        // click.
        settingsFile().deleteFile();
        const auto before = toggle->getToggleState();

        clickToggle (panel, key.key);

        auto xml = settingsXml();
        ASSERT_NE (xml, nullptr) << key.key;
        // The fallback of -1 keeps a missing attribute from passing as a stored 0.
        EXPECT_EQ (xml->getIntAttribute (key.key, -1), before ? 0 : 1) << key.key;
        EXPECT_EQ ((bool) harness->getValueTreeState().state.getProperty (key.key), ! before) << key.key;

        // The whole record is written every time, the two preferences without a control too.
        for (const auto& other : keys)
            EXPECT_TRUE (xml->hasAttribute (other.key)) << key.key << " " << other.key;
    }

    // Guards the loop itself: if lookups began to fail, the toggles would be skipped silently and
    // the test would pass without checking them.
    EXPECT_EQ (toggles, 14);
}

TEST_F (EditorWindows, LoweringTheLimitPullsBandsInAtOnce)
{
    openCurve ("Studio", gainsWith ({ { 5, 8.0f }, { 9, -7.5f }, { 12, 2.0f } }));
    ASSERT_FALSE (document().hasUnsavedChanges());
    // Sets the host parameter by hand to the old gain, so that the later check can see whether
    // lowering the limit touches it.
    harness.set (ParameterIds::band (5), 8.0f);

    auto& panel = openSettings();
    // ID 1 is the 3 dB limit: 8 becomes 3, -7.5 becomes -3, and 2 is already inside and stays.
    choose (panel, "prefMaxRecommendedCorrection", 1);

    EXPECT_DOUBLE_EQ (editor->getDocument().getBandValue (5), 3.0);
    EXPECT_DOUBLE_EQ (editor->getDocument().getBandValue (9), -3.0);
    EXPECT_DOUBLE_EQ (editor->getDocument().getBandValue (12), 2.0);
    EXPECT_FLOAT_EQ (document().getWorkingGains()[5], 3.0f);
    EXPECT_FLOAT_EQ (document().getWorkingGains()[9], -3.0f);
    // The processor's copy must follow too, or the user would hear 8 dB while the slider shows 3.
    EXPECT_FLOAT_EQ (control().noiseBandGains[5].load(), 3.0f);
    EXPECT_FLOAT_EQ (control().noiseBandGains[9].load(), -3.0f);

    // The band parameters wait for the next band edit or curve operation.
    EXPECT_FLOAT_EQ (harness.get (ParameterIds::band (5)), 8.0f);

    // What the window shows no longer matches the saved file, and says so.
    EXPECT_TRUE (document().hasUnsavedChanges());

    // Raising the limit again does not bring the old values back.
    choose (panel, "prefMaxRecommendedCorrection", 3);
    // 8 dB would fit under the 12 dB limit again, but the clamped value replaced the old one, so 3
    // remains.
    EXPECT_DOUBLE_EQ (editor->getDocument().getBandValue (5), 3.0);
}

TEST_F (EditorWindows, SwitchingTheComparisonOffWhileFlatReturnsToCurrent)
{
    // The comparison buttons are used only after fine-tune mode is on and its layout has settled.
    click ("fineTuneToggle");
    waitForModeLayout();
    click ("flatButton");
    // Both checks are preconditions: unless Flat is really active and bypassing, the return to
    // Current below would prove nothing.
    ASSERT_TRUE (editor->isCompareFlat());
    ASSERT_TRUE (control().bypassCorrections.load());

    auto& panel = openSettings();
    clickToggle (panel, "prefEnableFineTuneAB");

    EXPECT_FALSE (editor->isCompareFlat());
    EXPECT_FALSE (control().bypassCorrections.load());
    EXPECT_TRUE (button ("currentButton").getToggleState());
    EXPECT_FALSE (button ("flatButton").getToggleState());
    EXPECT_FALSE (button ("flatButton").isEnabled());
    EXPECT_FALSE (button ("currentButton").isEnabled());

    // Switching the preference back on enables the buttons again but must not bring back Flat, so
    // the corrections stay in effect.
    clickToggle (panel, "prefEnableFineTuneAB");
    EXPECT_TRUE (button ("flatButton").isEnabled());
    EXPECT_FALSE (control().bypassCorrections.load());
}

TEST_F (EditorWindows, AuditionChoicesAndDisplayTogglesTakeEffectAtOnce)
{
    auto& panel = openSettings();

    choose (panel, "prefAuditionMode", 1);
    choose (panel, "prefAuditionBoostAmount", 3);
    choose (panel, "prefAuditionDuckAmount", 4);

    // The processor holds zero-based choices, one less than the item IDs: 1, 3 and 4 arrive as 0,
    // 2 and 3.
    EXPECT_EQ (control().auditionMode.load(), 0);
    EXPECT_EQ (control().auditionBoost.load(), 2);
    EXPECT_EQ (control().auditionDuck.load(), 3);

    auto& graph = widget<juce::Component> ("graph");
    auto* tooltipClient = dynamic_cast<juce::TooltipClient*> (&graph);
    ASSERT_NE (tooltipClient, nullptr);
    // Establishes that there is a tooltip to begin with, so the empty one after the click is due
    // to the toggle.
    EXPECT_TRUE (tooltipClient->getTooltip().isNotEmpty());

    clickToggle (panel, "prefShowNodeTooltips");
    EXPECT_TRUE (tooltipClient->getTooltip().isEmpty());

    clickToggle (panel, "prefShowNodeTooltips");
    EXPECT_TRUE (tooltipClient->getTooltip().isNotEmpty());
}

TEST_F (EditorWindows, SettingsWindowScrollsItsPanelWhenShorterThanIt)
{
    auto& panel = openSettings();
    auto* window = slots().getSettingsWindow();

    EXPECT_EQ (window->getWidth(), 860);
    EXPECT_EQ (window->getHeight(), 760);
    // The panel keeps at least 820 pixels of height inside a 760 pixel window, which is why the
    // vertical scroll bar must show.
    EXPECT_GE (panel.getHeight(), 820);
    EXPECT_TRUE (window->getContent().getViewport().getVerticalScrollBar().isVisible());

    window->setSize (700, 400);
    EXPECT_GE (panel.getHeight(), 820);
    // The width follows the visible area, so a narrower window squeezes the panel instead of
    // scrolling it sideways.
    EXPECT_EQ (panel.getWidth(), window->getContent().getViewport().getMaximumVisibleWidth());

    dynamic_cast<juce::Button*> (window->getContent().findChildWithID ("closeButton"))->triggerClick();
    testutils::pumpPendingMessages();
    EXPECT_EQ (slots().getSettingsWindow(), nullptr);
}
