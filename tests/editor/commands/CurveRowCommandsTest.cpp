/*
 * Writes curve files, reads them into a CurveEntryList, runs a row command on a row looked up by
 * file name, and answers the alert that opens. The checks then compare three things: the files on
 * disk, the list, which the command changes in place, and the listChanges counter. The list has to
 * be read after the files are written, because a row number only means something within that
 * reading. Tests that open curves first also check that the document, the recent entries and the
 * lock files follow the change.
 */
#include "editor/commands/CurveCommandsFixture.h"

// Rename, duplicate and delete of library rows through their dialogs
// (editor/commands/CurveRowCommands.cpp).

TEST_F (CurveCommandsTest, RenamingACurveWhoseFileIsNoFileSaysWhatItIs)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    CurveEntryList list;
    listLibrary (list);
    // The pipe is planted after the listing, so the row itself is valid and the refusal has to
    // come from the rename.
    testutils::plantIntruder (testutils::Intruder::namedPipe, curveFile ("Bass"));

    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Treble", "Rename");

    EXPECT_EQ (titleAndMessage (frontAlertWindow()),
               "Rename Curve. The curve file could not be read, because it is a named pipe, not a file:\n" + curveFile ("Bass").getFullPathName() + "\n\nNothing was renamed.");
    // A refused rename must leave both names alone: the pipe is untouched and no Treble file has
    // been started.
    EXPECT_TRUE (testutils::intruderIsIntact (testutils::Intruder::namedPipe, curveFile ("Bass")));
    EXPECT_FALSE (curveFile ("Treble").exists());
}

TEST_F (CurveCommandsTest, RenamingToATakenNameSaysSoAndChangesNothing)
{
    // Bass has its gain in band 2 and Treble in band 20, so reading band 20 of Treble afterwards
    // shows whether Bass was moved over it.
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Treble", gainsWith (20, 1.0f));
    CurveEntryList list;
    listLibrary (list);
    // Comparing the number of files also catches a stray one, such as a copy left behind by a
    // rename that was given up halfway.
    const auto before = curvesFolder().findChildFiles (juce::File::findFiles, false).size();

    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    auto* dialog = frontAlertWindow();
    EXPECT_EQ (titleAndMessage (dialog), "Rename Curve. Enter a new name:");
    EXPECT_EQ (dialog->getTextEditor ("name")->getText(), "Bass");

    // The message asks for the name, and nothing over the field asks again: the dialog is laid
    // out exactly as the same box without a field label.
    juce::AlertWindow unlabelled (dialog->getName(), "Enter a new name:", juce::MessageBoxIconType::NoIcon);
    // Fonts and spacing come from the look and feel, so the comparison box must share the dialog's
    // own or the positions could differ for that reason alone.
    unlabelled.setLookAndFeel (&dialog->getLookAndFeel());
    unlabelled.addTextEditor ("name", "Bass");
    unlabelled.addButton ("Rename", 1);
    unlabelled.addButton ("Cancel", 0);
    EXPECT_EQ (dialog->getTextEditor ("name")->getY(), unlabelled.getTextEditor ("name")->getY());
    EXPECT_EQ (dialog->getHeight(), unlabelled.getHeight());
    // The look is only borrowed, so the local box lets go of it as soon as the measuring is done.
    unlabelled.setLookAndFeel (nullptr);
    typeAndPress (dialog, "name", "Treble", "Rename");

    auto* warning = frontAlertWindow();
    EXPECT_EQ (titleAndMessage (warning), "Rename Curve. A curve named \"Treble\" already exists.\n\nNothing was renamed. Please choose another name.");
    EXPECT_EQ (curvesFolder().findChildFiles (juce::File::findFiles, false).size(), before);
    EXPECT_FLOAT_EQ (readValues (curveFile ("Treble")).gains[20], 1.0f);
    EXPECT_EQ (listChanges, 0);
}

TEST_F (CurveCommandsTest, RenamingTheOpenCurveFollowsItEverywhereAndKeepsItsCommittedWork)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Treble", gainsWith (20, 1.0f));
    // Treble is opened first so that Bass heads the recent list, newest first. The check below
    // then shows that the renamed curve keeps its place instead of being dropped or added again.
    commands().openCurveFile (curveFile ("Treble"));
    commands().openCurveFile (curveFile ("Bass"));
    // The commit puts 4 into the autosave while the curve file keeps 2, so the rename has two
    // different files to carry over and must not mix them up.
    editor->getDocument().setBandValue (2, 4.0);
    document().commitCurve();
    CurveEntryList list;
    listLibrary (list);

    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Deep Bass", "Rename");

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (document().getActiveCurveName(), "Deep Bass");
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Deep Bass"));
    EXPECT_EQ (document().getAutosaveFile(), autosaveFile ("Deep Bass"));
    EXPECT_TRUE (document().hasUnsavedChanges());
    EXPECT_EQ (lastActiveCurveText(), "Deep Bass.svcurve");
    EXPECT_EQ (stateProperty ("activeCurveName"), "Deep Bass");
    EXPECT_EQ (stateProperty ("activeCurveFile"), "Deep Bass.svcurve");
    EXPECT_EQ (editor->getRecentCurves().recentCurves(), juce::StringArray ("Deep Bass.svcurve", "Treble.svcurve"));

    EXPECT_FALSE (curveFile ("Bass").exists());
    EXPECT_FALSE (autosaveFile ("Bass").exists());
    EXPECT_FALSE (root.getChild ("Sonvel/Locks/Bass.svcurve.lock").exists()) << "the old name's lock file stayed";
    // The renamed curve is still the open one, so a lock has to exist under the new name as well
    // as be gone under the old.
    EXPECT_TRUE (root.getChild ("Sonvel/Locks/Deep Bass.svcurve.lock").existsAsFile());
    EXPECT_FLOAT_EQ (readValues (curveFile ("Deep Bass")).gains[2], 2.0f);
    EXPECT_FLOAT_EQ (readValues (autosaveFile ("Deep Bass")).gains[2], 4.0f);

    EXPECT_EQ (list.entries[(size_t) rowOf (list, "Deep Bass.svcurve")].name, "Deep Bass");
    EXPECT_EQ (listChanges, 1);
}

TEST_F (CurveCommandsTest, DuplicateOffersTheNextNumberAndListsTheCopyBelowItsSource)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    // Bass, Bass (2) and Bass (3) are all taken, so the first free number is 4.
    writeCurve ("Bass (2)", {});
    writeCurve ("Bass (3)", {});
    // The autosave holds 9 where the saved file holds 2. The copy must come from the saved file:
    // both its curve file and its own autosave are expected to read 2.
    writeAutosave ("Bass", gainsWith (2, 9.0f));
    CurveEntryList list;
    listLibrary (list);

    commands().duplicateCurve (list, rowOf (list, "Bass.svcurve"));
    auto* dialog = frontAlertWindow();
    EXPECT_EQ (titleAndMessage (dialog), "Duplicate Curve. Create an exact copy of this curve:");
    EXPECT_EQ (dialog->getTextEditor ("name")->getText(), "Bass (4)");
    press (dialog, "Create Copy");

    ASSERT_EQ (list.entries.size(), 4u);
    // The copy is looked up by position, not by name, because its place directly below the source
    // is what is being checked.
    const auto copyRow = (size_t) rowOf (list, "Bass.svcurve") + 1;
    ASSERT_LT (copyRow, list.entries.size());
    const auto& copy = list.entries[copyRow];
    EXPECT_EQ (copy.name, "Bass (4)");
    EXPECT_EQ (listChanges, 1);
    EXPECT_FLOAT_EQ (readValues (copy.file).gains[2], 2.0f);
    EXPECT_FLOAT_EQ (readValues (copy.autosaveFile).gains[2], 2.0f);
    // Duplicating only adds a file and a row; it does not open the copy.
    EXPECT_FALSE (document().hasActiveCurve());
}

TEST_F (CurveCommandsTest, DeletingTheOpenCurveClosesItAndDropsItsRecentEntries)
{
    // Both passes use the same library. The first one deletes Bass, so the files are written and
    // opened again for the second.
    for (const bool confirm : { false, true })
    {
        SCOPED_TRACE (confirm ? "with confirmation" : "without confirmation");
        setPreference ("prefConfirmDelete", confirm);
        writeCurve ("Treble", gainsWith (20, 1.0f));
        writeCurve ("Bass", gainsWith (2, 2.0f));
        commands().openCurveFile (curveFile ("Treble"));
        commands().openCurveFile (curveFile ("Bass"));
        CurveEntryList list;
        listLibrary (list);

        commands().deleteCurve (list, rowOf (list, "Bass.svcurve"));

        // With the preference on, the call only asks, and the file must survive until Delete is
        // pressed. With it off, the curve is already gone when the call returns.
        if (confirm)
        {
            EXPECT_TRUE (curveFile ("Bass").exists());
            EXPECT_EQ (titleAndMessage (frontAlertWindow()), "Delete Curve. Delete curve 'Bass'?\n\nThis cannot be undone.");
            press (frontAlertWindow(), "Delete");
        }

        EXPECT_FALSE (curveFile ("Bass").exists());
        EXPECT_FALSE (autosaveFile ("Bass").exists());
        EXPECT_FALSE (root.getChild ("Sonvel/Locks/Bass.svcurve.lock").exists()) << "the deleted curve's lock file stayed";
        EXPECT_TRUE (root.getChild ("Sonvel/Locks/Treble.svcurve.lock").existsAsFile()) << "another curve's lock file went";
        EXPECT_TRUE (curveFile ("Treble").exists());
        // Closing does not fall back to Treble, although that is the next recent curve.
        EXPECT_FALSE (document().hasActiveCurve());
        EXPECT_EQ (editor->getRecentCurves().recentCurves(), juce::StringArray ("Treble.svcurve"));
        ASSERT_EQ (list.entries.size(), 1u);
        EXPECT_EQ (list.entries[0].name, "Treble");
    }
}

TEST_F (CurveCommandsTest, ReturnInTheDeleteQuestionCancelsIt)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    CurveEntryList list;
    listLibrary (list);

    commands().deleteCurve (list, 0);
    auto* question = frontAlertWindow();
    ASSERT_NE (question, nullptr);
    EXPECT_TRUE (dialogButton (*question, "Cancel")->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey))) << "Cancel is drawn as the default";
    EXPECT_FALSE (dialogButton (*question, "Delete")->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    // A focused JUCE button answers Return by itself, so the focus has to be on Cancel in addition
    // to the shortcut.
    EXPECT_TRUE (dialogButton (*question, "Cancel")->hasKeyboardFocus (false));

    pressReturnAt (question);

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_TRUE (curveFile ("Bass").exists());
    EXPECT_EQ (list.entries.size(), 1u);

    // Only a deliberate click deletes.
    commands().deleteCurve (list, 0);
    press (frontAlertWindow(), "Delete");
    EXPECT_FALSE (curveFile ("Bass").exists());
}

TEST_F (CurveCommandsTest, NameFieldsTakeTheKeyboardWithTheirTextSelected)
{
    struct Case
    {
        const char* what;
        // Takes the list so that the row commands can find their row in it; the commands for the
        // open curve ignore it.
        std::function<void (CurveEntryList&)> open;
        const char* field;
        const char* suggested;
    };

    // The suggestion depends on the command: a rename offers the curve's present name, while save
    // as and duplicate offer the next free one, here Bass (2) because Bass is taken.
    const Case cases[] = {
        { "new curve", [this] (CurveEntryList&) { commands().newCurve(); }, "curveName", "New Curve" },
        { "save as", [this] (CurveEntryList&) { commands().saveCurveAs(); }, "curveName", "Bass (2)" },
        { "rename", [this] (CurveEntryList& l) { commands().renameCurve (l, rowOf (l, "Treble.svcurve")); }, "name", "Treble" },
        { "duplicate", [this] (CurveEntryList& l) { commands().duplicateCurve (l, rowOf (l, "Bass.svcurve")); }, "name", "Bass (2)" },
    };

    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Treble", gainsWith (20, 1.0f));
    // Save as works on the open curve and derives its suggestion from it, so Bass must be open
    // before the cases run.
    commands().openCurveFile (curveFile ("Bass"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CurveEntryList list;
        listLibrary (list);

        c.open (list);
        auto* dialog = frontAlertWindow();
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor (c.field);
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), c.suggested);

        // A name typed at once, without a click, must replace the suggestion, not go nowhere.
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the name field has the keyboard";
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars())) << "and its text is selected";

        // Closing the dialog leaves nothing in front, so the next case finds its own dialog and
        // not this one.
        press (dialog, "Cancel");
    }
}

TEST_F (CurveCommandsTest, DeleteCancelledKeepsEverything)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    CurveEntryList list;
    listLibrary (list);

    commands().deleteCurve (list, 0);
    press (frontAlertWindow(), "Cancel");

    EXPECT_TRUE (curveFile ("Bass").exists());
    EXPECT_EQ (list.entries.size(), 1u);
    EXPECT_EQ (listChanges, 0);
}

TEST_F (CurveCommandsTest, RowOperationsOutsideTheListDoNothing)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    CurveEntryList list;
    listLibrary (list);

    // With one entry only row 0 exists: -1 lies before it, 1 is the first row past the end, and
    // 100 is far outside.
    for (const int row : { -1, 1, 100 })
    {
        commands().renameCurve (list, row);
        commands().duplicateCurve (list, row);
        commands().deleteCurve (list, row);
    }

    // One check after the loop covers all nine calls, since a dialog opened by any of them would
    // still be waiting for an answer.
    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_TRUE (curveFile ("Bass").exists());
}
