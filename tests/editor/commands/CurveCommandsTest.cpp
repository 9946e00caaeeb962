/*
 * Drives the window's curve commands against real files in a temporary library, then compares the
 * dialogs' text, the document's values and the bytes left on disk. A command does not hand back
 * the user's answer: it leaves a dialog in a slot, the test presses a button, and the rest of the
 * command runs while messages are pumped. A follow-up dialog can take the same slot, so the dialog
 * is fetched again after a press. Tests that loop over cases keep one window, so a round can start
 * with the previous round's curve still open and unsaved. The second fixture adds another
 * processor and window over the same library, to check that a curve open in one window is kept
 * from the other.
 */
#include "editor/commands/CurveCommandsFixture.h"

// New curve, open with its recovery prompt, save as and close through their dialogs
// (editor/commands/CurveCommands.cpp), and what no file in the data folder may do to them.

TEST_F (CurveCommandsTest, NewCurveWithoutANameIsAFlatCurveCalledCurveAndLeavesTheOldOneAlone)
{
    // Band 3 is 4.0 and the master gain is writeCurve's default of 0.5, both different from a new
    // curve's values, so anything carried over from this curve would show in the checks below.
    writeCurve ("Other", gainsWith (3, 4.0f));
    commands().openCurveFile (curveFile ("Other"));
    editor->getDocument().setBandValue (3, 6.0);
    // The bytes are taken after the edit to 6.0. Opening the curve has already given it an
    // autosave, so there are two files to compare at the end.
    const auto otherBytes = readBytes (curveFile ("Other"));
    const auto otherAutosaveBytes = readBytes (autosaveFile ("Other"));

    // The open curve has an unsaved edit, so the first dialog is the save question and the naming
    // dialog follows only after its answer.
    commands().newCurve();

    // The edited curve is not replaced without asking; its edits are dropped only on the
    // user's word.
    EXPECT_TRUE (titleAndMessage (commands().getCurveDialog()).startsWith ("Save Changes?"));
    press (commands().getCurveDialog(), "Don't Save");

    // The naming dialog has taken the slot of the question just answered, so the pointer has to be
    // read again here.
    auto* dialog = commands().getCurveDialog();
    EXPECT_EQ (titleAndMessage (dialog), "New Curve. Enter Curve Name:");
    ASSERT_NE (dialog->getTextEditor ("curveName"), nullptr);
    EXPECT_EQ (dialog->getTextEditor ("curveName")->getText(), "New Curve");

    // A name of nothing but spaces is accepted: the curve is created under the fallback name
    // "Curve", not under the suggested "New Curve".
    typeAndPress (dialog, "curveName", "  ", "Create");

    EXPECT_EQ (commands().getCurveDialog(), nullptr);
    EXPECT_TRUE (document().hasActiveCurve());
    EXPECT_EQ (document().getActiveCurveName(), "Curve");
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Curve"));
    EXPECT_EQ (document().getAutosaveFile(), autosaveFile ("Curve"));
    // The new curve starts flat: band 3 goes from 6.0 to 0.0 and the master gain is 0.75 instead
    // of the other curve's 0.5.
    EXPECT_EQ (document().getWorkingGains(), BandGains {});
    EXPECT_FLOAT_EQ (band (3), 0.0f);
    EXPECT_FLOAT_EQ (master(), 0.75f);
    // Creating a curve counts as its first commit, and the autosave file carries the same count as
    // the document.
    EXPECT_EQ (document().getStatistics().commitCount, 1);
    EXPECT_FALSE (document().hasUnsavedChanges());
    EXPECT_EQ (button ("commitButton").getButtonText(), "Autosaved");
    EXPECT_EQ (readValues (curveFile ("Curve")).name, "Curve");
    EXPECT_EQ (readCurveStats (autosaveFile ("Curve")).commitCount, 1);
    // The last-active record and the recent list both hold the file name with its extension, not
    // the shown name or a full path.
    EXPECT_EQ (lastActiveCurveText(), "Curve.svcurve");
    EXPECT_EQ (editor->getRecentCurves().recentCurves()[0], "Curve.svcurve");

    EXPECT_EQ (readBytes (curveFile ("Other")), otherBytes);
    EXPECT_EQ (readBytes (autosaveFile ("Other")), otherAutosaveBytes);
}

TEST_F (CurveCommandsTest, NamingDialogsOfferAFreeNameAndRefuseOneAnotherCurveShows)
{
    struct Case
    {
        // Picks the command to run in the loop and is also the title expected on the warning.
        const char* title;
        // The name that other files already show; it is typed into the dialog to provoke the
        // refusal.
        const char* takenName;
        // The name the dialog must suggest by itself when it opens.
        const char* offered;
    };

    // The suggested name comes from the file name without its " ParametricEQ" ending, so this file
    // leads to "HD-Studio", which is taken, and then to "HD-Studio (2)".
    const auto configuration = root.getChild ("HD-Studio ParametricEQ.txt");
    ASSERT_TRUE (configuration.replaceWithText ("Filter 1: ON PK Fc 1000 Hz Gain -3 dB Q 1.4\n"));

    const Case cases[] = {
        { "New Curve", "New Curve", "New Curve (2)" },
        { "Save As...", "Bass", "Bass (2)" },
        { "Import EQ", "HD-Studio", "HD-Studio (2)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // Emptying the library keeps the files of one round from pushing the suggested number of
        // the next beyond 2.
        curvesFolder().deleteRecursively();
        writeCurve ("Bass", gainsWith (2, 2.0f));

        // What an older import left: a numbered file showing the plain name.
        EXPECT_TRUE (writeCurveFile (curveFile (juce::String (c.takenName) + " (2)"), c.takenName, {}, 0.5f, {}));
        // Bass was written with its own gains a few lines up; writing it again here would replace
        // it with a flat curve at the same path.
        if (juce::String (c.takenName) != "Bass")
        {
            EXPECT_TRUE (writeCurveFile (curveFile (c.takenName), c.takenName, {}, 0.5f, {}));
        }

        const juce::String title (c.title);

        if (title == "New Curve")
        {
            commands().newCurve();
        }
        else if (title == "Save As...")
        {
            // Save As derives its suggestion from the open curve's name, so Bass has to be open to
            // arrive at "Bass (2)".
            commands().openCurveFile (curveFile ("Bass"));
            commands().saveCurveAs();
        }
        else
        {
            commands().importEQFile (configuration);
        }

        auto* dialog = commands().getCurveDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getTextEditor ("curveName"), nullptr);
        // A file called "Bass (2).svcurve" exists, yet "Bass (2)" is offered, because that file
        // shows the name "Bass". What decides is the name a curve shows, not the name of its file.
        EXPECT_EQ (dialog->getTextEditor ("curveName")->getText(), c.offered);

        // The active file and the number of files are noted before the refused name is entered, so
        // the checks after the warning can tell that neither changed.
        const auto activeBefore = document().getActiveCurveFile();
        const auto filesBefore = curvesFolder().findChildFiles (juce::File::findFiles, false).size();
        // The space in front of the name must not make it count as a different one. The confirming
        // button is "Create" or "Save" depending on the command, so the caption is looked up in
        // the dialog.
        typeAndPress (dialog, "curveName", juce::String (" ") + c.takenName, dialogButton (*dialog, "Create") != nullptr ? "Create" : "Save");

        auto* warning = frontAlertWindow();
        EXPECT_EQ (titleAndMessage (warning),
                   juce::String (c.title) + ". A curve named \"" + c.takenName + "\" already exists.\n\nNothing was saved. Please choose another name.");
        EXPECT_EQ (curvesFolder().findChildFiles (juce::File::findFiles, false).size(), filesBefore);
        EXPECT_EQ (document().getActiveCurveFile(), activeBefore);
        // Clears the warning and any dialog behind it; one left in the slot would keep the next
        // round's command from opening its own.
        dismissAlertWindows();
    }
}

TEST_F (CurveCommandsTest, TheCurveDialogSlotHoldsOneDialogAndCancelWritesNothing)
{
    // No curve is open here, so the naming dialog comes at once with no save question before it.
    commands().newCurve();
    auto* dialog = commands().getCurveDialog();
    ASSERT_NE (dialog, nullptr);

    // Three more requests arrive while the slot is taken. The same pointer and the same text
    // afterwards show that none of them replaced the first dialog or queued up in its place.
    commands().newCurve();
    commands().saveCurveAs();
    commands().reopenCurveOrOfferChooser();
    EXPECT_EQ (commands().getCurveDialog(), dialog);
    EXPECT_EQ (titleAndMessage (dialog), "New Curve. Enter Curve Name:");

    press (dialog, "Cancel");

    EXPECT_EQ (commands().getCurveDialog(), nullptr);
    EXPECT_FALSE (document().hasActiveCurve());
    // Cancel leaves the library folder without a single file, neither a curve nor an autosave.
    EXPECT_TRUE (curvesFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST_F (CurveCommandsTest, ANewCurveThatCannotBeWrittenIsReportedAndNotOpened)
{
    writeCurve ("Other", gainsWith (3, 4.0f));
    commands().openCurveFile (curveFile ("Other"));
    // A folder at the path of the autosave makes that file impossible to write, while the path of
    // the curve file itself stays free.
    ASSERT_TRUE (autosaveFile ("Bass").createDirectory());

    // The open curve has no edits, so the naming dialog is the first to appear and can be filled
    // in directly.
    commands().newCurve();
    typeAndPress (commands().getCurveDialog(), "curveName", "Bass", "Create");

    auto* warning = frontAlertWindow();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "New Curve");
    // The failed creation must leave the previous curve open, and no half-made "Bass.svcurve"
    // behind even though that path was free.
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Other"));
    EXPECT_FALSE (curveFile ("Bass").exists());
}

TEST_F (CurveCommandsTest, OpeningANewerAutosaveAsksAndEachAnswerLoadsItsOwnValuesAndStatistics)
{
    // One answer to the recovery prompt with the state it must lead to. The curve file holds band
    // 2 at 2.0, master 0.5 and 2 commits; the autosave holds 6.0, 0.6 and 5, so each value tells
    // which file it came from.
    struct Case
    {
        const char* answer;
        float band2;
        float masterGain;
        int commitCount;
        // Recovering leaves the document different from the curve file, hence unsaved; discarding
        // makes the two agree.
        bool unsaved;
    };

    const Case cases[] = {
        { "Recover", 6.0f, 0.6f, 5, true },
        { "Discard", 2.0f, 0.5f, 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // Both files are written anew in each round, because the answer given in a round decides
        // what is left in the autosave.
        writeCurve ("Bass", gainsWith (2, 2.0f), 0.5f, 2);
        writeAutosave ("Bass", gainsWith (2, 6.0f), 0.6f, 5);
        // juce::Time counts months from 0, so 11 is December, and hour 16 is shown as 4 pm. Fixing
        // the time makes the prompt's text predictable: "13 Dec 2026 4:05:09pm".
        ASSERT_TRUE (autosaveFile ("Bass").setLastModificationTime (juce::Time (2026, 11, 13, 16, 5, 9)));
        const auto permanentBytes = readBytes (curveFile ("Bass"));

        commands().openCurveFile (curveFile ("Bass"));

        // The recovered curve of the first round has unsaved changes; opening asks first.
        if (commands().getCurveDialog() != nullptr)
            press (commands().getCurveDialog(), "Don't Save");

        // The recovery prompt has a slot of its own, apart from the one used by the save question
        // above.
        auto* prompt = commands().getRecoveryPrompt();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (titleAndMessage (prompt), "Recover Unsaved Changes?. Curve:\nBass\n\nLast Autosave:\n13 Dec 2026 4:05:09pm");
        EXPECT_EQ (prompt, frontAlertWindow());

        // Escape is no answer: only the buttons decide whether committed work is dropped.
        static_cast<juce::Component*> (prompt)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // A modal window is taken down through the message loop, so messages are pumped first;
        // checking straight after the key press could miss a prompt that was on its way out.
        testutils::pumpPendingMessages();
        ASSERT_EQ (commands().getRecoveryPrompt(), prompt);

        press (prompt, c.answer);

        EXPECT_EQ (commands().getRecoveryPrompt(), nullptr);
        EXPECT_EQ (document().getActiveCurveName(), "Bass");
        EXPECT_FLOAT_EQ (band (2), c.band2);
        EXPECT_FLOAT_EQ (master(), c.masterGain);
        EXPECT_EQ (document().getStatistics().commitCount, c.commitCount);
        EXPECT_EQ (document().hasUnsavedChanges(), c.unsaved);
        // The saved gains reflect the curve file whichever answer is given. That is what makes the
        // recovered 6.0 count as a change against 2.0.
        EXPECT_FLOAT_EQ (document().getSavedGains()[2], 2.0f);
        EXPECT_EQ (readBytes (curveFile ("Bass")), permanentBytes);

        // Recover keeps the autosave at 6.0 with 5 commits. Discard writes the curve file's state
        // over it, so it then holds 2.0 with 2 commits.
        const auto autosave = readValues (autosaveFile ("Bass"));
        EXPECT_FLOAT_EQ (autosave.gains[2], c.band2);
        EXPECT_EQ (readCurveStats (autosaveFile ("Bass")).commitCount, c.commitCount);
    }
}

TEST_F (CurveCommandsTest, OpeningWithoutAPromptDiscardsWhenAskedNotToAndCreatesAMissingAutosave)
{
    // With the recovery check switched off, a differing autosave is dropped without a question, as
    // if "Discard" had been pressed.
    setPreference ("prefCheckAutosaveRecovery", false);
    writeCurve ("Bass", gainsWith (2, 2.0f), 0.5f, 2);
    writeAutosave ("Bass", gainsWith (2, 6.0f), 0.6f, 5);
    writeCurve ("Treble", gainsWith (20, -3.0f), 0.4f, 1);

    commands().openCurveFile (curveFile ("Bass"));

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_FLOAT_EQ (band (2), 2.0f);
    EXPECT_EQ (document().getStatistics().commitCount, 2);
    // Discarding leaves the autosave byte for byte equal to the curve file, not merely equal in
    // its values.
    EXPECT_EQ (readBytes (autosaveFile ("Bass")), readBytes (curveFile ("Bass")));

    // Nothing is unsaved after the discard, so the switch to the next curve raises no question
    // either.
    commands().openCurveFile (curveFile ("Treble"));

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (document().getActiveCurveName(), "Treble");
    EXPECT_FLOAT_EQ (band (20), -3.0f);
    // Band 2 was 2.0 in Bass and is not set in Treble; reading 0.0 shows that the whole curve was
    // replaced and nothing was left over from the one before.
    EXPECT_FLOAT_EQ (band (2), 0.0f);
    // Treble was written without an autosave, so this file can only come from opening it. It takes
    // over the curve's values and its commit count of 1.
    ASSERT_TRUE (autosaveFile ("Treble").existsAsFile());
    EXPECT_FLOAT_EQ (readValues (autosaveFile ("Treble")).gains[20], -3.0f);
    EXPECT_EQ (readCurveStats (autosaveFile ("Treble")).commitCount, 1);
}

TEST_F (CurveCommandsTest, ACurveFileThatHoldsNoCurveOpensFromItsAutosaveWithoutOfferingDiscard)
{
    for (const auto intruder : { testutils::Intruder::emptyFile, testutils::Intruder::deviceLink, testutils::Intruder::namedPipe })
    {
        SCOPED_TRACE (testutils::intruderName (intruder));
        // The notice from the previous round is still showing, and frontAlertWindow would pick it
        // up instead of the new one.
        dismissAlertWindows();
        writeCurve ("Bass", gainsWith (6, 6.0f), 0.5f, 2);
        writeAutosave ("Bass", gainsWith (6, 6.0f), 0.5f, 2);
        const auto autosaveBytes = readBytes (autosaveFile ("Bass"));
        // Planted after both files are written, so the autosave is intact and only the curve file
        // is unusable.
        testutils::plantIntruder (intruder, curveFile ("Bass"));

        commands().openCurveFile (curveFile ("Bass"));

        // From the second round on, Bass is still open with unsaved changes from the round before,
        // so opening it again asks about those first.
        if (commands().getCurveDialog() != nullptr)
            press (commands().getCurveDialog(), "Don't Save");

        // No question whose "Discard" would write the flat curve over the only good copy.
        EXPECT_EQ (commands().getRecoveryPrompt(), nullptr);
        ASSERT_NE (frontAlertWindow(), nullptr);
        EXPECT_TRUE (titleAndMessage (frontAlertWindow()).contains ("opened from its autosave")) << titleAndMessage (frontAlertWindow());
        EXPECT_EQ (document().getActiveCurveName(), "Bass");
        EXPECT_FLOAT_EQ (band (6), 6.0f);
        // The values exist only in the autosave and not in the curve file, so they count as
        // unsaved although the user has edited nothing.
        EXPECT_TRUE (document().hasUnsavedChanges());
        EXPECT_EQ (readBytes (autosaveFile ("Bass")), autosaveBytes);
        // What stands in place of the curve file must be left as it is; opening a curve is no
        // reason to write there.
        EXPECT_TRUE (testutils::intruderIsIntact (intruder, curveFile ("Bass")));
    }
}

TEST_F (CurveCommandsTest, SaveAsOffersTheNextFreeNameAndLeavesTheFirstAlone)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    commands().openCurveFile (curveFile ("Bass"));
    // An edit that has not been committed: it must reach the new copy and stay out of the original
    // file.
    editor->getDocument().setBandValue (5, -1.5);
    const auto firstBytes = readBytes (curveFile ("Bass"));

    commands().saveCurveAs();
    auto* dialog = commands().getCurveDialog();
    // The title itself ends in three dots, and the description joins title and message with ". ",
    // which makes four dots in a row.
    EXPECT_EQ (titleAndMessage (dialog), "Save As.... Save Curve As:");
    EXPECT_EQ (dialog->getTextEditor ("curveName")->getText(), "Bass (2)");
    press (dialog, "Save");

    // The shown name keeps its brackets, but in the file name they become underscores: "Bass (2)"
    // is stored as "Bass _2_.svcurve".
    const auto file = curvesFolder().getChildFile ("Bass _2_.svcurve");
    EXPECT_EQ (document().getActiveCurveName(), "Bass (2)");
    EXPECT_EQ (document().getActiveCurveFile(), file);
    EXPECT_FALSE (document().hasUnsavedChanges());
    EXPECT_EQ (readBytes (curveFile ("Bass")), firstBytes);

    const auto saved = readValues (file);
    EXPECT_EQ (saved.name, "Bass (2)");
    EXPECT_FLOAT_EQ (saved.gains[2], 2.0f);
    EXPECT_FLOAT_EQ (saved.gains[5], -1.5f);
    // The copy gets its own autosave with the same values, so opening it later finds nothing to
    // recover.
    EXPECT_FLOAT_EQ (readValues (document().getAutosaveFile()).gains[5], -1.5f);
    // The project stores the file name as written on disk, with underscores, since the shown name
    // would not lead to the file.
    EXPECT_EQ (stateProperty ("activeCurveFile"), "Bass _2_.svcurve");
}

TEST_F (CurveCommandsTest, SaveAsThatCannotWriteIsReportedAndSavesNothing)
{
    // The library folder is replaced by an ordinary file of the same name, so no curve can be
    // created below it. The parent folder has to exist for that file to be written.
    curvesFolder().deleteRecursively();
    curvesFolder().getParentDirectory().createDirectory();
    writeBytes (curvesFolder(), "a file where the folder belongs");
    editor->getDocument().setBandValue (5, -1.5);

    commands().saveCurveAs();
    press (commands().getCurveDialog(), "Save");

    auto* warning = frontAlertWindow();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Save As...");
    // After a failed save the working values still belong to no curve; naming one would point the
    // project at a file that does not exist.
    EXPECT_FALSE (document().hasActiveCurve());
}

TEST_F (CurveCommandsTest, ClosingWithoutChangesDetachesAtOnce)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    commands().openCurveFile (curveFile ("Bass"));

    commands().closeCurve();

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_EQ (document().getActiveCurveName(), "");
    EXPECT_EQ (document().getActiveCurveFile(), juce::File());
    // The statistics belong to the curve and go back to zero with it, while the working values
    // below stay.
    EXPECT_EQ (document().getStatistics().commitCount, 0);
    // Closing only detaches the curve: band 2 keeps its 2.0, so the sound does not jump.
    EXPECT_FLOAT_EQ (band (2), 2.0f);
    EXPECT_EQ (stateProperty ("activeCurveName"), "") << "the project no longer names the closed curve";
    EXPECT_EQ (stateProperty ("activeCurveFile"), "");
    // The project forgets the curve, but the record of the last active one still names it, so
    // closing does not erase what the load-last-curve preference relies on.
    EXPECT_EQ (lastActiveCurveText(), "Bass.svcurve");
}

TEST_F (CurveCommandsTest, ClosingWithUnsavedChangesAsksFirst)
{
    // One answer to the closing question. In every case band 2 is 2.0 in the file and 7.0 in the
    // window before it is asked.
    struct Case
    {
        const char* answer;
        bool stillOpen;
        // Band 2 in the curve file afterwards: only "Save" brings the 7.0 there.
        float savedBand2;
    };

    const Case cases[] = {
        { "Cancel", true, 2.0f },
        { "Don't Save", false, 2.0f },
        { "Save", false, 7.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // Puts the file back to 2.0, so that each answer starts from the same state.
        writeCurve ("Bass", gainsWith (2, 2.0f));
        commands().openCurveFile (curveFile ("Bass"));

        // The "Cancel" round can leave Bass open with its edit, and opening it again then asks
        // about that edit first.
        if (commands().getCurveDialog() != nullptr)
            press (commands().getCurveDialog(), "Don't Save");

        editor->getDocument().setBandValue (2, 7.0);

        commands().closeCurve();
        auto* prompt = commands().getCurveDialog();
        EXPECT_EQ (titleAndMessage (prompt), "Save Changes Before Closing?. Curve:\nBass\n\nSave changes to the permanent curve before closing?");
        press (prompt, c.answer);

        EXPECT_EQ (commands().getCurveDialog(), nullptr);
        EXPECT_EQ (document().hasActiveCurve(), c.stillOpen);
        EXPECT_FLOAT_EQ (readValues (curveFile ("Bass")).gains[2], c.savedBand2);
        // The working value stays at 7.0 after each answer. Even "Don't Save" gives up only the
        // link to the file and does not undo the edit.
        EXPECT_FLOAT_EQ (band (2), 7.0f);

        // After "Cancel" the curve is still open, so this asks once more; the question is
        // dismissed to keep it out of the next round.
        commands().closeCurve();
        dismissAlertWindows();
    }
}

TEST_F (CurveCommandsTest, CommitWithoutACurveOffersANewCurveHoldingTheWorkingValues)
{
    // No curve has been opened, so a commit has no file to go to; the button leads to the same
    // naming dialog as the New Curve command.
    click ("commitButton");

    EXPECT_EQ (titleAndMessage (commands().getCurveDialog()), "New Curve. Enter Curve Name:");
}

TEST_F (CurveCommandsTest, DialogsStillOpenWhenTheWindowClosesDoNothing)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeAutosave ("Bass", gainsWith (2, 6.0f));
    CurveEntryList list;
    listLibrary (list);

    // Opens dialogs of several kinds at once: naming, factory reset, rename and recovery. The
    // recovery prompt still appears because it does not share the naming dialog's slot.
    commands().newCurve();
    commands().resetToFactoryDefaults();
    commands().renameCurve (list, 0);
    commands().openCurveFile (curveFile ("Bass"));
    ASSERT_NE (commands().getRecoveryPrompt(), nullptr);
    const auto autosaveBytes = readBytes (autosaveFile ("Bass"));

    closeEditor();
    // Callbacks queued by the closing dialogs get their chance to run here, after the window is
    // gone. They must neither touch it nor treat the closing as an answer, which would change the
    // autosave or create a curve.
    testutils::pumpPendingMessages();

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (readBytes (autosaveFile ("Bass")), autosaveBytes);
    EXPECT_FALSE (curveFile ("New Curve").exists());
}

// Pictures of the curve dialogs and the main menu as they open over the window, for checking
// the look by eye.
TEST_F (CurveCommandsTest, Pictures)
{
    // The curve file and its autosave differ in band 14 (2.5 and 3.5), which is what brings up the
    // recovery prompt pictured below.
    writeCurve ("Studio Headphones", gainsWith (14, 2.5f));
    writeAutosave ("Studio Headphones", gainsWith (14, 3.5f));
    // With no curve named by the project, the reopened window offers the start-up chooser, the
    // first picture taken.
    setPreference ("activeCurveName", "");

    // Each picture is in the window's own look, its panel colour right inside the frame, with
    // every button's caption, the dialog's title and message, the typed name and every menu
    // item's text drawn over it. Ink is what stands out from the colour under it.
    const auto inkIn = [] (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour under) {
        // Counts the pixels whose brightness is more than 0.25 away from the ground, lighter or
        // darker. On a ground of 0.20, a pixel of 0.50 counts and one of 0.40 does not.
        int ink = 0;
        area = area.getIntersection (picture.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (std::abs (picture.getPixelAt (x, y).getBrightness() - under.getBrightness()) > 0.25f)
                    ++ink;

        return ink;
    };

    const auto expectDrawn = [&inkIn] (juce::Component& dialog, const juce::Image& picture, const char* what) {
        // The panel colour is sampled near the bottom left corner, just inside the frame: in a
        // picture 200 pixels high this is x 3, y 196.
        const auto panel = picture.getPixelAt (3, picture.getHeight() - 4);
        // The red and blue differences are added and may come to 6 in all: 2 and 3 pass, 4 and 3
        // do not.
        EXPECT_LE (std::abs (panel.getRed() - Palette::panel.getRed()) + std::abs (panel.getBlue() - Palette::panel.getBlue()), 6)
            << what << ": " << panel.toDisplayString (false);

        // Starts as the window without a 2 pixel rim. The loop cuts the buttons and text fields
        // out of it, so that what remains can hold only the title, the message and the icon.
        juce::RectangleList<int> textArea (dialog.getLocalBounds().reduced (2));
        int buttons = 0, menuItems = 0;

        for (auto* child : dialog.getChildren())
        {
            // Hidden children draw nothing, and one under 10 pixels high is too flat for a line of
            // text, so neither is expected to show ink.
            if (! child->isVisible() || child->getHeight() < 10)
                continue;

            const auto bounds = child->getBounds();

            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                ++buttons;
                // Removes everything from 2 pixels above the button down to the bottom edge, not
                // just the button. With a button at y 150 in a window 200 high, rows 148 to 199 no
                // longer count as message.
                textArea.subtract (dialog.getLocalBounds().withTop (bounds.getY() - 2));
                // A button has a fill of its own, so the ground is sampled inside it, 4 pixels
                // from its left edge at half height, rather than taken from the panel.
                const auto fill = picture.getPixelAt (bounds.getX() + 4, bounds.getCentreY());
                EXPECT_GT (inkIn (picture, bounds.reduced (3), fill), 15) << what << ": button " << button->getButtonText();
            }
            else if (auto* typing = dynamic_cast<juce::TextEditor*> (child))
            {
                textArea.subtract (bounds.expanded (2));
                EXPECT_GT (inkIn (picture, bounds.reduced (3), typing->findColour (juce::TextEditor::backgroundColourId)), 15)
                    << what << ": typed text " << typing->getText();
            }
            else if (dynamic_cast<juce::AlertWindow*> (&dialog) == nullptr)
            {
                // In a window that is not an alert, each remaining child is taken for a menu item.
                // In an alert such children are passed over here, and their text is measured by
                // the row count below.
                ++menuItems;
                EXPECT_GT (inkIn (picture, bounds, panel), 15) << what << ": item " << menuItems;
            }
        }

        if (dynamic_cast<juce::AlertWindow*> (&dialog) != nullptr)
        {
            // The title and the message are light grey text: count the rows that hold some and
            // the separate lines they form, leaving out the coloured icon.
            EXPECT_GT (buttons, 0) << what;
            int textInk = 0, lines = 0;
            bool inLine = false;

            for (int y = 0; y < picture.getHeight(); ++y)
            {
                int rowInk = 0;

                for (int x = 0; x < picture.getWidth(); ++x)
                {
                    const auto pixel = picture.getPixelAt (x, y);

                    // Low saturation leaves out the coloured icon, and the brightness test leaves
                    // out the panel itself, so what counts is light grey text inside the remaining
                    // area.
                    if (textArea.containsPoint ({ x, y }) && pixel.getSaturation() < 0.25f && pixel.getBrightness() > panel.getBrightness() + 0.25f)
                        ++rowInk;
                }

                textInk += rowInk;
                // A line begins at a row with more than 2 text pixels that follows a row without.
                // Rows with 0, 5, 9, 1, 0 and 7 pixels make two lines and add up to 22 pixels of
                // text.
                lines += (rowInk > 2 && ! inLine) ? 1 : 0;
                inLine = rowInk > 2;
            }

            EXPECT_GT (textInk, 300) << what << ": title and message";
            // At least two separate lines are needed, so a dialog that drew its title but lost its
            // message would fail.
            EXPECT_GE (lines, 2) << what << ": title and message";
        }
        else
        {
            EXPECT_GT (menuItems, 3) << what;
        }
    };

    // Unlike openEditor, this does not dismiss what the start-up brings up, so the chooser is left
    // in the curve dialog slot.
    reopenEditor();
    expectDrawn (*commands().getCurveDialog(), testutils::writeScreenshot (*commands().getCurveDialog(), "sonvel-startup-chooser.png"), "chooser");
    // The chooser's answer puts the naming dialog into the same slot, which is why the slot is
    // read again for every picture.
    press (commands().getCurveDialog(), "New Curve");
    expectDrawn (*commands().getCurveDialog(), testutils::writeScreenshot (*commands().getCurveDialog(), "sonvel-new-curve.png"), "new curve");
    press (commands().getCurveDialog(), "Cancel");

    commands().openCurveFile (curveFile ("Studio Headphones"));
    expectDrawn (*commands().getRecoveryPrompt(), testutils::writeScreenshot (*commands().getRecoveryPrompt(), "sonvel-recover-autosave.png"), "recovery");
    press (commands().getRecoveryPrompt(), "Recover");

    editor->showCurvePicker();
    expectDrawn (*commands().getCurvePickerDialog(), testutils::writeScreenshot (*commands().getCurvePickerDialog(), "sonvel-curve-picker.png"), "picker");
    press (commands().getCurvePickerDialog(), "Cancel");

    editor->showFileMenu();
    testutils::pumpPendingMessages();
    // The menu is no alert window, so frontAlertWindow would return null for it; it is reached as
    // the current modal component instead.
    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    expectDrawn (*menuWindow, testutils::writeScreenshot (*menuWindow, "sonvel-main-menu.png"), "menu");
    // The menu must be taken down here, because the fixture's clean-up dismisses alert windows and
    // would leave a menu open.
    juce::PopupMenu::dismissAllActiveMenus();
    testutils::pumpPendingMessages();
}

namespace
{
/** The buttons of an alert window, in the order they were added. */
juce::StringArray buttonTexts (juce::AlertWindow& dialog)
{
    juce::StringArray texts;

    for (auto* child : dialog.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            texts.add (b->getButtonText());

    return texts;
}
} // namespace

// Whatever stands in place of one of the files the window reads, opening the window (with the
// project naming the curve, or the last curve reopened), every answer to every question it asks,
// the main menu, Open Existing and Save As in EQ Export neither hang nor crash, and the copy of
// the curve that is not replaced stays byte for byte as it was. The watchdog is a hang guard.
TEST_F (CurveCommandsTest, NothingInTheDataFolderHangsTheWindowOrCostsTheGoodCopy)
{
    // Paths relative to the data folder. The first two are the curve and its autosave; the others
    // are small files the window keeps its lists and settings in.
    const char* const targets[] { "Curves/Bass.svcurve", "Curves/Bass.autosave", "recent_curves.txt", "last_active_curve.txt", "settings.xml", "last_export_folder.txt" };
    // Lies outside the data folder, so the export folder named below survives when that folder is
    // wiped for each case.
    TemporaryFolder elsewhere;
    double slowestSeconds = 0.0;

    for (const auto* target : targets)
    {
        for (const auto intruder : testutils::allIntruders)
        {
            for (const bool fromProject : { true, false })
            {
                // The two answer styles press the first or the last button of every dialog.
                // Together with the two start-up routes, each target and kind of intruder gives
                // four cases.
                for (const bool firstAnswer : { true, false })
                {
                    const auto what = juce::String (target) + " as " + testutils::intruderName (intruder) + (fromProject ? ", named by the project" : ", the last curve")
                                      + (firstAnswer ? ", first answers" : ", last answers");
                    SCOPED_TRACE (what);

                    // On the first case this closes the window SetUp opened. A later case normally
                    // finds it closed already, and the call then returns at once.
                    closeEditor();
                    dismissAlertWindows();
                    const auto sonvel = root.getChild ("Sonvel");
                    sonvel.deleteRecursively();

                    writeCurve ("Bass", gainsWith (6, 6.0f), 0.5f, 2);
                    // The autosave is an exact copy, so without an intruder there would be nothing
                    // to recover; the questions that do appear come from the file that is
                    // replaced.
                    ASSERT_TRUE (curveFile ("Bass").copyFileTo (autosaveFile ("Bass")));
                    writeBytes (sonvel.getChildFile ("recent_curves.txt"), "Bass.svcurve\r\n");
                    writeBytes (sonvel.getChildFile ("last_active_curve.txt"), "Bass.svcurve");
                    writeBytes (sonvel.getChildFile ("settings.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SonvelSettings prefLoadLastCurve=\"1\"/>\n");
                    writeBytes (sonvel.getChildFile ("last_export_folder.txt"), elsewhere.folder.getFullPathName().toStdString());
                    const auto fileBytes = readBytes (curveFile ("Bass"));

                    // The processor outlives the windows, so its project state is wiped to keep
                    // the curve named in one case from leading the start-up of the next.
                    harness->getValueTreeState().state.removeAllProperties (nullptr);
                    // Exactly one route is active per case: either the project names the curve, or
                    // the preference asks for the last one.
                    setPreference ("prefLoadLastCurve", ! fromProject);

                    if (fromProject)
                    {
                        setPreference ("activeCurveName", "Bass");
                        setPreference ("activeCurveFile", "Bass.svcurve");
                    }

                    // Planted after all the good files are written and read, so exactly one of
                    // them is replaced and fileBytes still holds the original curve.
                    testutils::plantIntruder (intruder, sonvel.getChildFile (target));
                    const auto started = juce::Time::getMillisecondCounterHiRes();

                    {
                        // Guards this block only: it is destroyed at the closing brace, before the
                        // files are compared.
                        const testutils::Watchdog watchdog (what, std::chrono::seconds (20));
                        reopenEditor();

                        // An answer can bring up another question, so the loop goes on until no
                        // alert is left. The limit of 12 ends it if the questions keep coming; any
                        // that remain are dismissed below.
                        for (int question = 0; question < 12 && frontAlertWindow() != nullptr; ++question)
                        {
                            auto* alert = frontAlertWindow();
                            const auto buttons = buttonTexts (*alert);
                            // With no buttons the last index would be -1, so the case stops here
                            // instead of pressing a button that does not exist.
                            ASSERT_FALSE (buttons.isEmpty()) << titleAndMessage (alert);
                            press (alert, firstAnswer ? buttons[0] : buttons[buttons.size() - 1]);
                        }

                        dismissAlertWindows();
                        // The menu that comes back is not looked at; what matters is that building
                        // it gets past the replaced file.
                        commands().buildFileMenu();
                        editor->promptOpenCurve();
                        testutils::pumpPendingMessages();

                        if (document().hasActiveCurve())
                        {
                            editor->showEQExportDialogForCurrentCurve();
                            auto& content = editor->getWindowSlots().getExportWindow()->getContent();
                            // Takes the place of the file chooser and answers at once with an
                            // empty juce::File, so Save As runs through without waiting for a
                            // person to choose.
                            content.chooseSaveFile = [] (const juce::File&, std::function<void (const juce::File&)> onChosen) { onChosen ({}); };
                            dynamic_cast<juce::Button*> (content.findChildWithID ("saveAsButton"))->triggerClick();
                            testutils::pumpPendingMessages();
                            editor->getWindowSlots().getExportWindow()->closeButtonPressed();
                            testutils::pumpPendingMessages();
                        }

                        closeEditor();
                        dismissAlertWindows();
                    }

                    slowestSeconds = std::max (slowestSeconds, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);

                    // The copy that was not replaced holds the curve as it was; the curve file too
                    // when it was not the one replaced, unless an answer saved the autosave's own
                    // values into it.
                    const juce::String replaced (target);

                    if (replaced == "Curves/Bass.svcurve")
                    {
                        // With the curve file replaced, the autosave is the last good copy, and no
                        // sequence of answers may have changed a byte of it.
                        EXPECT_EQ (readBytes (autosaveFile ("Bass")), fileBytes);
                    }
                    else
                    {
                        ASSERT_TRUE (curveFile ("Bass").existsAsFile());
                        EXPECT_EQ (readValues (curveFile ("Bass")).gains[6], 6.0f);
                    }

                    if (replaced != "Curves/Bass.svcurve" && replaced != "Curves/Bass.autosave")
                    {
                        EXPECT_EQ (readBytes (curveFile ("Bass")), fileBytes);
                    }
                }
            }
        }
    }

    // For the record: the slowest case, window opening to closing (a hang is over 2 s).
    std::printf ("slowest case took %.3f s\n", slowestSeconds);
}

//==============================================================================
/** Two instances' windows in one host over one library, as a session with two tracks has
    them: the first window edits a curve, and the second meets the same curve. */
class CurveInTwoWindows : public CurveCommandsTest
{
protected:
    // The second window goes first, while the first one and the library folder still exist; the
    // base class then closes the first window and whatever dialogs are left.
    void TearDown() override
    {
        dismissAlertWindows();
        closeSecondWindow();
        CurveCommandsTest::TearDown();
    }

    /** The second window, with whatever its start-up shows left open. Its project names the
        curve the first window's project names, as a copy of the first track's plug-in has it. */
    void openSecondWindow()
    {
        // The second window gets a processor of its own, as a second track would have. The pointer
        // leads to a harness and the harness to the processor, hence the double dereference
        // further down.
        secondHarness = std::make_unique<testutils::ProcessorHarness>();
        auto state = (*secondHarness)->getValueTreeState().state;
        state.setProperty ("prefShowStartupAnim", false, nullptr);

        for (const auto* key : { "activeCurveName", "activeCurveFile" })
            state.setProperty (key, harness->getValueTreeState().state.getProperty (key), nullptr);

        // The same data folder as the first window's: the shared library is what makes the two
        // windows meet.
        second = std::make_unique<Editor> (**secondHarness, DataRoot (root.getChild ("Sonvel")));
        second->addToDesktop (0);
        second->setVisible (true);
        // The start-up logic runs once the window is on screen, a timer tick later.
        testutils::pumpMessagesUntil ([this] { return second->getDocument().hasActiveCurve() || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 3000);
    }

    void closeSecondWindow()
    {
        if (second == nullptr)
            return;

        // The processor is told before the window is destroyed, and the harness goes last, because
        // the window was built on a reference to that processor.
        secondHarness->processor->editorBeingDeleted (second.get());
        second.reset();
        secondHarness.reset();
        testutils::pumpPendingMessages();
    }

    // Changes the second window's project state only; the first keeps its own preferences. A
    // second window must be open, since its harness is dereferenced without a check.
    void setSecondPreference (const char* key, const juce::var& value)
    {
        (*secondHarness)->getValueTreeState().state.setProperty (key, value, nullptr);
    }

    /** The first window has Bass open with a commit the permanent file does not hold. */
    void editBassInFirstWindow()
    {
        // The file holds 2.0 in band 2, and the commit writes 4.0 to the autosave only. That gap
        // is what a second window would take for work to recover.
        writeCurve ("Bass", gainsWith (2, 2.0f));
        commands().openCurveFile (curveFile ("Bass"));
        editor->getDocument().setBandValue (2, 4.0f);
        document().commitCurve();
        ASSERT_FLOAT_EQ (readValues (autosaveFile ("Bass")).gains[2], 4.0f);
    }

    /** Every alert window waiting for an answer, front first, as "title. message". */
    static juce::StringArray shownAlerts()
    {
        juce::StringArray texts;

        auto& modal = *juce::ModalComponentManager::getInstance();

        // Index 0 is the front modal component, which gives the order. Modal components that are
        // not alerts, such as menus, are skipped.
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                texts.add (alert->getDescription());

        return texts;
    }

    static juce::String openElsewhereText (const juce::String& title, const juce::String& nothingDone)
    {
        return title + ". The curve \"Bass\" is open in another Sonvel window, which keeps autosaving it. " + nothingDone
               + "\n\nClose it in that window first, or duplicate it in the curve library to work on a copy.";
    }

    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // goes before the processor it refers to.
    std::unique_ptr<testutils::ProcessorHarness> secondHarness;
    std::unique_ptr<Editor> second;
};

TEST_F (CurveInTwoWindows, ASecondWindowLeavesTheAutosaveAnotherWindowIsWritingAlone)
{
    editBassInFirstWindow();
    const auto autosaveBytes = readBytes (autosaveFile ("Bass"));
    const auto fileBytes = readBytes (curveFile ("Bass"));

    // The second window's start-up reopens its project's curve, which the first is editing:
    // no recovery question for the other window's work in progress, only why it is not open.
    openSecondWindow();
    // Start-up can leave several alerts on top of each other, so the whole stack is searched
    // rather than just the front one.
    auto alerts = shownAlerts();
    EXPECT_FALSE (alerts.joinIntoString ("|").contains ("Recover Unsaved Changes?")) << alerts.joinIntoString ("\n");
    EXPECT_TRUE (alerts.contains (openElsewhereText ("Open Curve", "It was not opened here."))) << alerts.joinIntoString ("\n");
    EXPECT_EQ (second->getCurveCommands().getRecoveryPrompt(), nullptr);
    EXPECT_FALSE (second->getDocument().hasActiveCurve());
    dismissAlertWindows();

    // Nor when the second window would discard a newer autosave without asking.
    setSecondPreference ("prefCheckAutosaveRecovery", false);
    // With the check off, opening would normally overwrite the differing autosave with the curve
    // file. Here that would destroy the first window's commit of 4.0, so the refusal has to come
    // first.
    second->getCurveCommands().openCurveFile (curveFile ("Bass"));
    EXPECT_EQ (titleAndMessage (frontAlertWindow()), openElsewhereText ("Open Curve", "It was not opened here."));
    EXPECT_FALSE (second->getDocument().hasActiveCurve());
    dismissAlertWindows();

    // Its library neither deletes nor renames the files under the other window.
    setSecondPreference ("prefConfirmDelete", false);
    CurveEntryList list;
    listLibrary (list);
    second->getCurveCommands().deleteCurve (list, rowOf (list, "Bass.svcurve"));
    EXPECT_EQ (titleAndMessage (frontAlertWindow()), openElsewhereText ("Delete Curve", "Nothing was deleted."));
    dismissAlertWindows();
    // Renaming asks for the new name first, and the refusal follows once a name has been entered.
    second->getCurveCommands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Treble", "Rename");
    EXPECT_EQ (titleAndMessage (frontAlertWindow()), openElsewhereText ("Rename Curve", "Nothing was renamed."));
    dismissAlertWindows();

    EXPECT_EQ (readBytes (autosaveFile ("Bass")), autosaveBytes);
    EXPECT_EQ (readBytes (curveFile ("Bass")), fileBytes);
    EXPECT_FALSE (curveFile ("Treble").exists());

    // The first window goes on as before: its next commit lands in the same autosave.
    editor->getDocument().setBandValue (2, 5.0f);
    document().commitCurve();
    EXPECT_FLOAT_EQ (readValues (autosaveFile ("Bass")).gains[2], 5.0f);

    // Once the first window has closed, its last commit is unsaved work like any other, and
    // the second window offers to recover it.
    closeEditor();
    dismissAlertWindows();
    setSecondPreference ("prefCheckAutosaveRecovery", true);
    second->getCurveCommands().openCurveFile (curveFile ("Bass"));
    auto* prompt = second->getCurveCommands().getRecoveryPrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Recover Unsaved Changes?");
    press (prompt, "Recover");
    // The recovered value is 5.0, the first window's last commit, and neither its earlier 4.0 nor
    // the file's 2.0.
    EXPECT_FLOAT_EQ (second->getDocument().getBandValue (2), 5.0f);
}

TEST_F (CurveInTwoWindows, ACurveOpenInOneWindowIsNoObstacleToThatWindowItself)
{
    // The window's own lock never stands in its own way: reopening, renaming and deleting the
    // curve it has open work as they always did.
    editBassInFirstWindow();
    setPreference ("prefConfirmDelete", false);
    // Two questions follow in order: first about the unsaved 4.0 in the window, then, as the
    // autosave still holds it against the file's 2.0, whether to recover it.
    commands().openCurveFile (curveFile ("Bass"));
    press (commands().getCurveDialog(), "Don't Save");
    press (commands().getRecoveryPrompt(), "Recover");
    EXPECT_TRUE (document().hasActiveCurve());

    CurveEntryList list;
    listLibrary (list);
    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Treble", "Rename");
    EXPECT_EQ (frontAlertWindow(), nullptr);
    // The open document follows the rename, so later commits go to the new file name and not to
    // one that is gone.
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Treble"));

    // The renamed curve's lock went with it: a second window finds Treble taken, and Bass free.
    openSecondWindow();
    dismissAlertWindows();
    EXPECT_TRUE (second->getCurveCommands().isCurveOpenElsewhere (curveFile ("Treble")));
    EXPECT_FALSE (second->getCurveCommands().isCurveOpenElsewhere (curveFile ("Bass")));

    // The list has not been read from disk again, yet the new file name is found in it, because
    // the rename updated the entry itself.
    commands().deleteCurve (list, rowOf (list, "Treble.svcurve"));
    if (commands().getCurveDialog() != nullptr)
        press (commands().getCurveDialog(), "Don't Save");
    EXPECT_FALSE (curveFile ("Treble").exists());
    EXPECT_FALSE (document().hasActiveCurve());
    // Deleting the curve also gives up its lock; otherwise the name would stay taken for the other
    // window.
    EXPECT_FALSE (second->getCurveCommands().isCurveOpenElsewhere (curveFile ("Treble")));
}

TEST_F (CurveCommandsTest, AfterARenameTheRecoveryPromptGivesTheTimeOfTheLastCommitNotOfTheRename)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeAutosave ("Bass", gainsWith (2, 6.0f), 0.6f, 5);
    // Month 11 is December, as months count from 0. A time this far from the test's own run cannot
    // be mistaken for the moment of the rename.
    ASSERT_TRUE (autosaveFile ("Bass").setLastModificationTime (juce::Time (2026, 11, 13, 16, 5, 9)));

    CurveEntryList list;
    listLibrary (list);
    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Deep Bass", "Rename");
    ASSERT_EQ (frontAlertWindow(), nullptr);

    commands().openCurveFile (curveFile ("Deep Bass"));
    // The new name appears together with the old time: the autosave moved along with the curve,
    // and the move did not count as a new commit.
    EXPECT_EQ (titleAndMessage (commands().getRecoveryPrompt()), "Recover Unsaved Changes?. Curve:\nDeep Bass\n\nLast Autosave:\n13 Dec 2026 4:05:09pm");
    press (commands().getRecoveryPrompt(), "Recover");
    EXPECT_FLOAT_EQ (band (2), 6.0f);
}
