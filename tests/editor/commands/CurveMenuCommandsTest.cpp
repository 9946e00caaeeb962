/*
 * Runs the editor's commands by the routes a user has: main menu items, the curve picker, the
 * reset dialog and keyboard shortcuts. Menus are compared as text built from their items, ids and
 * enabled states, while choices are made by passing an id to handleMenuResult or by pressing keys
 * in the shown menu. Checks then read the document, the undo history, the open dialogs and the
 * curve files. Several tests build up state as they go, so their steps depend on the order in
 * which they run.
 */
#include "editor/commands/CurveCommandsFixture.h"

// The main menu, the curve picker's actions, the reset and the shortcuts
// (editor/commands/CurveMenuCommands.cpp).

TEST_F (CurveCommandsTest, ResetAsksThenFlattensTheControlsAndKeepsTheCurveAndItsFiles)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    commands().openCurveFile (curveFile ("Bass"));
    // The gesture makes the change one undo step. The reset adds another, which gives the two
    // entries counted at the end.
    editor->beginEditGesture();
    editor->getDocument().setBandValue (2, 5.0);
    editor->endEditGesture();
    // Taken after the edit and before the reset, so an equal result later shows that neither
    // dialog choice wrote to the curve's file.
    const auto bytes = readBytes (curveFile ("Bass"));

    commands().resetToFactoryDefaults();
    auto* dialog = commands().getResetDialog();
    EXPECT_EQ (titleAndMessage (dialog),
               "Reset Plugin. Reset all controls to factory defaults?\n\n"
               "This sets all 24 bands to 0 dB, clears their calibration marks, and puts the master gain, the noise and "
               "fine-tune mode back to their defaults. Saved curves and settings are not changed; Undo brings the curve back.");
    press (dialog, "Cancel");
    // Cancel keeps the unsaved 5 dB; falling back to the 2 dB in the file would also be a failure.
    EXPECT_FLOAT_EQ (band (2), 5.0f);

    commands().resetToFactoryDefaults();
    press (commands().getResetDialog(), "Reset");

    EXPECT_EQ (commands().getResetDialog(), nullptr);
    EXPECT_FLOAT_EQ (band (2), 0.0f);
    EXPECT_EQ (document().getActiveCurveName(), "Bass");
    EXPECT_EQ (editor->getEditHistory().getUndoStack().size(), 2u) << "the edit, then the reset as one step";
    EXPECT_FALSE (editor->getEditHistory().canRedo());
    EXPECT_EQ (readBytes (curveFile ("Bass")), bytes);
}

TEST_F (CurveCommandsTest, MainMenuFollowsTheOpenCurveAndItsChanges)
{
    // In this text form a header stands in brackets, "---" is a separator, "#" precedes the item
    // id and ">" marks a submenu. The order counts as well, since the whole arrays are compared.
    const juce::StringArray withoutCurve {
        "[File]",
        "New Curve #40000",
        "Open Curve... #40001",
        "---",
        "Save #40002 (disabled)",
        "Save As... #40003",
        "---",
        "Close Curve #40004 (disabled)",
        "---",
        "Settings... #40010",
        "---",
        "[Edit]",
        "Undo #30000 (disabled)",
        "Redo #30001 (disabled)",
        "---",
        "Link Ears... #20001 (disabled)",
        "Reset to factory defaults... #20000",
        "---",
        "[EQ]",
        "Export EQ... #40005 (disabled)",
        "Import EQ... #40007",
        "View EQ Export (none saved yet) #40006 (disabled)",
        "---",
        "About Sonvel #40011"
    };

    EXPECT_EQ (describe (commands().buildFileMenu()), withoutCurve);

    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Treble", {});
    // Bass is opened last and so heads the recent list: it gets id 40100 and Treble 40101.
    commands().openCurveFile (curveFile ("Treble"));
    commands().openCurveFile (curveFile ("Bass"));

    // Opening a curve enables Close Curve and Export EQ and adds the recent submenu. Save and Undo
    // stay disabled, because opening leaves nothing to save and is not an undo step.
    auto clean = withoutCurve;
    clean.set (clean.indexOf ("Close Curve #40004 (disabled)"), "Close Curve #40004");
    clean.set (clean.indexOf ("Export EQ... #40005 (disabled)"), "Export EQ... #40005");
    clean.insert (clean.indexOf ("Settings... #40010") + 1, "Recent Curves >");

    // Kept in a local because the submenu pointer found below refers into this menu and must not
    // outlive it.
    const auto cleanMenu = commands().buildFileMenu();
    EXPECT_EQ (describe (cleanMenu), clean);

    const auto* recent = subMenuNamed (cleanMenu, "Recent Curves");
    ASSERT_NE (recent, nullptr);
    EXPECT_EQ (describe (*recent), juce::StringArray ("Bass #40100", "Treble #40101"));

    editor->beginEditGesture();
    editor->getDocument().setBandValue (2, 3.0);
    editor->endEditGesture();

    // One edit changes just two items against the clean menu: Save and Undo become available.
    auto changed = clean;
    changed.set (changed.indexOf ("Save #40002 (disabled)"), "Save #40002");
    changed.set (changed.indexOf ("Undo #30000 (disabled)"), "Undo #30000");
    EXPECT_EQ (describe (commands().buildFileMenu()), changed);
}

TEST_F (CurveCommandsTest, ChoosingFromTheShownMenuRunsTheItem)
{
    editor->showFileMenu();
    // The menu is put up asynchronously, so pending messages have to run before it can be found as
    // the modal component.
    testutils::pumpPendingMessages();

    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    // An alert window would be modal too; this makes sure the keys below go to the menu.
    ASSERT_EQ (dynamic_cast<juce::AlertWindow*> (menuWindow), nullptr);

    // The first item that can be chosen, below the "File" header, is "New Curve".
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The chosen item is delivered through the message loop after the menu closes, hence the wait
    // for the dialog.
    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return commands().getCurveDialog() != nullptr; }));
    EXPECT_EQ (commands().getCurveDialog()->getName(), "New Curve");
}

TEST_F (CurveCommandsTest, AboutInTheMainMenuShowsTheAboutCardAndLeavesItShowing)
{
    ASSERT_EQ (editor->getAboutOverlay(), nullptr);

    // The second pass chooses About while the card is already up, which must leave it visible and
    // not toggle it away.
    for (int i = 0; i < 2; ++i)
    {
        commands().handleMenuResult (CurveCommands::aboutItem);
        ASSERT_NE (editor->getAboutOverlay(), nullptr) << "choice " << i + 1;
        EXPECT_TRUE (editor->getAboutOverlay()->isVisible());
        EXPECT_EQ (editor->getAboutOverlay()->getBounds(), editor->getLocalBounds());
    }
}

TEST_F (CurveCommandsTest, TheMenuButtonSaysItOpensTheMainMenu)
{
    const auto tooltip = button ("menuButton").getTooltip();
    EXPECT_TRUE (tooltip.startsWith ("Main menu")) << tooltip;
    EXPECT_FALSE (tooltip.containsIgnoreCase ("saved curves menu")) << tooltip;
}

TEST_F (CurveCommandsTest, RecentCurvesOpenOnlyWhileTheirFileExists)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Gone", {});
    // The latest touch goes to the front, so Bass is entry 0 and Gone entry 1. The first id chosen
    // below is therefore the one whose file has been deleted.
    editor->getRecentCurves().touchRecentCurve ("Gone");
    editor->getRecentCurves().touchRecentCurve ("Bass");
    curveFile ("Gone").deleteFile();

    commands().handleMenuResult (CurveCommands::firstRecentCurveItem + 1);

    // Choosing a curve whose file is missing opens nothing, shows no warning and keeps the entry
    // in the list.
    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (editor->getRecentCurves().recentCurves(), juce::StringArray ("Bass", "Gone"));

    commands().handleMenuResult (CurveCommands::firstRecentCurveItem);
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Bass"));

    // JUCE reports 0 when a menu is dismissed without a choice. Recent ids start at 40100, so
    // 40150 would be entry 50 of a list that holds two.
    for (const int nothing : { 0, 40007, 40150, 44999, 45000, 99999 })
        commands().handleMenuResult (nothing);

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Bass"));
}

TEST_F (CurveCommandsTest, CurvePickerEnablesItsActionsByTheOpenCurve)
{
    // The two flags are both the steps taken before the picker opens and, for open, the expected
    // state of the buttons that need a curve.
    struct Case
    {
        const char* what;
        bool open;
        bool edit;
        const char* message;
    };

    // The cases share one editor and run in this order: "no curve" has to come first, and the last
    // one leaves its 3 dB edit unsaved for the checks after the loop.
    const Case cases[] = {
        { "no curve", false, false, "No curve is currently open.\n\nChoose an action:" },
        { "clean curve", true, false, "Active curve: Bass\n\nChoose an action:" },
        { "unsaved curve", true, true, "Active curve: Bass\n(Unsaved changes: permanent save is out of date)\n\nChoose an action:" },
    };

    writeCurve ("Bass", gainsWith (2, 2.0f));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.open)
            commands().openCurveFile (curveFile ("Bass"));

        if (c.edit)
            editor->getDocument().setBandValue (2, 3.0);

        click ("curvePicker");
        auto* picker = commands().getCurvePickerDialog();
        ASSERT_NE (picker, nullptr);
        EXPECT_EQ (titleAndMessage (picker), juce::String ("Curve. ") + c.message);

        // A second click while the picker is up must keep the same dialog and not stack another on
        // top.
        click ("curvePicker");
        EXPECT_EQ (commands().getCurvePickerDialog(), picker);

        for (const auto* always : { "New Curve...", "Open Curve...", "Cancel" })
            EXPECT_TRUE (dialogButton (*picker, always)->isEnabled()) << always;

        // Save follows the open curve alone here, so it is enabled for a clean curve too, unlike
        // the main menu's Save, which also needs unsaved changes.
        for (const auto* needsCurve : { "Save", "Save As...", "Close Curve" })
            EXPECT_EQ (dialogButton (*picker, needsCurve)->isEnabled(), c.open) << needsCurve;

        press (picker, "Cancel");
        EXPECT_EQ (commands().getCurvePickerDialog(), nullptr);
    }

    // Saves the 3 dB edit left by the last case; the file held 2 dB until now.
    click ("curvePicker");
    press (commands().getCurvePickerDialog(), "Save");
    EXPECT_FLOAT_EQ (readValues (curveFile ("Bass")).gains[2], 3.0f);

    click ("curvePicker");
    press (commands().getCurvePickerDialog(), "Close Curve");
    EXPECT_FALSE (document().hasActiveCurve());
}

TEST_F (CurveCommandsTest, ShortcutsRunTheirCommandsAndPassOnWhatTheyDoNotUse)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    const auto ctrl = ModifierKeys::ctrlModifier;
    const auto ctrlShift = ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier;

    // Space and Tab swap Flat and Current only in fine-tune mode with the A/B preference on.
    // Outside it Space passes on, and Tab moves the keyboard focus (the keyboard tests).
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::spaceKey)));
    editor->keyPressed (KeyPress (KeyPress::tabKey));
    EXPECT_FALSE (editor->isCompareFlat());

    click ("fineTuneToggle");
    ASSERT_TRUE (editor->isFineTuneModeOn());
    setPreference ("prefEnableFineTuneAB", false);
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::spaceKey)));
    EXPECT_FALSE (editor->isCompareFlat());

    setPreference ("prefEnableFineTuneAB", true);
    // Space switches to Flat and Tab switches back, so both keys work the same toggle. With Shift
    // held, Space is passed on.
    EXPECT_TRUE (editor->keyPressed (KeyPress (KeyPress::spaceKey)));
    EXPECT_TRUE (editor->isCompareFlat());
    EXPECT_TRUE (editor->keyPressed (KeyPress (KeyPress::tabKey)));
    EXPECT_FALSE (editor->isCompareFlat());
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::spaceKey, ModifierKeys::shiftModifier, 0)));
    // Fine-tune mode is left again so that the save shortcuts are tried in the normal mode.
    click ("fineTuneToggle");

    writeCurve ("Bass", {});
    commands().openCurveFile (curveFile ("Bass"));
    editor->getDocument().setBandValue (4, 1.0);
    EXPECT_TRUE (editor->keyPressed (KeyPress ('s', ctrl, 0)));
    EXPECT_FLOAT_EQ (readValues (curveFile ("Bass")).gains[4], 1.0f);
    EXPECT_FALSE (document().hasUnsavedChanges());

    EXPECT_TRUE (editor->keyPressed (KeyPress ('s', ctrlShift, 0)));
    // The four dots are the title's own three and the full stop that joins title and message.
    EXPECT_EQ (titleAndMessage (commands().getCurveDialog()), "Save As.... Save Curve As:");

    // Returning false lets JUCE offer the key to the parent component, so combinations without a
    // command must not be claimed.
    EXPECT_FALSE (editor->keyPressed (KeyPress ('q', ctrl, 0)));
    EXPECT_FALSE (editor->keyPressed (KeyPress ('s', ModifierKeys::altModifier, 0)));
}

TEST_F (CurveCommandsTest, UndoShortcutsStepThroughTheEditHistory)
{
    using juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;

    // With nothing to undo the key is still taken, and nothing changes.
    EXPECT_TRUE (editor->keyPressed (KeyPress ('z', ctrl, 0)));
    EXPECT_FLOAT_EQ (band (4), 0.0f);

    // Two separate gestures make two undo steps, taking band 4 from 0 to 2 and then to 5 dB.
    for (const float gain : { 2.0f, 5.0f })
    {
        editor->beginEditGesture();
        editor->getDocument().setBandValue (4, gain);
        editor->endEditGesture();
    }

    struct Step
    {
        KeyPress key;
        float band4;
    };

    // Starting at 5 dB, two undos give 2 and 0, then Ctrl+Shift+Z and Ctrl+Y redo to 2 and 5. The
    // last Ctrl+Y has nothing left to redo: the value stays at 5 and the key is still taken.
    const Step steps[] = {
        { KeyPress ('z', ctrl, 0), 2.0f },
        { KeyPress ('z', ctrl, 0), 0.0f },
        { KeyPress ('z', ctrlShift, 0), 2.0f },
        { KeyPress ('y', ctrl, 0), 5.0f },
        { KeyPress ('y', ctrl, 0), 5.0f },
    };

    for (const auto& step : steps)
    {
        EXPECT_TRUE (editor->keyPressed (step.key));
        EXPECT_FLOAT_EQ (band (4), step.band4) << step.key.getTextDescription();
    }
}
