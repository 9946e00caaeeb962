/*
 * Runs a table of named functions as parameterised tests and compares the places where a band's
 * gain can live: the document's working values, the processor's parameters, the curve file and its
 * autosave. Outside fine-tune an edit stays in the document until Commit sends it to the
 * parameters and the autosave; in fine-tune it reaches the parameters at once. Host changes travel
 * the other way and arrive by message, so the helpers pump messages before anything is compared.
 * Scenarios share the fixture's editor and harness, and some close and reopen the editor halfway
 * while the harness lives on.
 */
#include "editor/EditorFixture.h"

#include "editor/graph/FrequencyGraphComponent.h"
#include "editor/library/CurveEntryList.h"
#include "storage/CurveFile.h"
#include "storage/CurveLibrary.h"
#include "support/StoredCurveValues.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

/** Mixes of clicks, host automation, project reloads and menu commands through a real window
    over a real processor. In every one the window shows what plays, the host's word reaches
    the window, and no edit is lost. */
class CurveTruth : public EditorFixture
{
public:
    // The scenarios below are free functions over the fixture.
    using EditorFixture::autosaveFile;
    using EditorFixture::button;
    using EditorFixture::click;
    using EditorFixture::closeEditor;
    using EditorFixture::curveFile;
    using EditorFixture::curvesFolder;
    using EditorFixture::dismissAlertWindows;
    using EditorFixture::document;
    using EditorFixture::editor;
    using EditorFixture::frontAlertWindow;
    using EditorFixture::harness;
    using EditorFixture::openEditor;
    using EditorFixture::root;
    using EditorFixture::widget;

    // Looked up through the editor at each call, because scenarios close and reopen the window and
    // a kept reference would dangle. Needs an open window.
    CurveCommands& commands() { return editor->getCurveCommands(); }

    // Writes a curve with a master gain of 0.75. The name shown defaults to the stem; passing
    // another one gives two files the same display name, as stem "X (2)" with name "X" does.
    juce::File writeCurve (const juce::String& stem, const BandGains& gains, const juce::String& name = {})
    {
        const auto file = curveFile (stem);
        EXPECT_TRUE (writeCurveFile (file, name.isEmpty() ? stem : name, gains, 0.75f, CalibrationStats {}));
        return file;
    }

    // The value on screen, from the document. It may differ from parameter(), which reads what the
    // processor plays, until a commit or fine-tune brings the two together. Indices start at 0,
    // while messages to the user count from 1.
    float band (int i) { return editor->getDocument().getBandValue (i); }
    float parameter (int i) { return harness.get (ParameterIds::band (i)); }

    // Opens no edit gesture. Scenarios that need the change as a single undo step put
    // beginEditGesture and endEditGesture around it.
    void setBand (int i, float gain) { editor->getDocument().setBandValue (i, gain); }

    /** The host sets a band from its own (audio) thread, as automation does. */
    void automate (const juce::String& id, float value)
    {
        // The thread is joined at once, so the parameter is already set when the wait below
        // starts, and only the delivery to the window is still outstanding.
        std::thread host ([this, id, value] { harness.set (id, value); });
        host.join();
        // A failed ASSERT leaves only this helper, not the scenario that called it, so the
        // scenario's own checks still run afterwards.
        ASSERT_TRUE (testutils::pumpMessagesUntil ([&] { return std::abs (displayed (id) - value) < 1.0e-3f; }, 2000)) << id;
    }

    // An id that belongs to no band is taken to be the master gain. Add a case here before passing
    // any other parameter to automate(), or its value is compared with the master slider.
    float displayed (const juce::String& id)
    {
        for (int i = 0; i < kNumBands; ++i)
            if (id == ParameterIds::band (i))
                return band (i);

        return (float) editor->getMasterGainSlider().getValue();
    }

    // Accepts null so that callers can pass a dialog getter's result directly; a missing dialog
    // then fails with the button's name.
    static void press (juce::AlertWindow* dialog, const juce::String& buttonText)
    {
        ASSERT_NE (dialog, nullptr) << buttonText;
        dialog->triggerButtonClick (buttonText);
        // JUCE posts the triggered click as a message, so the dialog's answer has not run until
        // the queue is pumped.
        testutils::pumpPendingMessages();
    }

    // For dialogs whose text field is called "curveName". The rename and duplicate dialogs call
    // theirs "name" and are filled in by their own scenario.
    static void typeAndPress (juce::AlertWindow* dialog, const juce::String& text, const juce::String& buttonText)
    {
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getTextEditor ("curveName"), nullptr);
        dialog->getTextEditor ("curveName")->setText (text);
        press (dialog, buttonText);
    }

    static juce::String frontTitle()
    {
        auto* alert = frontAlertWindow();
        return alert == nullptr ? juce::String ("(none)") : alert->getName();
    }

    // A property that is absent reads as an empty string, so isEmpty() holds both for a removed
    // property and for one set to nothing.
    juce::String stateProperty (const char* key) { return harness->getValueTreeState().state.getProperty (key).toString(); }

    /** Opens the window as a Linux host does before the plug-in has taken the host's UI thread
        for its message thread: built on a thread that is not JUCE's message thread, under the
        message manager's lock. Parameter attachments then hand their values over later, by
        message. Nothing kept by an earlier window is dropped. */
    void openEditorOffTheMessageThread()
    {
        // Written by the host thread and polled by the message loop, hence atomic.
        std::atomic<bool> made { false };

        std::thread host ([this, &made] {
            // Waits until the message thread gives way, and holds it off while the editor is being
            // built.
            const juce::MessageManagerLock lock;
            editor = std::make_unique<ZadaruzorOvovadidedAudioProcessorEditor> (*harness, DataRoot (root.getChild ("Sonvel")));
            made = true;
        });

        // Pumping must come before the join. The lock is granted only while this thread handles
        // messages, so joining first would leave both threads waiting for each other.
        const auto finished = testutils::pumpMessagesUntil ([&made] { return made.load(); });
        host.join();
        ASSERT_TRUE (finished);

        // Done after the join, when the host thread has released the lock and this thread owns the
        // window again.
        editor->addToDesktop (0);
        editor->setVisible (true);

        // Long enough for the window's host-change poll to deliver whatever arrived.
        testutils::pumpMessagesFor (200);
        // A dialog left from start-up would otherwise be the one frontTitle() finds in the
        // scenario's later checks.
        dismissAlertWindows();
    }

    // Calls the editor's handler directly, without the peer or keyboard focus. The result says
    // whether the editor took the key, which it may do even when there is nothing to undo.
    bool pressKey (int key, juce::ModifierKeys modifiers)
    {
        const auto taken = editor->keyPressed (juce::KeyPress (key, modifiers, 0));
        testutils::pumpPendingMessages();
        return taken;
    }

    float master() { return (float) editor->getMasterGainSlider().getValue(); }

    // Writes the file anew and opens it. An open curve must have no unsaved changes, or
    // openCurveFile stops at its "Save Changes?" dialog and the check on the active file fails.
    void openLibraryCurve (const juce::String& stem, const BandGains& gains = {})
    {
        writeCurve (stem, gains);
        commands().openCurveFile (curveFile (stem));
        ASSERT_EQ (document().getActiveCurveFile(), curveFile (stem));
    }
};

namespace
{
struct Scenario
{
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void (CurveTruth&)> run;
};

// The empty braces set the other bands to 0, so a curve made here differs from a flat one in a
// single band.
BandGains withBand (int band, float gain)
{
    BandGains gains {};
    gains[(size_t) band] = gain;
    return gains;
}

// The position in this table is the test parameter. Entries don't depend on one another, since
// GoogleTest builds a new fixture for each one; an ASSERT inside a function ends that function
// only.
const Scenario scenarios[] = {
    { "CloseThenEditThenCommitKeepsTheEditsAsANewCurve", [] (CurveTruth& t) {
         t.openLibraryCurve ("Old");
         // Makes the curve differ from its file, so that closing it has to ask and there is a
         // "Don't Save" to press.
         t.setBand (2, 1.0f);
         t.commands().closeCurve();
         t.press (t.commands().getCurveDialog(), "Don't Save");
         ASSERT_FALSE (t.document().hasActiveCurve());
         EXPECT_TRUE (t.stateProperty ("activeCurveName").isEmpty()) << "the project no longer names the closed curve";
         EXPECT_TRUE (t.stateProperty ("activeCurveFile").isEmpty());

         // With no curve open the edit has no file to go to, so Commit must ask for a name instead
         // of writing to "Old".
         t.setBand (6, 3.9f);
         t.click ("commitButton");
         EXPECT_FALSE (t.document().hasActiveCurve()) << "the closed curve must not come back by itself";
         EXPECT_EQ (CurveTruth::frontTitle(), "New Curve");
         t.press (t.commands().getCurveDialog(), "Cancel");
         EXPECT_FLOAT_EQ (t.band (6), 3.9f) << "Cancel keeps the edits on screen";

         t.click ("commitButton");
         t.typeAndPress (t.commands().getCurveDialog(), "Kept", "Create");
         ASSERT_TRUE (t.document().hasActiveCurve());
         EXPECT_EQ (t.document().getActiveCurveName(), "Kept");
         EXPECT_FLOAT_EQ (t.band (6), 3.9f);
         EXPECT_FLOAT_EQ (t.parameter (6), 3.9f);
         // Creating the curve must put the 3.9 into both the curve file and its autosave, while
         // band 6 of "Old" stays at the 0 it was written with.
         EXPECT_FLOAT_EQ (testutils::readValues (t.curveFile ("Kept")).gains[6], 3.9f);
         EXPECT_FLOAT_EQ (testutils::readValues (t.autosaveFile ("Kept")).gains[6], 3.9f);
         EXPECT_FLOAT_EQ (testutils::readValues (t.curveFile ("Old")).gains[6], 0.0f);
         EXPECT_EQ (t.stateProperty ("activeCurveFile"), "Kept.svcurve");
     } },

    { "HostAutomationWhileOpenReachesTheWindowAndTheNextCommit", [] (CurveTruth& t) {
         t.openLibraryCurve ("Auto");
         t.automate (ParameterIds::band (5), 6.0f);

         EXPECT_FLOAT_EQ (t.document().getWorkingGains()[5], 6.0f);
         EXPECT_TRUE (t.document().hasUnsavedChanges());
         EXPECT_LT (t.document().getCurveQuality(), 100.0f);
         EXPECT_TRUE (t.editor->getEditHistory().canUndo()) << "a host change is an edit step";

         // Commit copies the working gains into the parameters. Had the window missed the
         // automation, its old 0 would overwrite the host's 6.
         t.click ("commitButton");
         EXPECT_FLOAT_EQ (t.parameter (5), 6.0f) << "Commit wrote back the older value";
         EXPECT_FLOAT_EQ (testutils::readValues (t.autosaveFile ("Auto")).gains[5], 6.0f);
     } },

    { "UndoInTheHostIsFollowedAndUndoableInTheWindow", [] (CurveTruth& t) {
         t.openLibraryCurve ("Undo");
         t.setBand (5, 3.0f);
         t.click ("commitButton");
         ASSERT_FLOAT_EQ (t.parameter (5), 3.0f);
         // Taken after the commit, so the one extra step expected below can only come from the
         // host's change.
         const auto undoSteps = t.editor->getEditHistory().getUndoStack().size();

         // A host's own undo puts the parameter back from the message thread.
         t.harness.set (ParameterIds::band (5), 0.0f);
         testutils::pumpPendingMessages();
         EXPECT_FLOAT_EQ (t.band (5), 0.0f);
         EXPECT_EQ (t.editor->getEditHistory().getUndoStack().size(), undoSteps + 1);

         // The autosave held 3.0 from the first commit; it must now hold the host's 0.0, not the
         // value the window showed earlier.
         t.click ("commitButton");
         EXPECT_FLOAT_EQ (testutils::readValues (t.autosaveFile ("Undo")).gains[5], 0.0f);

         t.editor->undoEdit();
         EXPECT_FLOAT_EQ (t.band (5), 3.0f);
     } },

    { "StateRestoreWhileOpenReloadsTheWorkingCurveAsOneStep", [] (CurveTruth& t) {
         // Puts 4.5 and 0.5 into the saved chunk. The parameters then go back to 0 and 0.75, the
         // values of the curve opened next, so that only the restore can bring the chunk's values
         // back.
         t.harness.set (ParameterIds::band (7), 4.5f);
         t.harness.set (ParameterIds::masterGain, 0.5f);
         juce::MemoryBlock chunk;
         t.harness->getStateInformation (chunk);
         t.harness.set (ParameterIds::band (7), 0.0f);
         t.harness.set (ParameterIds::masterGain, 0.75f);
         testutils::pumpPendingMessages();

         t.openLibraryCurve ("Restore");
         const auto undoSteps = t.editor->getEditHistory().getUndoStack().size();

         // The chunk was saved before "Restore" was opened and can't name it. The project property
         // checked below therefore has to come from the curve that is still open.
         t.harness->setStateInformation (chunk.getData(), (int) chunk.getSize());
         testutils::pumpPendingMessages();

         EXPECT_FLOAT_EQ (t.band (7), 4.5f);
         EXPECT_NEAR (t.editor->getMasterGainSlider().getValue(), 0.5, 1.0e-6);
         EXPECT_TRUE (t.document().hasUnsavedChanges());
         // Two values change, band 7 and the master gain, yet the history grows by one; the single
         // undo below has to take both back.
         EXPECT_EQ (t.editor->getEditHistory().getUndoStack().size(), undoSteps + 1) << "one restore, one step";
         EXPECT_EQ (t.stateProperty ("activeCurveFile"), "Restore.svcurve") << "the project names the curve on screen";

         t.click ("commitButton");
         EXPECT_FLOAT_EQ (testutils::readValues (t.autosaveFile ("Restore")).gains[7], 4.5f);

         t.editor->undoEdit();
         EXPECT_FLOAT_EQ (t.band (7), 0.0f);
         EXPECT_NEAR (t.editor->getMasterGainSlider().getValue(), 0.75, 1.0e-6);
     } },

    { "FineTuneAfterCalibrationEditsPlaysTheCurveOnScreen", [] (CurveTruth& t) {
         t.openLibraryCurve ("Fine");
         t.setBand (11, 6.9f);
         EXPECT_FLOAT_EQ (t.parameter (11), 0.0f) << "calibration plays the committed curve";
         EXPECT_TRUE (t.document().isBandAwaitingCommit (11)) << "and the graph marks the band";

         // Switching to fine-tune sends the waiting edit to the processor without a commit: band
         // 11 goes from 0 to 6.9, and its mark goes out.
         t.click ("fineTuneToggle");
         EXPECT_FLOAT_EQ (t.parameter (11), 6.9f);
         EXPECT_FALSE (t.document().isBandAwaitingCommit (11));
     } },

    { "ALoweredLimitInFineTuneReachesTheEqualiser", [] (CurveTruth& t) {
         // Fine-tune comes first so that the edit reaches the parameter at once. That gives the
         // lowered limit a value to pull in at both ends: 6.9 becomes 3.0 in the document and in
         // the parameter.
         t.click ("fineTuneToggle");
         t.setBand (11, 6.9f);
         ASSERT_FLOAT_EQ (t.parameter (11), 6.9f);

         auto preferences = t.editor->readPreferences();
         preferences.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus3Db;
         t.editor->applyPreferences (preferences);

         EXPECT_FLOAT_EQ (t.band (11), 3.0f);
         EXPECT_FLOAT_EQ (t.parameter (11), 3.0f);
     } },

    { "ALoweredLimitIsAnUndoStepThatSaysWhatItPulledIn", [] (CurveTruth& t) {
         // The host's values: what the equaliser plays, and what the window shows.
         t.automate (ParameterIds::band (3), 3.9f);
         // One band above the coming limit and one below it: with 3 dB allowed either way, 3.9
         // becomes 3.0 and -5.0 becomes -3.0.
         t.automate (ParameterIds::band (20), -5.0f);

         auto preferences = t.editor->readPreferences();
         preferences.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus3Db;
         t.editor->applyPreferences (preferences);

         EXPECT_FLOAT_EQ (t.band (3), 3.0f);
         EXPECT_FLOAT_EQ (t.band (20), -3.0f);
         const auto& notice = t.editor->getSmoothnessNotice();
         EXPECT_TRUE (notice.isVisible());
         EXPECT_EQ (notice.getTitle(), "Correction Limit");
         // The notice counts bands from 1, so index 3 is band 4 and index 20 is band 21, and it
         // gives the values from before the change.
         EXPECT_TRUE (notice.getMessage().contains ("band 4 (was +3.9 dB)")) << notice.getMessage();
         EXPECT_TRUE (notice.getMessage().contains ("band 21 (was -5.0 dB)")) << notice.getMessage();

         // Until the next commit the equaliser still plays +-5 dB: the plot spans it rather
         // than cutting the line at the limit, with a grid line every dB.
         auto& graph = t.widget<FrequencyGraphComponent> ("graph");
         graph.refreshAppliedResponse();
         EXPECT_FLOAT_EQ (graph.getGainRange(), 5.0f);

         // The limit raised again, one undo brings both bands back.
         preferences.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus12Db;
         // Raising the limit alters no band, so it must not put a step of its own in front of the
         // one undone next.
         t.editor->applyPreferences (preferences);
         t.editor->undoEdit();
         EXPECT_FLOAT_EQ (t.band (3), 3.9f);
         EXPECT_FLOAT_EQ (t.band (20), -5.0f);
     } },

    { "TwoCurvesWithOneNameOpenFromTheRecentListAsThemselves", [] (CurveTruth& t) {
         // No command makes a second curve of a taken name any more; older versions did, and
         // their libraries keep such pairs.
         t.writeCurve ("X", withBand (1, 2.0f));
         t.writeCurve ("X (2)", {}, "X");
         // The order of opening sets the recent list: "X (2)" first and "X" second leaves "X" at
         // position 0 and "X (2)" at position 1.
         t.commands().openCurveFile (t.curveFile ("X (2)"));
         ASSERT_EQ (t.document().getActiveCurveFile(), t.curveFile ("X (2)"));

         t.commands().openCurveFile (t.curveFile ("X"));
         ASSERT_EQ (t.document().getActiveCurveFile(), t.curveFile ("X"));

         {
             // Scoped: the menu holds on to the window's look and feel.
             const auto menu = t.commands().buildFileMenu();
             juce::StringArray shown;

             // The second argument makes the iterator enter submenus as well. The id range picks
             // out the recent curves, whose texts alone can't tell this pair apart.
             for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                 if (it.getItem().itemID >= CurveCommands::firstRecentCurveItem && it.getItem().itemID <= CurveCommands::lastRecentCurveItem)
                     shown.add (it.getItem().text);

             EXPECT_EQ (shown, juce::StringArray ({ "X", "X" }));
         }

         // Position 1 must open "X (2)". Band 1 proves which file was read: it is 0 there and 2 in
         // "X".
         t.commands().handleMenuResult (CurveCommands::firstRecentCurveItem + 1);
         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile ("X (2)"));
         EXPECT_FLOAT_EQ (t.band (1), 0.0f);

         // A list written by an older version names curves by their display names.
         t.writeCurve ("Legacy", withBand (3, 1.5f));
         t.closeEditor();
         // Takes away what the closed window left with the processor, so the next window starts as
         // in a new instance and reads the list written below.
         t.harness->takeEditorMemory();
         ASSERT_TRUE (t.root.getChild ("Sonvel/recent_curves.txt").replaceWithText ("Legacy\r\n"));
         t.openEditor();

         // The project's curve reopened at start-up went first; the old entry follows it.
         const auto legacyIndex = t.editor->getRecentCurves().recentCurves().indexOf ("Legacy");
         // Guards the sum below: an index of -1 would give the id just before the recent curves
         // and run something else.
         ASSERT_GE (legacyIndex, 0);
         t.commands().handleMenuResult (CurveCommands::firstRecentCurveItem + legacyIndex);
         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile ("Legacy"));
         EXPECT_FLOAT_EQ (t.band (3), 1.5f);
         EXPECT_EQ (t.editor->getRecentCurves().recentCurves()[0], "Legacy.svcurve");
         EXPECT_FALSE (t.editor->getRecentCurves().recentCurves().contains ("Legacy")) << "the old entry gives way to the file name";
     } },

    { "AHostSwitchOfFineTuneIsNoFineTunePass", [] (CurveTruth& t) {
         t.openLibraryCurve ("Pass");
         // Set as a host parameter, not by a click. The button has to follow it, but no fine-tune
         // pass may begin and none may be counted.
         t.harness.set (ParameterIds::fineTuneMode, 1.0f);
         testutils::pumpPendingMessages();
         ASSERT_TRUE (t.button ("fineTuneToggle").getToggleState());
         EXPECT_FALSE (t.document().getFineTunePass().fineTuneInProgress);

         t.harness.set (ParameterIds::fineTuneMode, 0.0f);
         testutils::pumpPendingMessages();
         ASSERT_FALSE (t.button ("fineTuneToggle").getToggleState());
         EXPECT_EQ (t.document().getStatistics().fineTuneCount, 0);

         // The first click starts a pass and the second ends it, so on and off together count as
         // one.
         t.click ("fineTuneToggle");
         EXPECT_FLOAT_EQ (t.harness.get (ParameterIds::fineTuneMode), 1.0f);
         t.click ("fineTuneToggle");
         EXPECT_EQ (t.document().getStatistics().fineTuneCount, 1) << "the user's own toggle counts";
     } },

    { "FactoryResetShowsTheCurveChanged", [] (CurveTruth& t) {
         // The 2 dB are in the file too, so the curve opens unchanged. After the reset the screen
         // is flat while the file still holds 2 dB, which is what makes the curve count as
         // changed.
         t.openLibraryCurve ("Reset", withBand (2, 2.0f));
         ASSERT_FALSE (t.document().hasUnsavedChanges());

         t.commands().resetToFactoryDefaults();
         t.press (t.commands().getResetDialog(), "Reset");

         EXPECT_TRUE (t.document().hasUnsavedChanges());

         const auto menu = t.commands().buildFileMenu();

         for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
         {
             if (it.getItem().itemID == CurveCommands::saveItem)
             {
                 EXPECT_TRUE (it.getItem().isEnabled) << "Save offers to put the flat curve into its file";
             }
         }
     } },

    { "ClosingTheWindowKeepsUncommittedEdits", [] (CurveTruth& t) {
         t.openLibraryCurve ("Keep");
         t.setBand (9, -2.5f);
         // The editor memory is left in place here, unlike in the scenarios that call
         // takeEditorMemory, so the reopened window can find the edit that was neither committed
         // nor saved.
         t.closeEditor();
         t.openEditor();

         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile ("Keep"));
         EXPECT_FLOAT_EQ (t.band (9), -2.5f);
         EXPECT_TRUE (t.document().hasUnsavedChanges());
     } },

    { "UndoAfterReopeningTheWindowUndoesOnlyTheUsersEdit", [] (CurveTruth& t) {
         const auto ctrl = juce::ModifierKeys::ctrlModifier;
         t.openLibraryCurve ("Reopen");
         // The gesture makes the change to band 9 a single undo step, the only one this scenario
         // should ever find.
         t.editor->beginEditGesture();
         t.setBand (9, -2.5f);
         t.editor->endEditGesture();
         ASSERT_FLOAT_EQ (t.master(), 0.75f);

         t.closeEditor();
         // Built this way, the window receives its parameter values after construction. Those late
         // arrivals must not be recorded as edits, or the first undo would take back one of them
         // instead of band 9.
         t.openEditorOffTheMessageThread();
         ASSERT_FLOAT_EQ (t.master(), 0.75f);
         ASSERT_FLOAT_EQ (t.band (9), -2.5f);

         // One edit was made, so one step undoes it and the next finds nothing to undo.
         struct Step
         {
             int key;
             juce::ModifierKeys modifiers;
             float band9;
         };

         // Undo takes band 9 from -2.5 to 0 and a second undo leaves it there; redo brings -2.5
         // back and a second redo leaves that. The repeats show there is no hidden extra step in
         // either direction.
         const Step steps[] = { { 'z', ctrl, 0.0f }, { 'z', ctrl, 0.0f }, { 'y', ctrl, -2.5f }, { 'y', ctrl, -2.5f } };

         for (const auto& step : steps)
         {
             EXPECT_TRUE (t.pressKey (step.key, step.modifiers));
             EXPECT_FLOAT_EQ (t.band (9), step.band9) << (char) step.key;
             EXPECT_FLOAT_EQ (t.master(), 0.75f) << "the master gain was never edited";
         }
     } },

    { "UndoAfterRecoveringInAFreshWindowLeavesTheRecoveredCurve", [] (CurveTruth& t) {
         t.writeCurve ("Fresh", withBand (3, 1.0f));
         // The autosave differs from the curve file, 4 dB against 1 and a master gain of 0.6
         // against 0.75, so opening the curve offers a recovery and the result shows which of the
         // two was taken.
         ASSERT_TRUE (writeCurveFile (t.autosaveFile ("Fresh"), "Fresh", withBand (3, 4.0f), 0.6f, CalibrationStats {}));

         // A new instance: no window before this one, nothing kept.
         t.closeEditor();
         t.harness->takeEditorMemory();
         t.openEditorOffTheMessageThread();
         EXPECT_FALSE (t.editor->getEditHistory().canUndo()) << "opening a window is no edit";

         t.commands().openCurveFile (t.curveFile ("Fresh"));
         t.press (t.commands().getRecoveryPrompt(), "Recover");
         ASSERT_FLOAT_EQ (t.band (3), 4.0f);
         ASSERT_NEAR (t.master(), 0.6f, 1.0e-6f);

         // A step recorded while the window opened or the curve was recovered would show up here
         // as a changed band 3 or master gain.
         EXPECT_TRUE (t.pressKey ('z', juce::ModifierKeys::ctrlModifier));
         EXPECT_FLOAT_EQ (t.band (3), 4.0f) << "no edit was made, so there is nothing to undo";
         EXPECT_NEAR (t.master(), 0.6f, 1.0e-6f);
         EXPECT_EQ (t.document().getActiveCurveName(), "Fresh");
     } },

    { "ImportOnAChangedCurveAsksFirstAndUndoStaysWithTheImportedCurve", [] (CurveTruth& t) {
         const auto configuration = t.root.getChild ("Cans ParametricEQ.txt");
         ASSERT_TRUE (configuration.replaceWithText ("Filter 1: ON PK Fc 1000 Hz Gain 3 dB Q 1\r\n"));
         t.openLibraryCurve ("KB test");
         // Gives the old curve a real undo step, so the empty history after the import means
         // something.
         t.editor->beginEditGesture();
         t.setBand (13, 4.0f);
         t.editor->endEditGesture();

         // Cancel keeps the edits, in the window and nowhere else.
         t.commands().importEQFile (configuration);
         EXPECT_EQ (CurveTruth::frontTitle(), "Save Changes?");
         t.press (t.commands().getCurveDialog(), "Cancel");
         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile ("KB test"));
         EXPECT_FLOAT_EQ (t.band (13), 4.0f);
         EXPECT_TRUE (t.document().hasUnsavedChanges());

         // Save, then the import's own dialog: the edits are in the file, the import is open.
         t.commands().importEQFile (configuration);
         // Save has to carry on with the import that was waiting: first the 4 dB go into the old
         // curve's file, then the import's own dialog appears.
         t.press (t.commands().getCurveDialog(), "Save");
         EXPECT_FLOAT_EQ (testutils::readValues (t.curveFile ("KB test")).gains[13], 4.0f);
         EXPECT_EQ (CurveTruth::frontTitle(), "Import EQ");
         t.typeAndPress (t.commands().getCurveDialog(), "Cans", "Create");
         ASSERT_EQ (t.document().getActiveCurveFile(), t.curveFile ("Cans"));
         const auto imported = t.document().getWorkingGains();

         // The KB test curve's edit is no step of this curve.
         EXPECT_FALSE (t.editor->getEditHistory().canUndo());
         // The key's result is ignored on purpose; what counts is that the imported gains stay the
         // same, where an undo step of the old curve would have altered them.
         t.pressKey ('z', juce::ModifierKeys::ctrlModifier);
         EXPECT_EQ (t.document().getWorkingGains(), imported);
         EXPECT_FALSE (t.document().hasUnsavedChanges());
     } },

    { "ResetDefaultsToCancelAndIsOneUndoStepWithTheEarsAndMarks", [] (CurveTruth& t) {
         t.openLibraryCurve ("Marked", withBand (5, 2.0f));
         // Builds three kinds of state for the reset to clear and one undo to restore: a shared
         // band value, a value for the right ear alone and a calibration mark on that ear.
         t.editor->beginEditGesture();
         t.setBand (9, -3.0f);
         t.editor->endEditGesture();
         t.document().selectEar (Ear::right);
         t.document().setEarBandValue (9, 1.5f);
         t.document().markBandCalibrated (9); // the right ear's mark, as a node release sets it
         // Snapshots from before the reset. The curve and the marks are kept apart in the
         // document, so they are compared separately after the undo.
         const auto curve = t.document().workingCurve();
         const auto calibrated = t.document().keepCalibration();
         // Without separate ears the comparisons below would pass without testing them.
         ASSERT_TRUE (curve.perEar);

         // Return answers Cancel.
         t.commands().resetToFactoryDefaults();
         auto* dialog = t.commands().getResetDialog();
         ASSERT_NE (dialog, nullptr);
         EXPECT_FALSE (dialog->getDescription().contains ("slider")) << "the window shows no sliders";
         ASSERT_NE (dialog->getPeer(), nullptr);
         // Goes through the dialog's own window, as a real key press does, so that the dialog
         // decides which button Return stands for.
         dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
         testutils::pumpPendingMessages();
         EXPECT_EQ (t.commands().getResetDialog(), nullptr);
         EXPECT_EQ (t.document().workingCurve(), curve) << "Return cancelled the reset";

         t.commands().resetToFactoryDefaults();
         t.press (t.commands().getResetDialog(), "Reset");
         EXPECT_EQ (t.document().workingCurve(), EarGains {});
         // Index 1 is the right ear, the one marked above.
         EXPECT_FALSE (t.document().keepCalibration().ears[1].bandCalibrated[9]);

         // One step back: the ears, the shared values and the calibration marks.
         EXPECT_TRUE (t.pressKey ('z', juce::ModifierKeys::ctrlModifier));
         EXPECT_EQ (t.document().workingCurve(), curve);
         EXPECT_EQ (t.document().keepCalibration().curve.bandCalibrated, calibrated.curve.bandCalibrated);
         EXPECT_EQ (t.document().keepCalibration().ears[1].bandCalibrated, calibrated.ears[1].bandCalibrated);
         EXPECT_TRUE (t.document().keepCalibration().ears[1].bandCalibrated[9]);

         // Redo resets again; the undo before it is the edit made before the reset.
         EXPECT_TRUE (t.pressKey ('y', juce::ModifierKeys::ctrlModifier));
         EXPECT_EQ (t.document().workingCurve(), EarGains {});
         EXPECT_FALSE (t.document().keepCalibration().ears[1].bandCalibrated[9]);
     } },

    { "NewAndOpenOnAChangedCurveAskFirst", [] (CurveTruth& t) {
         t.writeCurve ("Other", withBand (0, 1.0f));
         t.openLibraryCurve ("Changed");
         // The unsaved edit that makes New and Open ask. Both are cancelled first, so the same
         // edit must still be there when Save is finally pressed.
         t.setBand (4, 2.0f);

         t.commands().newCurve();
         EXPECT_EQ (CurveTruth::frontTitle(), "Save Changes?");
         t.press (t.commands().getCurveDialog(), "Cancel");
         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile ("Changed"));

         t.commands().openCurveFile (t.curveFile ("Other"));
         EXPECT_EQ (CurveTruth::frontTitle(), "Save Changes?");
         t.press (t.commands().getCurveDialog(), "Cancel");
         EXPECT_FLOAT_EQ (t.band (4), 2.0f);

         t.commands().openCurveFile (t.curveFile ("Other"));
         // Save writes the 2 dB into "Changed" and then goes on to open "Other", without a second
         // request from the user.
         t.press (t.commands().getCurveDialog(), "Save");
         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile ("Other"));
         EXPECT_FLOAT_EQ (testutils::readValues (t.curveFile ("Changed")).gains[4], 2.0f);
     } },

    { "FailedRowOperationsSaySoAndChangeNothing", [] (CurveTruth& t) {
         t.writeCurve ("Locked", withBand (0, 1.0f));
         CurveEntryList list;
         // Listed before the blocking folders are made, so "Locked" is the only row and row 0 is
         // the one each operation works on.
         list.entries = CurveLibrary (DataRoot (t.root.getChild ("Sonvel"))).listLibraryCurves();
         t.editor->getRecentCurves().touchRecentCurve ("Locked.svcurve");

         // Folders where the files must go: a write or a removal fails there even for root.
         ASSERT_TRUE (t.curveFile ("Rename Curve target").createDirectory());
         ASSERT_TRUE (t.curveFile ("Duplicate Curve target").createDirectory());
         // A folder with a file inside now stands at the autosave's path; create() also makes the
         // missing parent folders. Since it isn't empty, a plain delete of that path fails.
         ASSERT_TRUE (t.autosaveFile ("Locked").getChildFile ("inside").create());

         struct RowCase
         {
             const char* title;
             std::function<void()> start;
         };

         for (const auto& c : { RowCase { "Rename Curve", [&] { t.commands().renameCurve (list, 0); } },
                                RowCase { "Duplicate Curve", [&] { t.commands().duplicateCurve (list, 0); } },
                                RowCase { "Delete Curve", [&] { t.commands().deleteCurve (list, 0); } } })
         {
             SCOPED_TRACE (c.title);
             c.start();
             auto* dialog = CurveTruth::frontAlertWindow();
             ASSERT_NE (dialog, nullptr);

             // The delete dialog has no text field, so this is skipped for it. The other two get
             // the names of the folders made above, such as "Rename Curve target", and run into
             // them.
             if (auto* field = dialog->getTextEditor ("name"))
                 field->setText (juce::String (c.title) + " target");

             // Picks the button from the case's title: "Rename", "Create Copy" for the duplicate
             // and "Delete" for the rest.
             dialog->triggerButtonClick (juce::String (c.title).startsWith ("Rename") ? "Rename" : juce::String (c.title).startsWith ("Dup") ? "Create Copy"
                                                                                                                                             : "Delete");
             testutils::pumpPendingMessages();

             // The failure message carries the operation's own title. The list, the file and the
             // recent entry must then be just as they were before.
             EXPECT_EQ (CurveTruth::frontTitle(), c.title) << "a message says what failed";
             CurveTruth::dismissAlertWindows();
             ASSERT_EQ (list.entries.size(), 1u);
             EXPECT_EQ (list.entries[0].file, t.curveFile ("Locked"));
             EXPECT_TRUE (t.curveFile ("Locked").existsAsFile());
         }

         EXPECT_EQ (t.editor->getRecentCurves().recentCurves()[0], "Locked.svcurve");
     } },

    { "LongNamesCanBeCommittedAndSavedAndTypedOnesAreRefusedWithAReason", [] (CurveTruth& t) {
         // 80 CJK characters: 240 bytes, longer than any curve file stem may be.
         juce::String longName;

         // Characters from U+4E00 on take three bytes each in UTF-8, so 80 of them make 240 bytes.
         for (int i = 0; i < 80; ++i)
             longName += juce::String::charToString ((juce::juce_wchar) (0x4e00 + i));

         // A file an older version made: its stem of 79 characters (237 bytes) leaves no room
         // for a temporary name that repeats it.
         const auto file = t.curvesFolder().getChildFile (longName.substring (0, 79) + ".svcurve");
         // Written under a short name and then moved, because the long name leaves no room for a
         // temporary file beside it. The final name is 237 bytes plus 8 for ".svcurve", 245 in
         // all.
         const auto shortFile = t.curvesFolder().getChildFile ("short.svcurve");
         ASSERT_TRUE (writeCurveFile (shortFile, longName, {}, 0.75f, CalibrationStats {}));
         ASSERT_TRUE (shortFile.moveFileTo (file));
         t.commands().openCurveFile (file);
         ASSERT_TRUE (t.document().hasActiveCurve());

         t.setBand (0, 1.0f);
         t.click ("commitButton");
         EXPECT_EQ (CurveTruth::frontTitle(), "(none)") << "the commit must not fail";
         t.editor->getDocument().saveCurve();
         EXPECT_EQ (CurveTruth::frontTitle(), "(none)") << "the save must not fail";
         EXPECT_FLOAT_EQ (testutils::readValues (file).gains[0], 1.0f);

         // Saved under its own name once its file has gone (a name another curve shows is
         // refused, and this one's file showed it).
         ASSERT_TRUE (file.deleteFile());
         t.commands().saveCurveAs();
         ASSERT_NE (t.commands().getCurveDialog(), nullptr);
         // The dialog offers the full 80 characters, one more than the file's stem had, since the
         // name shown is stored inside the curve.
         EXPECT_EQ (t.commands().getCurveDialog()->getTextEditorContents ("curveName"), longName);
         t.press (t.commands().getCurveDialog(), "Save");
         EXPECT_EQ (CurveTruth::frontTitle(), "(none)") << "a long name read from a file saves under a shortened file name";
         EXPECT_EQ (t.document().getActiveCurveName(), longName);
         // 255 bytes is the usual limit for one file name, and it counts bytes, not characters.
         EXPECT_LE (t.document().getActiveCurveFile().getFileName().getNumBytesAsUTF8(), (size_t) 255);
         CurveTruth::dismissAlertWindows();

         // 225 bytes plus 8 for ".svcurve" make 233, so this typed name fits and must be used for
         // the file unshortened.
         const auto longAscii = juce::String::repeatedString ("n", 225);
         t.commands().newCurve();
         t.typeAndPress (t.commands().getCurveDialog(), longAscii, "Create");
         EXPECT_EQ (CurveTruth::frontTitle(), "(none)");
         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile (longAscii));

         t.commands().newCurve();
         // One character more than the name accepted above, 241 bytes, and typed by the user: it
         // must be refused with a message instead of being shortened silently.
         t.typeAndPress (t.commands().getCurveDialog(), longName + "x", "Create");
         auto* message = CurveTruth::frontAlertWindow();
         ASSERT_NE (message, nullptr);
         EXPECT_TRUE (message->getDescription().contains ("too long")) << message->getDescription();
         EXPECT_EQ (t.document().getActiveCurveFile(), t.curveFile (longAscii)) << "nothing else happened";
     } },

    { "SavingTheStateOnAnotherThreadWhileTheWindowWritesPreferences", [] (CurveTruth& t) {
         // The host saves from its own thread while the window rewrites every preference and
         // opens curves. Each chunk must read back, and hold only values the window set: a
         // preference it only rewrites keeps its value, the one it toggles is 0 or 1, and the
         // open curve is one of those it opened.
         juce::StringArray names, fileNames;

         for (int k = 0; k < 3; ++k)
         {
             names.add ("Race " + juce::String (k));
             fileNames.add (t.curveFile (names[k]).getFileName());
         }

         // Applied once before the reference chunk is taken, so that the preferences are in the
         // project state when their values are collected.
         auto preferences = t.editor->readPreferences();
         preferences.prefHighContrast = true;
         t.editor->applyPreferences (preferences);

         juce::MemoryBlock before;
         t.harness->getStateInformation (before);
         const auto beforeXml = juce::AudioProcessor::getXmlFromBinary (before.getData(), (int) before.getSize());
         ASSERT_NE (beforeXml, nullptr);

         juce::StringPairArray unchanged;

         // Collects the preferences that must stay constant during the race. The toggled one is
         // left out because its value changes with every step.
         for (int a = 0; a < beforeXml->getNumAttributes(); ++a)
             if (beforeXml->getAttributeName (a).startsWith ("pref") && beforeXml->getAttributeName (a) != "prefHighContrast")
                 unchanged.set (beforeXml->getAttributeName (a), beforeXml->getAttributeValue (a));

         ASSERT_EQ (unchanged.size(), kNumPreferences - 1) << "every preference but the toggled one is in the project";

         // Returns a description of the first thing wrong with a chunk, or an empty string. It
         // runs on the host thread during the race, so it may only read names, fileNames,
         // unchanged and beforeXml, which stay untouched once that thread starts.
         auto faultIn = [&] (const juce::MemoryBlock& chunk) -> juce::String {
             const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());

             if (xml == nullptr)
                 return "a chunk does not read back";

             if (xml->getTagName() != beforeXml->getTagName())
                 return "root " + xml->getTagName();

             for (const auto& key : unchanged.getAllKeys())
                 if (xml->getStringAttribute (key) != unchanged[key])
                     return key + " = \"" + xml->getStringAttribute (key) + "\", was \"" + unchanged[key] + "\"";

             const auto contrast = xml->getStringAttribute ("prefHighContrast");

             if (contrast != "0" && contrast != "1")
                 return "prefHighContrast = \"" + contrast + "\"";

             const auto name = xml->getStringAttribute (CurveLibrary::kActiveCurveNameProperty);
             const auto fileName = xml->getStringAttribute (CurveLibrary::kActiveCurveFileProperty);

             // Empty is accepted, because the host may save before the first curve has been
             // opened.
             if (name.isNotEmpty() && ! names.contains (name))
                 return "open curve \"" + name + "\"";

             if (fileName.isNotEmpty() && ! fileNames.contains (fileName))
                 return "open file \"" + fileName + "\"";

             // A parameter without a value falls back to NaN and is reported, just like one whose
             // value is not finite.
             for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
                 if (! std::isfinite (parameter->getDoubleAttribute ("value", std::nan (""))))
                     return parameter->getStringAttribute ("id") + " = " + parameter->getStringAttribute ("value");

             return {};
         };

         std::atomic<bool> done { false };
         std::atomic<int> saves { 0 };
         std::atomic<int> faults { 0 };
         juce::String firstFault;

         std::thread host ([&] {
             while (! done)
             {
                 juce::MemoryBlock chunk;
                 t.harness->getStateInformation (chunk);

                 // The counter goes up for every fault, but only the first is kept as text. That
                 // string needs no lock: the host thread alone writes it, and the main thread
                 // reads it after the join.
                 if (const auto fault = faultIn (chunk); fault.isNotEmpty() && faults++ == 0)
                     firstFault = fault;

                 ++saves;
             }
         });

         int lastStep = 0;

         // Runs at least 300 steps and goes on until the host has saved 20 times, so that a slow
         // host thread still overlaps with the window's writes.
         for (int i = 0; i < 300 || saves.load() < 20; ++i)
         {
             preferences.prefHighContrast = (i % 2) == 0;
             t.editor->applyPreferences (preferences);
             // No edits are made in this loop, so opening the next curve never stops at a save
             // question.
             t.openLibraryCurve (names[i % 3]);
             lastStep = i;
         }

         // Must be set before the join, since the host thread leaves its loop only when it sees
         // it.
         done = true;
         host.join();
         EXPECT_EQ (faults.load(), 0) << "first: " << firstFault;

         // The last values written are the ones saved.
         juce::MemoryBlock last;
         t.harness->getStateInformation (last);
         EXPECT_EQ (faultIn (last), juce::String());
         const auto lastXml = juce::AudioProcessor::getXmlFromBinary (last.getData(), (int) last.getSize());
         ASSERT_NE (lastXml, nullptr);
         // Worked out from the last step, as the loop may run past 300. If it ends at step 299,
         // which is odd, the preference is "0", and 299 % 3 = 2 makes "Race 2" the open curve.
         EXPECT_EQ (lastXml->getStringAttribute ("prefHighContrast"), lastStep % 2 == 0 ? "1" : "0");
         EXPECT_EQ (lastXml->getStringAttribute (CurveLibrary::kActiveCurveNameProperty), names[lastStep % 3]);
         EXPECT_EQ (lastXml->getStringAttribute (CurveLibrary::kActiveCurveFileProperty), fileNames[lastStep % 3]);
     } },
};
} // namespace

// Adds the index parameter to the fixture. Derived publicly from CurveTruth, it can be handed to
// the scenario functions as it is.
class CurveTruthScenario : public CurveTruth,
                           public ::testing::WithParamInterface<size_t>
{
};

TEST_P (CurveTruthScenario, NoEditIsLost)
{
    // The index stays within the table because the range below is taken from the table's size.
    const auto& scenario = scenarios[GetParam()];
    SCOPED_TRACE (scenario.name);
    scenario.run (*this);
}

// The range leaves out its end, so it covers the table exactly and a new entry runs without any
// change here. The last argument names each test after its scenario instead of its number.
INSTANTIATE_TEST_SUITE_P (Scenarios,
                          CurveTruthScenario,
                          ::testing::Range<size_t> (0, std::size (scenarios)),
                          [] (const ::testing::TestParamInfo<size_t>& param) { return std::string (scenarios[param.param].name); });
