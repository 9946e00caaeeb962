/*
 * Drives the plug-in window, its alert windows and the curve library with key presses, then checks
 * what the keys did. A test sends a key to one window's peer, lets the pending messages run, and
 * reads the result back from the focused component, the document or the noise mode asked of the
 * engine. Windows that close do so through messages, so the tests wait on the editor's own pointer
 * to such a window rather than on one they kept. Several tests depend on order: the focus is
 * placed first, the keys follow, and a held arrow lasts until a key release is sent.
 */
#include "editor/EditorFixture.h"
#include "editor/PeerMouse.h"
#include "editor/Screenshots.h"
#include "editor/graph/FrequencyGraphComponent.h"
#include "editor/library/CurveRowComponent.h"
#include "editor/look/Palette.h"
#include "editor/look/SonvelLookAndFeel.h"
#include "engine/NoiseMode.h"
#include "storage/CurveFile.h"

// The window from the keyboard alone, keys delivered through the windows' peers as the
// windowing system delivers them: Tab through the controls with a ring that shows where the
// focus is, Escape for the About card, the menu naming its shortcuts, the start-up chooser's
// frame following the focus, and the library list driven by the arrow keys and Return.

class Keyboard : public EditorFixture
{
protected:
    // The window is a parameter because the chooser and the library have peers of their own. Sends
    // a key going down and no release, so arrow presses in a row count as one hold until a test
    // calls handleKeyUpOrDown (false). A failed assertion here leaves this method but not the
    // calling test, which goes on with its next line.
    void press (juce::Component& window, const juce::KeyPress& key)
    {
        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->handleKeyPress (key);
        testutils::pumpPendingMessages();
    }

    void pressInEditor (const juce::KeyPress& key) { press (*editor, key); }

    /** The focused control's ID; a slider's value field is named after its slider. */
    static juce::String focusedId()
    {
        // Works from the inside out: the control's own ID if it has one, else the ID of the
        // nearest ancestor that has one, with " value" added. The text field inside
        // masterGainSlider therefore reads "masterGainSlider value" and stays distinct from the
        // slider itself. Any unnamed child of a named component gets the same suffix.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused == nullptr)
            return "(none)";

        if (focused->getComponentID().isNotEmpty())
            return focused->getComponentID();

        for (auto* parent = focused->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            if (parent->getComponentID().isNotEmpty())
                return parent->getComponentID() + " value";

        return "(unnamed)";
    }

    const juce::KeyPress tab { juce::KeyPress::tabKey };
    testutils::PeerMouse mouse;
};

// Tabs through the window until a control comes round again, comparing the stops with a fixed
// list. A control added to the window, or one enabled or disabled at the start, changes that list.
TEST_F (Keyboard, TabMovesAVisibleFocusThroughTheControlsInReadingOrder)
{
    editor->grabKeyboardFocus();
    EXPECT_FALSE (editor->getFocusOutline().isShowingFocus()) << "no ring before the keyboard is used";

    juce::StringArray visited;

    // The bound must stay above the number of stops, or the loop ends before the focus has come
    // round. With the sixteen stops listed below, the seventeenth Tab is the one that wraps.
    for (int i = 0; i < 20; ++i)
    {
        pressInEditor (tab);
        const auto id = focusedId();

        // The wrapping Tab lands on curvePicker, which is already in the list, so it is not added
        // twice. The focus is left on that first control, where the Shift+Tab pass below has to
        // start.
        if (visited.contains (id))
            break;

        visited.add (id);
        SCOPED_TRACE (id.toStdString());
        ASSERT_TRUE (editor->getFocusOutline().isShowingFocus());
        EXPECT_EQ (editor->getFocusOutline().getOutlinedControl(), juce::Component::getCurrentlyFocusedComponent());
    }

    // Top to bottom, left to right; Stop, Flat and Current are disabled and skipped.
    const juce::StringArray readingOrder { "curvePicker", "menuButton", "graph", "playReferenceButton", "guidedButton", "noiseBox", "bandWidthBox", "fineTuneToggle", "commitButton", "masterGainSlider", "masterGainSlider value", "earBox", "guidedPreciseButton", "guidedQuickButton", "guidedVerifyButton", "safeHeadroomToggle" };
    EXPECT_EQ (visited.joinIntoString (" "), readingOrder.joinIntoString (" "));

    // Shift+Tab goes back the same way, from the first control round to the last.
    juce::StringArray backwards;

    // Sixteen steps back from curvePicker: the first lands on safeHeadroomToggle, the last on
    // curvePicker again. Inserting at the front turns the reversed visit round, so the two lists
    // can be compared as they are.
    for (int i = 0; i < visited.size(); ++i)
    {
        pressInEditor (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        backwards.insert (0, focusedId());
    }

    EXPECT_EQ (backwards.joinIntoString (" "), visited.joinIntoString (" "));

    // The ring is drawn around the control.
    while (focusedId() != "bandWidthBox" && backwards.size() < 40)
    {
        // The list has been compared by now and serves as a counter: from 16 entries it allows 24
        // more Tabs, so a control that is never reached cannot hang the test. From curvePicker,
        // bandWidthBox is six Tabs away.
        pressInEditor (tab);
        backwards.add (focusedId());
    }

    const auto image = testutils::writeScreenshot (*editor, "sonvel-keyboard-focus.png");
    const auto box = widget<juce::Component> ("bandWidthBox").getBoundsInParent();
    // Samples 3 pixels above the middle of the box's top edge, outside the control, where the ring
    // runs. The box's bounds in its parent are used as image coordinates, which holds while that
    // parent starts at the image's origin and the screenshot is not scaled.
    const auto ring = image.getPixelAt (box.getCentreX(), box.getY() - 3);
    EXPECT_GT (ring.getBlue(), 180) << "an accent ring above the control: " << ring.toDisplayString (false);

    // A click ends keyboard navigation and takes the ring away.
    mouse.click (*editor, widget<juce::Component> ("graph").getBoundsInParent().getCentre());
    EXPECT_FALSE (editor->getFocusOutline().isShowingFocus());
}

TEST_F (Keyboard, InFineTuneModeTabStaysTheComparisonSwitchAndCtrlTabMovesTheFocus)
{
    click ("fineTuneToggle");
    waitForModeLayout();
    editor->grabKeyboardFocus();

    // The comparison has to start on Current, or the Tab below would not show a switch to Flat.
    ASSERT_TRUE (button ("currentButton").getToggleState());
    pressInEditor (tab);
    EXPECT_TRUE (button ("flatButton").getToggleState()) << "Tab switches to Flat";
    // The editor took the focus itself, so a Tab that also moved the focus would show up here as
    // one of its controls.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get()) << "and moves no focus";

    pressInEditor (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (focusedId(), "curvePicker");
    EXPECT_TRUE (editor->getFocusOutline().isShowingFocus());
    EXPECT_TRUE (button ("flatButton").getToggleState()) << "Ctrl+Tab leaves the comparison alone";

    // From a focused control, Tab still switches the comparison.
    pressInEditor (tab);
    EXPECT_TRUE (button ("currentButton").getToggleState());
    EXPECT_EQ (focusedId(), "curvePicker");
}

TEST_F (Keyboard, EscapeClosesTheAboutCard)
{
    editor->toggleAboutOverlay();
    // Without this check the test would pass even if the card had never opened, since a closed
    // card is also a null pointer.
    ASSERT_NE (editor->getAboutOverlay(), nullptr);
    editor->grabKeyboardFocus();

    pressInEditor (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (editor->getAboutOverlay(), nullptr);
}

TEST_F (Keyboard, TheMenuNamesTheShortcutsTheKeysRun)
{
    const auto menu = editor->getCurveCommands().buildFileMenu();
    juce::StringPairArray shortcuts;

    // The second argument makes the iterator go into submenus too. Items are stored by their text,
    // so two items with the same text would count as one.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().shortcutKeyDescription.isNotEmpty())
            shortcuts.set (it.getItem().text, it.getItem().shortcutKeyDescription);

    // The command modifier is Cmd on macOS and Ctrl elsewhere, so the expected texts are built
    // from key presses instead of being written out.
    const auto command = juce::ModifierKeys::commandModifier;
    EXPECT_EQ (shortcuts["Save"], juce::KeyPress ('s', command, 0).getTextDescriptionWithIcons());
    EXPECT_EQ (shortcuts["Save As..."], juce::KeyPress ('s', command | juce::ModifierKeys::shiftModifier, 0).getTextDescriptionWithIcons());
    EXPECT_EQ (shortcuts["Undo"], juce::KeyPress ('z', command, 0).getTextDescriptionWithIcons());
    EXPECT_EQ (shortcuts["Redo"], juce::KeyPress ('y', command, 0).getTextDescriptionWithIcons());
    // Catches a shortcut shown on any further item: a new one needs its own line above and a
    // higher count here.
    EXPECT_EQ (shortcuts.size(), 4);
}

TEST_F (Keyboard, TheChoosersFrameFollowsTheFocusAndReturnPressesTheFramedButton)
{
    editor->getCurveCommands().reopenCurveOrOfferChooser();
    testutils::pumpPendingMessages();
    auto* chooser = frontAlertWindow();
    ASSERT_NE (chooser, nullptr);

    // Looks the button up afresh at each call, because the answer changes as the focus moves. It
    // holds a plain pointer to the chooser, so it must not be called once Return has closed that
    // window.
    const auto framed = [chooser] { return SonvelLookAndFeel::buttonReturnPresses (*chooser); };
    ASSERT_NE (framed(), nullptr);
    EXPECT_EQ (framed()->getButtonText(), "New Curve");
    EXPECT_TRUE (framed()->hasKeyboardFocus (false));

    press (*chooser, tab);
    ASSERT_NE (framed(), nullptr);
    EXPECT_EQ (framed()->getButtonText(), "Open Existing");
    EXPECT_TRUE (framed()->hasKeyboardFocus (false));

    press (*chooser, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_NE (editor->getCurveLibraryWindow(), nullptr) << "Return pressed the framed button, Open Existing";
}

TEST_F (Keyboard, TheLibraryListIsDrivenByTheArrowKeysAndReturn)
{
    curvesFolder().createDirectory();

    for (const auto& [name, day] : { std::pair { "First", 12 }, std::pair { "Second", 10 }, std::pair { "Third", 8 } })
    {
        ASSERT_TRUE (writeCurveFile (curveFile (name), name, {}, 0.6f, {}));
        // The times are set by hand because files written one after another could end up with the
        // same one. The newest comes first in the list, so First, Second and Third are rows 0, 1
        // and 2. juce::Time counts months from 0, which makes 11 the last month.
        ASSERT_TRUE (curveFile (name).setLastModificationTime (juce::Time (2026, 11, day, 12, 0)));
    }

    editor->promptOpenCurve();
    testutils::pumpPendingMessages();
    auto* library = editor->getCurveLibraryWindow();
    ASSERT_NE (library, nullptr);
    auto& list = library->getBrowser().getListBox();

    // With nothing selected yet, the first Down picks row 0 instead of skipping to row 1. Two more
    // reach row 2, and Up returns to row 1, which is Second.
    press (*library, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (list.getSelectedRow(), 0);
    press (*library, juce::KeyPress (juce::KeyPress::downKey));
    press (*library, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (list.getSelectedRow(), 2);
    press (*library, juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (list.getSelectedRow(), 1);

    press (*library, juce::KeyPress (juce::KeyPress::returnKey));
    // The lambda asks the editor for its window, because the library pointer may be dangling once
    // the window has closed.
    EXPECT_TRUE (testutils::pumpMessagesUntil ([this] { return editor->getCurveLibraryWindow() == nullptr; }, 2000));
    EXPECT_EQ (document().getActiveCurveName(), "Second");
}

TEST_F (Keyboard, TheGraphChoosesMovesAndResetsBandsAndPlaysTheBandWhileAnArrowIsHeld)
{
    auto& graph = widget<FrequencyGraphComponent> ("graph");
    graph.grabKeyboardFocus();
    ASSERT_TRUE (graph.hasKeyboardFocus (false));
    editor->selectBand (5);

    pressInEditor (juce::KeyPress (juce::KeyPress::rightKey));
    pressInEditor (juce::KeyPress (juce::KeyPress::rightKey));
    pressInEditor (juce::KeyPress (juce::KeyPress::leftKey));
    // Two steps right and one left from band 5 end on 6, so both directions are covered by one
    // check.
    EXPECT_EQ (editor->getSelectedBand(), 6);

    // Held while the reference plays: the band noise, levelled with the node, as under a press.
    click ("playReferenceButton");
    graph.grabKeyboardFocus();
    // The band must start uncalibrated, or the check after the release would prove nothing.
    ASSERT_FALSE (document().getStatistics().bandCalibrated[6]);

    for (int i = 0; i < 3; ++i)
        pressInEditor (juce::KeyPress (juce::KeyPress::upKey));

    EXPECT_EQ (requestedNoiseMode(), NoiseMode::band);
    EXPECT_EQ (control().noiseBand.load(), 6);
    pressInEditor (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    // Three plain steps and one Shift step add up to 1.3 dB, starting from 0.
    EXPECT_NEAR (document().getWorkingGains()[6], 1.3f, 1.0e-4f);

    // Letting go ends the hold: back to the reference, the band counted as calibrated, and
    // the whole hold one undo step.
    editor->getPeer()->handleKeyUpOrDown (false);
    testutils::pumpPendingMessages();
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::reference);
    EXPECT_TRUE (document().getStatistics().bandCalibrated[6]);

    click ("stopButton");
    graph.grabKeyboardFocus();
    pressInEditor (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    // One undo goes from 1.3 dB straight to 0. If the four presses had been recorded separately,
    // it would stop at a value in between.
    EXPECT_NEAR (document().getWorkingGains()[6], 0.0f, 1.0e-4f);
    pressInEditor (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0));
    EXPECT_NEAR (document().getWorkingGains()[6], 1.3f, 1.0e-4f);

    // Down stops at the correction limit; Delete sets the band to 0 dB.
    for (int i = 0; i < 20; ++i)
        pressInEditor (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));

    editor->getPeer()->handleKeyUpOrDown (false);
    // The limit is read from the preferences, so the test follows the setting. The twenty presses
    // must be more than enough to get from 1.3 dB down to it.
    EXPECT_NEAR (document().getWorkingGains()[6], -correctionLimitDb (editor->readPreferences()), 1.0e-4f);
    pressInEditor (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_NEAR (document().getWorkingGains()[6], 0.0f, 1.0e-4f);
}

TEST_F (Keyboard, TheLibraryKeepsTheKeysForTheListWhateverWasClickedAndEscapeClosesIt)
{
    curvesFolder().createDirectory();

    for (const auto& [name, day] : { std::pair { "First", 12 }, std::pair { "Second", 10 }, std::pair { "Third", 8 } })
    {
        ASSERT_TRUE (writeCurveFile (curveFile (name), name, {}, 0.6f, {}));
        ASSERT_TRUE (curveFile (name).setLastModificationTime (juce::Time (2026, 11, day, 12, 0)));
    }

    // A window manager activates the new window as a whole: the keys still reach the list.
    editor->promptOpenCurve();
    testutils::pumpPendingMessages();
    auto* library = editor->getCurveLibraryWindow();
    ASSERT_NE (library, nullptr);
    // Focuses the window and not its list, so the Down that follows shows whether the keys are
    // passed on to the list.
    library->grabKeyboardFocus();
    press (*library, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (library->getBrowser().getListBox().getSelectedRow(), 0) << "Down chose the first curve at once";
    testutils::pumpMessagesFor (100);
    testutils::writeDesktopScreenshot ({ editor.get(), library }, "sonvel-library-keyboard.png");

    // A click on another row's export button, the export window closed again: Return opens
    // the selected row's curve, not another export.
    testutils::pumpMessagesFor (100);
    // Row 1 is Second while row 0, First, stays selected. The differing names show later which of
    // the two rows Return acted on.
    auto* row = dynamic_cast<CurveRowComponent*> (library->getBrowser().getListBox().getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr);
    mouse.click (row->getExportButton(), row->getExportButton().getLocalBounds().getCentre());
    auto* exportWindow = editor->getWindowSlots().getExportWindow();
    ASSERT_NE (exportWindow, nullptr);
    exportWindow->exitModalState (0);
    // The export window is modal and closes through messages, so Return has to wait until its slot
    // is empty.
    testutils::pumpMessagesUntil ([this] { return editor->getWindowSlots().getExportWindow() == nullptr; }, 2000);
    testutils::pumpPendingMessages();
    EXPECT_TRUE (library->getBrowser().getListBox().hasKeyboardFocus (true)) << "the library has the keys again";

    press (*library, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (testutils::pumpMessagesUntil ([this] { return editor->getCurveLibraryWindow() == nullptr; }, 2000));
    EXPECT_EQ (editor->getWindowSlots().getExportWindow(), nullptr) << "Return exported instead of opening";
    EXPECT_EQ (document().getActiveCurveName(), "First") << "the selected row";

    // Escape closes it, and the keyboard is back in the plug-in window.
    editor->promptOpenCurve();
    testutils::pumpPendingMessages();
    // Fetched again, since the earlier pointer belongs to the window that Return closed.
    library = editor->getCurveLibraryWindow();
    ASSERT_NE (library, nullptr);
    press (*library, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (testutils::pumpMessagesUntil ([this] { return editor->getCurveLibraryWindow() == nullptr; }, 2000));
    testutils::pumpPendingMessages();
    EXPECT_TRUE (editor->hasKeyboardFocus (true));
}

TEST_F (Keyboard, AfterADialogTheKeysAreBackWhereTheyWere)
{
    // Link Ears -> Mean, then Ctrl+Z at once: it undoes the link.
    openCurve ("Cans", {});
    // The synchronous notification runs the box's change handler before the next line sets a value
    // for one ear.
    comboBox ("earBox").setSelectedId (2, juce::sendNotificationSync);
    document().setEarBandValue (4, 2.0f);
    auto& graph = widget<FrequencyGraphComponent> ("graph");
    graph.grabKeyboardFocus();
    ASSERT_TRUE (graph.hasKeyboardFocus (false));

    editor->getCurveCommands().askHowToLinkEars();
    auto* dialog = editor->getCurveCommands().getLinkEarsDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->triggerButtonClick ("Mean");
    testutils::pumpPendingMessages();
    // Handling one message can post another, so a second round runs before the link and the focus
    // are checked.
    testutils::pumpPendingMessages();
    // Confirms that the link took place; otherwise the curve would still be per ear and the undo
    // check below would pass without an undo.
    ASSERT_FALSE (document().getWorkingEars().perEar);

    EXPECT_TRUE (graph.hasKeyboardFocus (false)) << "the graph has the keys again";
    pressInEditor (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE (document().getWorkingEars().perEar) << "Ctrl+Z undid the link";
}
