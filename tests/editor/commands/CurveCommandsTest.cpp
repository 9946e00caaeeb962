#include "editor/EditorFixture.h"
#include "editor/Screenshots.h"

#include "editor/library/CurveEntryList.h"
#include "editor/look/Palette.h"
#include "storage/CurveFile.h"
#include "support/StoredCurveValues.h"
#include "support/UnusualFiles.h"
#include "support/Watchdog.h"

#include <algorithm>
#include <cstdio>

namespace
{
using Editor = ZadaruzorOvovadidedAudioProcessorEditor;

CalibrationStats statsWithCommits (int commits)
{
    CalibrationStats stats;
    stats.commitCount = commits;
    stats.bandCalibrated[1] = true;
    return stats;
}

BandGains gainsWith (int band, float gain)
{
    BandGains gains {};
    gains[(size_t) band] = gain;
    return gains;
}

using testutils::readValues;

/** The menu's own level as text: "[Header]", "---", "Text >" for a sub-menu, else
    "Text #id" with " (disabled)" when it cannot be chosen. */
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.add ("---");
        else if (item.isSectionHeader)
            lines.add ("[" + item.text + "]");
        else if (item.subMenu != nullptr)
            lines.add (item.text + " >");
        else
            lines.add (item.text + " #" + juce::String (item.itemID) + (item.isEnabled ? "" : " (disabled)"));
    }

    return lines;
}

const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();

    return nullptr;
}

juce::Button* dialogButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            if (b->getButtonText() == text)
                return b;

    return nullptr;
}
} // namespace

/** The window with its curve commands, a library in a temporary folder, and the dialogs
    answered through their own buttons. */
class CurveCommandsTest : public EditorFixture
{
protected:
    CurveCommands& commands() { return editor->getCurveCommands(); }

    /** A fresh window over the same processor, leaving whatever the start-up logic shows.
        What the closed window kept for the next one is dropped, as for a window of a project
        just loaded, so the start-up logic runs from the project alone. */
    void reopenEditor()
    {
        closeEditor();
        dismissAlertWindows();
        harness->takeEditorMemory();
        setPreference ("prefShowStartupAnim", false);

        editor = std::make_unique<Editor> (*harness, DataRoot (root.getChild ("Sonvel")));
        editor->addToDesktop (0);
        editor->setVisible (true);
        testutils::pumpPendingMessages();
    }

    juce::File writeCurve (const juce::String& stem, const BandGains& gains, float masterGain = 0.5f, int commits = 2)
    {
        const auto file = curveFile (stem);
        EXPECT_TRUE (writeCurveFile (file, stem, gains, masterGain, statsWithCommits (commits)));
        return file;
    }

    void writeAutosave (const juce::String& stem, const BandGains& gains, float masterGain = 0.5f, int commits = 5)
    {
        EXPECT_TRUE (writeCurveFile (autosaveFile (stem), stem, gains, masterGain, statsWithCommits (commits)));
    }

    static void press (juce::AlertWindow* dialog, const juce::String& buttonText)
    {
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialogButton (*dialog, buttonText), nullptr) << buttonText;
        dialog->triggerButtonClick (buttonText);
        testutils::pumpPendingMessages();
    }

    static void typeAndPress (juce::AlertWindow* dialog, const juce::String& field, const juce::String& text, const juce::String& buttonText)
    {
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getTextEditor (field), nullptr) << field;
        dialog->getTextEditor (field)->setText (text);
        press (dialog, buttonText);
    }

    static juce::String titleAndMessage (juce::AlertWindow* dialog)
    {
        return dialog == nullptr ? juce::String ("(no dialog)") : dialog->getDescription();
    }

    /** Return as the keyboard delivers it to the dialog's own window: to whatever has the
        focus in it. */
    static void pressReturnAt (juce::AlertWindow* dialog)
    {
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getPeer(), nullptr);
        dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        testutils::pumpPendingMessages();
    }

    float band (int i) { return (float) editor->getBandSlider (i).getValue(); }
    float master() { return (float) editor->getMasterGainSlider().getValue(); }

    juce::String lastActiveCurveText() { return root.getChild ("Sonvel/last_active_curve.txt").loadFileAsString(); }
    juce::String stateProperty (const char* key) { return harness->getValueTreeState().state.getProperty (key).toString(); }

    /** The browser's list of the library as it is now. */
    void listLibrary (CurveEntryList& list)
    {
        list.entries = CurveLibrary (DataRoot (root.getChild ("Sonvel"))).listLibraryCurves();
        list.onChange = [this] { ++listChanges; };
    }

    static int rowOf (CurveEntryList& list, const juce::String& fileName)
    {
        for (size_t i = 0; i < list.entries.size(); ++i)
            if (list.entries[i].file.getFileName() == fileName)
                return (int) i;

        ADD_FAILURE() << "no row " << fileName;
        return -1;
    }

    int listChanges = 0;
};

//==============================================================================
TEST_F (CurveCommandsTest, NewCurveWithoutANameIsAFlatCurveCalledCurveAndLeavesTheOldOneAlone)
{
    writeCurve ("Other", gainsWith (3, 4.0f));
    commands().openCurveFile (curveFile ("Other"));
    editor->getBandSlider (3).setValue (6.0, juce::sendNotificationSync);
    const auto otherBytes = readBytes (curveFile ("Other"));
    const auto otherAutosaveBytes = readBytes (autosaveFile ("Other"));

    commands().newCurve();

    // The edited curve is not replaced without asking; its edits are dropped only on the
    // user's word.
    EXPECT_TRUE (titleAndMessage (commands().getCurveDialog()).startsWith ("Save Changes?"));
    press (commands().getCurveDialog(), "Don't Save");

    auto* dialog = commands().getCurveDialog();
    EXPECT_EQ (titleAndMessage (dialog), "New Curve. Enter Curve Name:");
    ASSERT_NE (dialog->getTextEditor ("curveName"), nullptr);
    EXPECT_EQ (dialog->getTextEditor ("curveName")->getText(), "New Curve");

    typeAndPress (dialog, "curveName", "  ", "Create");

    EXPECT_EQ (commands().getCurveDialog(), nullptr);
    EXPECT_TRUE (document().hasActiveCurve());
    EXPECT_EQ (document().getActiveCurveName(), "Curve");
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Curve"));
    EXPECT_EQ (document().getAutosaveFile(), autosaveFile ("Curve"));
    EXPECT_EQ (document().getWorkingGains(), BandGains {});
    EXPECT_FLOAT_EQ (band (3), 0.0f);
    EXPECT_FLOAT_EQ (master(), 0.75f);
    EXPECT_EQ (document().getStatistics().commitCount, 1);
    EXPECT_FALSE (document().hasUnsavedChanges());
    EXPECT_EQ (button ("commitButton").getButtonText(), "Autosaved");
    EXPECT_EQ (readValues (curveFile ("Curve")).name, "Curve");
    EXPECT_EQ (readCurveStats (autosaveFile ("Curve")).commitCount, 1);
    EXPECT_EQ (lastActiveCurveText(), "Curve.svcurve");
    EXPECT_EQ (editor->getRecentCurves().recentCurves()[0], "Curve.svcurve");

    EXPECT_EQ (readBytes (curveFile ("Other")), otherBytes);
    EXPECT_EQ (readBytes (autosaveFile ("Other")), otherAutosaveBytes);
}

TEST_F (CurveCommandsTest, NamingDialogsOfferAFreeNameAndRefuseOneAnotherCurveShows)
{
    struct Case
    {
        const char* title;
        const char* takenName;
        const char* offered;
    };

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
        curvesFolder().deleteRecursively();
        writeCurve ("Bass", gainsWith (2, 2.0f));

        // What an older import left: a numbered file showing the plain name.
        EXPECT_TRUE (writeCurveFile (curveFile (juce::String (c.takenName) + " (2)"), c.takenName, {}, 0.5f, {}));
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
        EXPECT_EQ (dialog->getTextEditor ("curveName")->getText(), c.offered);

        const auto activeBefore = document().getActiveCurveFile();
        const auto filesBefore = curvesFolder().findChildFiles (juce::File::findFiles, false).size();
        typeAndPress (dialog, "curveName", juce::String (" ") + c.takenName, dialogButton (*dialog, "Create") != nullptr ? "Create" : "Save");

        auto* warning = frontAlertWindow();
        EXPECT_EQ (titleAndMessage (warning),
                   juce::String (c.title) + ". A curve named \"" + c.takenName + "\" already exists.\n\nNothing was saved. Please choose another name.");
        EXPECT_EQ (curvesFolder().findChildFiles (juce::File::findFiles, false).size(), filesBefore);
        EXPECT_EQ (document().getActiveCurveFile(), activeBefore);
        dismissAlertWindows();
    }
}

TEST_F (CurveCommandsTest, TheCurveDialogSlotHoldsOneDialogAndCancelWritesNothing)
{
    commands().newCurve();
    auto* dialog = commands().getCurveDialog();
    ASSERT_NE (dialog, nullptr);

    commands().newCurve();
    commands().saveCurveAs();
    commands().reopenCurveOrOfferChooser();
    EXPECT_EQ (commands().getCurveDialog(), dialog);
    EXPECT_EQ (titleAndMessage (dialog), "New Curve. Enter Curve Name:");

    press (dialog, "Cancel");

    EXPECT_EQ (commands().getCurveDialog(), nullptr);
    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_TRUE (curvesFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST_F (CurveCommandsTest, ANewCurveThatCannotBeWrittenIsReportedAndNotOpened)
{
    writeCurve ("Other", gainsWith (3, 4.0f));
    commands().openCurveFile (curveFile ("Other"));
    ASSERT_TRUE (autosaveFile ("Bass").createDirectory());

    commands().newCurve();
    typeAndPress (commands().getCurveDialog(), "curveName", "Bass", "Create");

    auto* warning = frontAlertWindow();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "New Curve");
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Other"));
    EXPECT_FALSE (curveFile ("Bass").exists());
}

//==============================================================================
TEST_F (CurveCommandsTest, ImportingAnEqMakesANewCurveOfItsValuesThroughTheNameDialog)
{
    writeCurve ("Other", gainsWith (3, 4.0f), 0.5f, 6);
    commands().openCurveFile (curveFile ("Other"));

    // A bell at band 5's centre and a shelf far beyond the 6 dB limit chosen below.
    const auto configuration = root.getChild ("HD 650 ParametricEQ.txt");
    ASSERT_TRUE (configuration.replaceWithText ("Preamp: -8 dB\r\n"
                                                "Filter 1: ON PK Fc "
                                                + juce::String (exactBandCentreFrequency (5), 4) + " Hz Gain -4 dB Q 8\r\n"
                                                                                                   "Filter 2: ON HSC Fc 12000 Hz Gain 15 dB Q 0.7\r\n"
                                                                                                   "Include: other.txt\r\n"));
    setPreference ("prefMaxRecommendedCorrection", 1);

    commands().importEQFile (configuration);
    auto* dialog = commands().getCurveDialog();
    const auto message = juce::StringArray::fromLines (titleAndMessage (dialog));
    EXPECT_EQ (message[0], "Import EQ. 2 filters read.");
    EXPECT_EQ (message[1], "The Preamp line (-8.0 dB) is left out: it sets the level, not the shape.");
    EXPECT_EQ (message[2], "1 line skipped:");
    EXPECT_EQ (message[3], "  line 4 \"Include: other.txt\": the command \"Include\" is not read");
    EXPECT_TRUE (message[4].endsWith (" limited to the correction limit of " + juce::String::fromUTF8 ("\xc2\xb1") + "6 dB.")) << message[4];
    EXPECT_TRUE (message[5].startsWith ("The curve departs from the file by up to ")) << message[5];
    EXPECT_EQ (message.size(), 8);
    EXPECT_EQ (message[7], "Enter Curve Name:");
    ASSERT_NE (dialog->getTextEditor ("curveName"), nullptr);
    EXPECT_EQ (dialog->getTextEditor ("curveName")->getText(), "HD 650");

    press (dialog, "Create");

    EXPECT_TRUE (document().hasActiveCurve());
    EXPECT_EQ (document().getActiveCurveName(), "HD 650");
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("HD 650"));
    EXPECT_NEAR (band (5), -4.0f, 0.01f);
    EXPECT_NEAR (band (0), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ (band (23), 6.0f); // limited to the 6 dB in use
    EXPECT_FLOAT_EQ (master(), 0.75f);

    // Saved and autosaved as it is, with a new curve's statistics.
    EXPECT_FALSE (document().hasUnsavedChanges());
    EXPECT_EQ (document().getStatistics().commitCount, 1);
    for (const auto& file : { curveFile ("HD 650"), autosaveFile ("HD 650") })
    {
        const auto stored = readValues (file).gains;

        for (int i = 0; i < kNumBands; ++i)
            EXPECT_NEAR (stored[(size_t) i], document().getWorkingGains()[(size_t) i], 1.0e-4) << file.getFileName() << ", band " << i;
    }
    EXPECT_EQ (editor->getRecentCurves().recentCurves()[0], "HD 650.svcurve");
    EXPECT_EQ (readValues (curveFile ("Other")).gains, gainsWith (3, 4.0f));
}

TEST_F (CurveCommandsTest, AnEqFileThatCannotBeImportedIsRefusedWithItsReason)
{
    const auto notes = root.getChild ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("nothing an equaliser reads\n"));

    commands().importEQFile (notes);

    EXPECT_EQ (commands().getCurveDialog(), nullptr);
    auto* warning = frontAlertWindow();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Import EQ");
    EXPECT_TRUE (warning->getDescription().contains ("No equaliser settings could be read from:")) << warning->getDescription();
    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_TRUE (curvesFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST_F (CurveCommandsTest, OpeningANewerAutosaveAsksAndEachAnswerLoadsItsOwnValuesAndStatistics)
{
    struct Case
    {
        const char* answer;
        float band2;
        float masterGain;
        int commitCount;
        bool unsaved;
    };

    const Case cases[] = {
        { "Recover", 6.0f, 0.6f, 5, true },
        { "Discard", 2.0f, 0.5f, 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        writeCurve ("Bass", gainsWith (2, 2.0f), 0.5f, 2);
        writeAutosave ("Bass", gainsWith (2, 6.0f), 0.6f, 5);
        ASSERT_TRUE (autosaveFile ("Bass").setLastModificationTime (juce::Time (2026, 11, 13, 16, 5, 9)));
        const auto permanentBytes = readBytes (curveFile ("Bass"));

        commands().openCurveFile (curveFile ("Bass"));

        // The recovered curve of the first round has unsaved changes; opening asks first.
        if (commands().getCurveDialog() != nullptr)
            press (commands().getCurveDialog(), "Don't Save");

        auto* prompt = commands().getRecoveryPrompt();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (titleAndMessage (prompt), "Recover Unsaved Changes?. Curve:\nBass\n\nLast Autosave:\n13 Dec 2026 4:05:09pm");
        EXPECT_EQ (prompt, frontAlertWindow());

        // Escape is no answer: only the buttons decide whether committed work is dropped.
        static_cast<juce::Component*> (prompt)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        testutils::pumpPendingMessages();
        ASSERT_EQ (commands().getRecoveryPrompt(), prompt);

        press (prompt, c.answer);

        EXPECT_EQ (commands().getRecoveryPrompt(), nullptr);
        EXPECT_EQ (document().getActiveCurveName(), "Bass");
        EXPECT_FLOAT_EQ (band (2), c.band2);
        EXPECT_FLOAT_EQ (master(), c.masterGain);
        EXPECT_EQ (document().getStatistics().commitCount, c.commitCount);
        EXPECT_EQ (document().hasUnsavedChanges(), c.unsaved);
        EXPECT_FLOAT_EQ (document().getSavedGains()[2], 2.0f);
        EXPECT_EQ (readBytes (curveFile ("Bass")), permanentBytes);

        const auto autosave = readValues (autosaveFile ("Bass"));
        EXPECT_FLOAT_EQ (autosave.gains[2], c.band2);
        EXPECT_EQ (readCurveStats (autosaveFile ("Bass")).commitCount, c.commitCount);
    }
}

TEST_F (CurveCommandsTest, OpeningWithoutAPromptDiscardsWhenAskedNotToAndCreatesAMissingAutosave)
{
    setPreference ("prefCheckAutosaveRecovery", false);
    writeCurve ("Bass", gainsWith (2, 2.0f), 0.5f, 2);
    writeAutosave ("Bass", gainsWith (2, 6.0f), 0.6f, 5);
    writeCurve ("Treble", gainsWith (20, -3.0f), 0.4f, 1);

    commands().openCurveFile (curveFile ("Bass"));

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_FLOAT_EQ (band (2), 2.0f);
    EXPECT_EQ (document().getStatistics().commitCount, 2);
    EXPECT_EQ (readBytes (autosaveFile ("Bass")), readBytes (curveFile ("Bass")));

    commands().openCurveFile (curveFile ("Treble"));

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (document().getActiveCurveName(), "Treble");
    EXPECT_FLOAT_EQ (band (20), -3.0f);
    EXPECT_FLOAT_EQ (band (2), 0.0f);
    ASSERT_TRUE (autosaveFile ("Treble").existsAsFile());
    EXPECT_FLOAT_EQ (readValues (autosaveFile ("Treble")).gains[20], -3.0f);
    EXPECT_EQ (readCurveStats (autosaveFile ("Treble")).commitCount, 1);
}

TEST_F (CurveCommandsTest, ACurveFileThatHoldsNoCurveOpensFromItsAutosaveWithoutOfferingDiscard)
{
    for (const auto intruder : { testutils::Intruder::emptyFile, testutils::Intruder::deviceLink, testutils::Intruder::namedPipe })
    {
        SCOPED_TRACE (testutils::intruderName (intruder));
        dismissAlertWindows();
        writeCurve ("Bass", gainsWith (6, 6.0f), 0.5f, 2);
        writeAutosave ("Bass", gainsWith (6, 6.0f), 0.5f, 2);
        const auto autosaveBytes = readBytes (autosaveFile ("Bass"));
        testutils::plantIntruder (intruder, curveFile ("Bass"));

        commands().openCurveFile (curveFile ("Bass"));

        if (commands().getCurveDialog() != nullptr)
            press (commands().getCurveDialog(), "Don't Save");

        // No question whose "Discard" would write the flat curve over the only good copy.
        EXPECT_EQ (commands().getRecoveryPrompt(), nullptr);
        ASSERT_NE (frontAlertWindow(), nullptr);
        EXPECT_TRUE (titleAndMessage (frontAlertWindow()).contains ("opened from its autosave")) << titleAndMessage (frontAlertWindow());
        EXPECT_EQ (document().getActiveCurveName(), "Bass");
        EXPECT_FLOAT_EQ (band (6), 6.0f);
        EXPECT_TRUE (document().hasUnsavedChanges());
        EXPECT_EQ (readBytes (autosaveFile ("Bass")), autosaveBytes);
        EXPECT_TRUE (testutils::intruderIsIntact (intruder, curveFile ("Bass")));
    }
}

TEST_F (CurveCommandsTest, ACurveFileReplacedByAFolderSaysSoAtStartUp)
{
    curveFile ("Bass").createDirectory();
    setPreference ("activeCurveName", "Bass");
    setPreference ("activeCurveFile", "Bass.svcurve");

    reopenEditor();

    // The chooser still follows, over the message that says why the curve did not open.
    ASSERT_NE (commands().getCurveDialog(), nullptr);
    press (commands().getCurveDialog(), "Cancel");
    ASSERT_NE (frontAlertWindow(), nullptr);
    EXPECT_TRUE (titleAndMessage (frontAlertWindow()).contains ("because it is a folder, not a file")) << titleAndMessage (frontAlertWindow());
    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_TRUE (curveFile ("Bass").isDirectory());
}

TEST_F (CurveCommandsTest, SettingsThatCannotBeReadAreReportedOnceAndKept)
{
    const auto settings = root.getChild ("Sonvel/settings.xml");
    testutils::plantIntruder (testutils::Intruder::namedPipe, settings);

    reopenEditor();

    ASSERT_NE (commands().getCurveDialog(), nullptr);
    press (commands().getCurveDialog(), "Cancel");
    ASSERT_NE (frontAlertWindow(), nullptr);
    EXPECT_TRUE (titleAndMessage (frontAlertWindow()).startsWith ("Preferences Not Read. The preferences file could not be read, because it is a named pipe, not a file"))
        << titleAndMessage (frontAlertWindow());
    dismissAlertWindows();

    // Every change in the Settings window saves; none of them writes over the file or says so again.
    auto chosen = editor->readPreferences();
    chosen.prefHighContrast = ! chosen.prefHighContrast;
    editor->applyPreferences (chosen);
    editor->applyPreferences (chosen);
    testutils::pumpPendingMessages();

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (editor->readPreferences().prefHighContrast, chosen.prefHighContrast);
    EXPECT_TRUE (testutils::intruderIsIntact (testutils::Intruder::namedPipe, settings));
}

//==============================================================================
TEST_F (CurveCommandsTest, SaveAsOffersTheNextFreeNameAndLeavesTheFirstAlone)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    commands().openCurveFile (curveFile ("Bass"));
    editor->getBandSlider (5).setValue (-1.5, juce::sendNotificationSync);
    const auto firstBytes = readBytes (curveFile ("Bass"));

    commands().saveCurveAs();
    auto* dialog = commands().getCurveDialog();
    EXPECT_EQ (titleAndMessage (dialog), "Save As.... Save Curve As:");
    EXPECT_EQ (dialog->getTextEditor ("curveName")->getText(), "Bass (2)");
    press (dialog, "Save");

    const auto file = curvesFolder().getChildFile ("Bass _2_.svcurve");
    EXPECT_EQ (document().getActiveCurveName(), "Bass (2)");
    EXPECT_EQ (document().getActiveCurveFile(), file);
    EXPECT_FALSE (document().hasUnsavedChanges());
    EXPECT_EQ (readBytes (curveFile ("Bass")), firstBytes);

    const auto saved = readValues (file);
    EXPECT_EQ (saved.name, "Bass (2)");
    EXPECT_FLOAT_EQ (saved.gains[2], 2.0f);
    EXPECT_FLOAT_EQ (saved.gains[5], -1.5f);
    EXPECT_FLOAT_EQ (readValues (document().getAutosaveFile()).gains[5], -1.5f);
    EXPECT_EQ (stateProperty ("activeCurveFile"), "Bass _2_.svcurve");
}

TEST_F (CurveCommandsTest, SaveAsThatCannotWriteIsReportedAndSavesNothing)
{
    curvesFolder().deleteRecursively();
    curvesFolder().getParentDirectory().createDirectory();
    writeBytes (curvesFolder(), "a file where the folder belongs");
    editor->getBandSlider (5).setValue (-1.5, juce::sendNotificationSync);

    commands().saveCurveAs();
    press (commands().getCurveDialog(), "Save");

    auto* warning = frontAlertWindow();
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Save As...");
    EXPECT_FALSE (document().hasActiveCurve());
}

//==============================================================================
TEST_F (CurveCommandsTest, ClosingWithoutChangesDetachesAtOnce)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    commands().openCurveFile (curveFile ("Bass"));

    commands().closeCurve();

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_EQ (document().getActiveCurveName(), "");
    EXPECT_EQ (document().getActiveCurveFile(), juce::File());
    EXPECT_EQ (document().getStatistics().commitCount, 0);
    EXPECT_FLOAT_EQ (band (2), 2.0f);
    EXPECT_EQ (stateProperty ("activeCurveName"), "") << "the project no longer names the closed curve";
    EXPECT_EQ (stateProperty ("activeCurveFile"), "");
    EXPECT_EQ (lastActiveCurveText(), "Bass.svcurve");
}

TEST_F (CurveCommandsTest, ClosingWithUnsavedChangesAsksFirst)
{
    struct Case
    {
        const char* answer;
        bool stillOpen;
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
        writeCurve ("Bass", gainsWith (2, 2.0f));
        commands().openCurveFile (curveFile ("Bass"));

        if (commands().getCurveDialog() != nullptr)
            press (commands().getCurveDialog(), "Don't Save");

        editor->getBandSlider (2).setValue (7.0, juce::sendNotificationSync);

        commands().closeCurve();
        auto* prompt = commands().getCurveDialog();
        EXPECT_EQ (titleAndMessage (prompt), "Save Changes Before Closing?. Curve:\nBass\n\nSave changes to the permanent curve before closing?");
        press (prompt, c.answer);

        EXPECT_EQ (commands().getCurveDialog(), nullptr);
        EXPECT_EQ (document().hasActiveCurve(), c.stillOpen);
        EXPECT_FLOAT_EQ (readValues (curveFile ("Bass")).gains[2], c.savedBand2);
        EXPECT_FLOAT_EQ (band (2), 7.0f);

        commands().closeCurve();
        dismissAlertWindows();
    }
}

//==============================================================================
TEST_F (CurveCommandsTest, RenamingACurveWhoseFileIsNoFileSaysWhatItIs)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    CurveEntryList list;
    listLibrary (list);
    testutils::plantIntruder (testutils::Intruder::namedPipe, curveFile ("Bass"));

    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Treble", "Rename");

    EXPECT_EQ (titleAndMessage (frontAlertWindow()),
               "Rename Curve. The curve file could not be read, because it is a named pipe, not a file:\n" + curveFile ("Bass").getFullPathName() + "\n\nNothing was renamed.");
    EXPECT_TRUE (testutils::intruderIsIntact (testutils::Intruder::namedPipe, curveFile ("Bass")));
    EXPECT_FALSE (curveFile ("Treble").exists());
}

TEST_F (CurveCommandsTest, RenamingToATakenNameSaysSoAndChangesNothing)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Treble", gainsWith (20, 1.0f));
    CurveEntryList list;
    listLibrary (list);
    const auto before = curvesFolder().findChildFiles (juce::File::findFiles, false).size();

    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    auto* dialog = frontAlertWindow();
    EXPECT_EQ (titleAndMessage (dialog), "Rename Curve. Enter a new name:");
    EXPECT_EQ (dialog->getTextEditor ("name")->getText(), "Bass");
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
    commands().openCurveFile (curveFile ("Treble"));
    commands().openCurveFile (curveFile ("Bass"));
    editor->getBandSlider (2).setValue (4.0, juce::sendNotificationSync);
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
    EXPECT_FLOAT_EQ (readValues (curveFile ("Deep Bass")).gains[2], 2.0f);
    EXPECT_FLOAT_EQ (readValues (autosaveFile ("Deep Bass")).gains[2], 4.0f);

    EXPECT_EQ (list.entries[(size_t) rowOf (list, "Deep Bass.svcurve")].name, "Deep Bass");
    EXPECT_EQ (listChanges, 1);
}

TEST_F (CurveCommandsTest, DuplicateOffersTheNextNumberAndListsTheCopyBelowItsSource)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Bass (2)", {});
    writeCurve ("Bass (3)", {});
    writeAutosave ("Bass", gainsWith (2, 9.0f));
    CurveEntryList list;
    listLibrary (list);

    commands().duplicateCurve (list, rowOf (list, "Bass.svcurve"));
    auto* dialog = frontAlertWindow();
    EXPECT_EQ (titleAndMessage (dialog), "Duplicate Curve. Create an exact copy of this curve:");
    EXPECT_EQ (dialog->getTextEditor ("name")->getText(), "Bass (4)");
    press (dialog, "Create Copy");

    ASSERT_EQ (list.entries.size(), 4u);
    const auto copyRow = (size_t) rowOf (list, "Bass.svcurve") + 1;
    ASSERT_LT (copyRow, list.entries.size());
    const auto& copy = list.entries[copyRow];
    EXPECT_EQ (copy.name, "Bass (4)");
    EXPECT_EQ (listChanges, 1);
    EXPECT_FLOAT_EQ (readValues (copy.file).gains[2], 2.0f);
    EXPECT_FLOAT_EQ (readValues (copy.autosaveFile).gains[2], 2.0f);
    EXPECT_FALSE (document().hasActiveCurve());
}

TEST_F (CurveCommandsTest, DeletingTheOpenCurveClosesItAndDropsItsRecentEntries)
{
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

        if (confirm)
        {
            EXPECT_TRUE (curveFile ("Bass").exists());
            EXPECT_EQ (titleAndMessage (frontAlertWindow()), "Delete Curve. Delete curve 'Bass'?\n\nThis cannot be undone.");
            press (frontAlertWindow(), "Delete");
        }

        EXPECT_FALSE (curveFile ("Bass").exists());
        EXPECT_FALSE (autosaveFile ("Bass").exists());
        EXPECT_TRUE (curveFile ("Treble").exists());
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
        std::function<void (CurveEntryList&)> open;
        const char* field;
        const char* suggested;
    };

    const Case cases[] = {
        { "new curve", [this] (CurveEntryList&) { commands().newCurve(); }, "curveName", "New Curve" },
        { "save as", [this] (CurveEntryList&) { commands().saveCurveAs(); }, "curveName", "Bass (2)" },
        { "rename", [this] (CurveEntryList& l) { commands().renameCurve (l, rowOf (l, "Treble.svcurve")); }, "name", "Treble" },
        { "duplicate", [this] (CurveEntryList& l) { commands().duplicateCurve (l, rowOf (l, "Bass.svcurve")); }, "name", "Bass (2)" },
    };

    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeCurve ("Treble", gainsWith (20, 1.0f));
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

    for (const int row : { -1, 1, 100 })
    {
        commands().renameCurve (list, row);
        commands().duplicateCurve (list, row);
        commands().deleteCurve (list, row);
    }

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_TRUE (curveFile ("Bass").exists());
}

//==============================================================================
TEST_F (CurveCommandsTest, ResetAsksThenFlattensTheControlsAndKeepsTheCurveAndItsFiles)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    commands().openCurveFile (curveFile ("Bass"));
    editor->beginEditGesture();
    editor->getBandSlider (2).setValue (5.0, juce::sendNotificationSync);
    editor->endEditGesture();
    const auto bytes = readBytes (curveFile ("Bass"));

    commands().resetToFactoryDefaults();
    auto* dialog = commands().getResetDialog();
    EXPECT_EQ (titleAndMessage (dialog),
               "Reset Plugin. Reset all controls to factory defaults?\n\n"
               "This sets all 24 bands to 0 dB, clears their calibration marks, and puts the master gain, the noise and "
               "fine-tune mode back to their defaults. Saved curves and settings are not changed; Undo brings the curve back.");
    press (dialog, "Cancel");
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

//==============================================================================
TEST_F (CurveCommandsTest, MainMenuFollowsTheOpenCurveAndItsChanges)
{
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
    commands().openCurveFile (curveFile ("Treble"));
    commands().openCurveFile (curveFile ("Bass"));

    auto clean = withoutCurve;
    clean.set (clean.indexOf ("Close Curve #40004 (disabled)"), "Close Curve #40004");
    clean.set (clean.indexOf ("Export EQ... #40005 (disabled)"), "Export EQ... #40005");
    clean.insert (clean.indexOf ("Settings... #40010") + 1, "Recent Curves >");

    const auto cleanMenu = commands().buildFileMenu();
    EXPECT_EQ (describe (cleanMenu), clean);

    const auto* recent = subMenuNamed (cleanMenu, "Recent Curves");
    ASSERT_NE (recent, nullptr);
    EXPECT_EQ (describe (*recent), juce::StringArray ("Bass #40100", "Treble #40101"));

    editor->beginEditGesture();
    editor->getBandSlider (2).setValue (3.0, juce::sendNotificationSync);
    editor->endEditGesture();

    auto changed = clean;
    changed.set (changed.indexOf ("Save #40002 (disabled)"), "Save #40002");
    changed.set (changed.indexOf ("Undo #30000 (disabled)"), "Undo #30000");
    EXPECT_EQ (describe (commands().buildFileMenu()), changed);
}

TEST_F (CurveCommandsTest, ChoosingFromTheShownMenuRunsTheItem)
{
    editor->showFileMenu();
    testutils::pumpPendingMessages();

    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    ASSERT_EQ (dynamic_cast<juce::AlertWindow*> (menuWindow), nullptr);

    // The first item that can be chosen, below the "File" header, is "New Curve".
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return commands().getCurveDialog() != nullptr; }));
    EXPECT_EQ (commands().getCurveDialog()->getName(), "New Curve");
}

TEST_F (CurveCommandsTest, AboutInTheMainMenuShowsTheAboutCardAndLeavesItShowing)
{
    ASSERT_EQ (editor->getAboutOverlay(), nullptr);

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
    editor->getRecentCurves().touchRecentCurve ("Gone");
    editor->getRecentCurves().touchRecentCurve ("Bass");
    curveFile ("Gone").deleteFile();

    commands().handleMenuResult (CurveCommands::firstRecentCurveItem + 1);

    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (editor->getRecentCurves().recentCurves(), juce::StringArray ("Bass", "Gone"));

    commands().handleMenuResult (CurveCommands::firstRecentCurveItem);
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Bass"));

    for (const int nothing : { 0, 40007, 40150, 44999, 45000, 99999 })
        commands().handleMenuResult (nothing);

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Bass"));
}

TEST_F (CurveCommandsTest, CurvePickerEnablesItsActionsByTheOpenCurve)
{
    struct Case
    {
        const char* what;
        bool open;
        bool edit;
        const char* message;
    };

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
            editor->getBandSlider (2).setValue (3.0, juce::sendNotificationSync);

        click ("curvePicker");
        auto* picker = commands().getCurvePickerDialog();
        ASSERT_NE (picker, nullptr);
        EXPECT_EQ (titleAndMessage (picker), juce::String ("Curve. ") + c.message);

        click ("curvePicker");
        EXPECT_EQ (commands().getCurvePickerDialog(), picker);

        for (const auto* always : { "New Curve...", "Open Curve...", "Cancel" })
            EXPECT_TRUE (dialogButton (*picker, always)->isEnabled()) << always;

        for (const auto* needsCurve : { "Save", "Save As...", "Close Curve" })
            EXPECT_EQ (dialogButton (*picker, needsCurve)->isEnabled(), c.open) << needsCurve;

        press (picker, "Cancel");
        EXPECT_EQ (commands().getCurvePickerDialog(), nullptr);
    }

    click ("curvePicker");
    press (commands().getCurvePickerDialog(), "Save");
    EXPECT_FLOAT_EQ (readValues (curveFile ("Bass")).gains[2], 3.0f);

    click ("curvePicker");
    press (commands().getCurvePickerDialog(), "Close Curve");
    EXPECT_FALSE (document().hasActiveCurve());
}

//==============================================================================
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
    EXPECT_TRUE (editor->keyPressed (KeyPress (KeyPress::spaceKey)));
    EXPECT_TRUE (editor->isCompareFlat());
    EXPECT_TRUE (editor->keyPressed (KeyPress (KeyPress::tabKey)));
    EXPECT_FALSE (editor->isCompareFlat());
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::spaceKey, ModifierKeys::shiftModifier, 0)));
    click ("fineTuneToggle");

    writeCurve ("Bass", {});
    commands().openCurveFile (curveFile ("Bass"));
    editor->getBandSlider (4).setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (editor->keyPressed (KeyPress ('s', ctrl, 0)));
    EXPECT_FLOAT_EQ (readValues (curveFile ("Bass")).gains[4], 1.0f);
    EXPECT_FALSE (document().hasUnsavedChanges());

    EXPECT_TRUE (editor->keyPressed (KeyPress ('s', ctrlShift, 0)));
    EXPECT_EQ (titleAndMessage (commands().getCurveDialog()), "Save As.... Save Curve As:");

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

    for (const float gain : { 2.0f, 5.0f })
    {
        editor->beginEditGesture();
        editor->getBandSlider (4).setValue (gain, juce::sendNotificationSync);
        editor->endEditGesture();
    }

    struct Step
    {
        KeyPress key;
        float band4;
    };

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

//==============================================================================
TEST_F (CurveCommandsTest, StartUpReopensTheProjectsCurveWithoutAskingEvenWithoutLastCurvePreference)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    setPreference ("prefLoadLastCurve", false);
    setPreference ("activeCurveName", "Bass");
    setPreference ("activeCurveFile", "Bass.svcurve");

    reopenEditor();

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Bass"));
    EXPECT_FLOAT_EQ (band (2), 2.0f);
}

TEST_F (CurveCommandsTest, StartUpFallsBackToTheLastCurveOnlyWhenAllowedAndElseOffersTheChooser)
{
    struct Case
    {
        const char* what;
        const char* projectFile;
        bool loadLastCurve;
        bool opensTreble;
    };

    const Case cases[] = {
        { "nothing in the project, preference off", "", false, false },
        { "nothing in the project, preference on", "", true, true },
        { "project names a file outside the library", "../Outside.svcurve", false, false },
        { "project names a file that has gone", "Gone.svcurve", true, true },
    };

    writeCurve ("Treble", gainsWith (20, 1.0f));
    ASSERT_TRUE (writeCurveFile (root.getChild ("Sonvel/Outside.svcurve"), "Outside", {}, 0.5f, {}));
    ASSERT_TRUE (root.getChild ("Sonvel/last_active_curve.txt").replaceWithText ("Treble.svcurve"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPreference ("prefLoadLastCurve", c.loadLastCurve);
        setPreference ("activeCurveName", juce::String (c.projectFile).isEmpty() ? "" : "Project");
        setPreference ("activeCurveFile", c.projectFile);

        reopenEditor();

        if (c.opensTreble)
        {
            EXPECT_EQ (frontAlertWindow(), nullptr);
            EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Treble"));
            continue;
        }

        EXPECT_FALSE (document().hasActiveCurve());
        auto* chooser = commands().getCurveDialog();
        EXPECT_EQ (titleAndMessage (chooser), "Sonvel. Choose a curve to begin:");
        EXPECT_EQ (chooser, frontAlertWindow());
        EXPECT_EQ (chooser->getNumButtons(), 3);
        EXPECT_NE (dialogButton (*chooser, "Open Existing"), nullptr);
        EXPECT_NE (dialogButton (*chooser, "Cancel"), nullptr);

        // "New Curve" frees the slot first, so the New Curve dialog can take it.
        press (chooser, "New Curve");
        EXPECT_EQ (titleAndMessage (commands().getCurveDialog()), "New Curve. Enter Curve Name:");
    }
}

TEST_F (CurveCommandsTest, CommitWithoutACurveOffersANewCurveHoldingTheWorkingValues)
{
    click ("commitButton");

    EXPECT_EQ (titleAndMessage (commands().getCurveDialog()), "New Curve. Enter Curve Name:");
}

TEST_F (CurveCommandsTest, DialogsStillOpenWhenTheWindowClosesDoNothing)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeAutosave ("Bass", gainsWith (2, 6.0f));
    CurveEntryList list;
    listLibrary (list);

    commands().newCurve();
    commands().resetToFactoryDefaults();
    commands().renameCurve (list, 0);
    commands().openCurveFile (curveFile ("Bass"));
    ASSERT_NE (commands().getRecoveryPrompt(), nullptr);
    const auto autosaveBytes = readBytes (autosaveFile ("Bass"));

    closeEditor();
    testutils::pumpPendingMessages();

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (readBytes (autosaveFile ("Bass")), autosaveBytes);
    EXPECT_FALSE (curveFile ("New Curve").exists());
}

//==============================================================================
// Pictures of the curve dialogs and the main menu as they open over the window, for checking
// the look by eye.
TEST_F (CurveCommandsTest, Pictures)
{
    writeCurve ("Studio Headphones", gainsWith (14, 2.5f));
    writeAutosave ("Studio Headphones", gainsWith (14, 3.5f));
    setPreference ("activeCurveName", "");

    // Each picture is in the window's own look, its panel colour right inside the frame, with
    // every button's caption, the dialog's title and message, the typed name and every menu
    // item's text drawn over it. Ink is what stands out from the colour under it.
    const auto inkIn = [] (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour under) {
        int ink = 0;
        area = area.getIntersection (picture.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (std::abs (picture.getPixelAt (x, y).getBrightness() - under.getBrightness()) > 0.25f)
                    ++ink;

        return ink;
    };

    const auto expectDrawn = [&inkIn] (juce::Component& dialog, const juce::Image& picture, const char* what) {
        const auto panel = picture.getPixelAt (3, picture.getHeight() - 4);
        EXPECT_LE (std::abs (panel.getRed() - Palette::panel.getRed()) + std::abs (panel.getBlue() - Palette::panel.getBlue()), 6)
            << what << ": " << panel.toDisplayString (false);

        juce::RectangleList<int> textArea (dialog.getLocalBounds().reduced (2));
        int buttons = 0, menuItems = 0;

        for (auto* child : dialog.getChildren())
        {
            if (! child->isVisible() || child->getHeight() < 10)
                continue;

            const auto bounds = child->getBounds();

            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                ++buttons;
                textArea.subtract (dialog.getLocalBounds().withTop (bounds.getY() - 2));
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

                    if (textArea.containsPoint ({ x, y }) && pixel.getSaturation() < 0.25f && pixel.getBrightness() > panel.getBrightness() + 0.25f)
                        ++rowInk;
                }

                textInk += rowInk;
                lines += (rowInk > 2 && ! inLine) ? 1 : 0;
                inLine = rowInk > 2;
            }

            EXPECT_GT (textInk, 300) << what << ": title and message";
            EXPECT_GE (lines, 2) << what << ": title and message";
        }
        else
        {
            EXPECT_GT (menuItems, 3) << what;
        }
    };

    reopenEditor();
    expectDrawn (*commands().getCurveDialog(), testutils::writeScreenshot (*commands().getCurveDialog(), "sonvel-startup-chooser.png"), "chooser");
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
    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    expectDrawn (*menuWindow, testutils::writeScreenshot (*menuWindow, "sonvel-main-menu.png"), "menu");
    juce::PopupMenu::dismissAllActiveMenus();
    testutils::pumpPendingMessages();
}

//==============================================================================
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
    const char* const targets[] { "Curves/Bass.svcurve", "Curves/Bass.autosave", "recent_curves.txt", "last_active_curve.txt", "settings.xml", "last_export_folder.txt" };
    TemporaryFolder elsewhere;
    double slowestSeconds = 0.0;

    for (const auto* target : targets)
    {
        for (const auto intruder : testutils::allIntruders)
        {
            for (const bool fromProject : { true, false })
            {
                for (const bool firstAnswer : { true, false })
                {
                    const auto what = juce::String (target) + " as " + testutils::intruderName (intruder) + (fromProject ? ", named by the project" : ", the last curve")
                                      + (firstAnswer ? ", first answers" : ", last answers");
                    SCOPED_TRACE (what);

                    closeEditor();
                    dismissAlertWindows();
                    const auto sonvel = root.getChild ("Sonvel");
                    sonvel.deleteRecursively();

                    writeCurve ("Bass", gainsWith (6, 6.0f), 0.5f, 2);
                    ASSERT_TRUE (curveFile ("Bass").copyFileTo (autosaveFile ("Bass")));
                    writeBytes (sonvel.getChildFile ("recent_curves.txt"), "Bass.svcurve\r\n");
                    writeBytes (sonvel.getChildFile ("last_active_curve.txt"), "Bass.svcurve");
                    writeBytes (sonvel.getChildFile ("settings.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SonvelSettings prefLoadLastCurve=\"1\"/>\n");
                    writeBytes (sonvel.getChildFile ("last_export_folder.txt"), elsewhere.folder.getFullPathName().toStdString());
                    const auto fileBytes = readBytes (curveFile ("Bass"));

                    harness->getValueTreeState().state.removeAllProperties (nullptr);
                    setPreference ("prefLoadLastCurve", ! fromProject);

                    if (fromProject)
                    {
                        setPreference ("activeCurveName", "Bass");
                        setPreference ("activeCurveFile", "Bass.svcurve");
                    }

                    testutils::plantIntruder (intruder, sonvel.getChildFile (target));
                    const auto started = juce::Time::getMillisecondCounterHiRes();

                    {
                        const testutils::Watchdog watchdog (what, std::chrono::seconds (20));
                        reopenEditor();

                        for (int question = 0; question < 12 && frontAlertWindow() != nullptr; ++question)
                        {
                            auto* alert = frontAlertWindow();
                            const auto buttons = buttonTexts (*alert);
                            ASSERT_FALSE (buttons.isEmpty()) << titleAndMessage (alert);
                            press (alert, firstAnswer ? buttons[0] : buttons[buttons.size() - 1]);
                        }

                        dismissAlertWindows();
                        commands().buildFileMenu();
                        editor->promptOpenCurve();
                        testutils::pumpPendingMessages();

                        if (document().hasActiveCurve())
                        {
                            editor->showEQExportDialogForCurrentCurve();
                            auto& content = editor->getWindowSlots().getExportWindow()->getContent();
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
        secondHarness = std::make_unique<testutils::ProcessorHarness>();
        auto state = (*secondHarness)->getValueTreeState().state;
        state.setProperty ("prefShowStartupAnim", false, nullptr);

        for (const auto* key : { "activeCurveName", "activeCurveFile" })
            state.setProperty (key, harness->getValueTreeState().state.getProperty (key), nullptr);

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

        secondHarness->processor->editorBeingDeleted (second.get());
        second.reset();
        secondHarness.reset();
        testutils::pumpPendingMessages();
    }

    void setSecondPreference (const char* key, const juce::var& value)
    {
        (*secondHarness)->getValueTreeState().state.setProperty (key, value, nullptr);
    }

    /** The first window has Bass open with a commit the permanent file does not hold. */
    void editBassInFirstWindow()
    {
        writeCurve ("Bass", gainsWith (2, 2.0f));
        commands().openCurveFile (curveFile ("Bass"));
        editor->getBandSlider (2).setValue (4.0, juce::sendNotificationSync);
        document().commitCurve();
        ASSERT_FLOAT_EQ (readValues (autosaveFile ("Bass")).gains[2], 4.0f);
    }

    /** Every alert window waiting for an answer, front first, as "title. message". */
    static juce::StringArray shownAlerts()
    {
        juce::StringArray texts;

        auto& modal = *juce::ModalComponentManager::getInstance();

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
    auto alerts = shownAlerts();
    EXPECT_FALSE (alerts.joinIntoString ("|").contains ("Recover Unsaved Changes?")) << alerts.joinIntoString ("\n");
    EXPECT_TRUE (alerts.contains (openElsewhereText ("Open Curve", "It was not opened here."))) << alerts.joinIntoString ("\n");
    EXPECT_EQ (second->getCurveCommands().getRecoveryPrompt(), nullptr);
    EXPECT_FALSE (second->getDocument().hasActiveCurve());
    dismissAlertWindows();

    // Nor when the second window would discard a newer autosave without asking.
    setSecondPreference ("prefCheckAutosaveRecovery", false);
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
    second->getCurveCommands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Treble", "Rename");
    EXPECT_EQ (titleAndMessage (frontAlertWindow()), openElsewhereText ("Rename Curve", "Nothing was renamed."));
    dismissAlertWindows();

    EXPECT_EQ (readBytes (autosaveFile ("Bass")), autosaveBytes);
    EXPECT_EQ (readBytes (curveFile ("Bass")), fileBytes);
    EXPECT_FALSE (curveFile ("Treble").exists());

    // The first window goes on as before: its next commit lands in the same autosave.
    editor->getBandSlider (2).setValue (5.0, juce::sendNotificationSync);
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
    EXPECT_FLOAT_EQ ((float) second->getBandSlider (2).getValue(), 5.0f);
}

TEST_F (CurveInTwoWindows, ACurveOpenInOneWindowIsNoObstacleToThatWindowItself)
{
    // The window's own lock never stands in its own way: reopening, renaming and deleting the
    // curve it has open work as they always did.
    editBassInFirstWindow();
    setPreference ("prefConfirmDelete", false);
    commands().openCurveFile (curveFile ("Bass"));
    press (commands().getCurveDialog(), "Don't Save");
    press (commands().getRecoveryPrompt(), "Recover");
    EXPECT_TRUE (document().hasActiveCurve());

    CurveEntryList list;
    listLibrary (list);
    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Treble", "Rename");
    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (document().getActiveCurveFile(), curveFile ("Treble"));

    // The renamed curve's lock went with it: a second window finds Treble taken, and Bass free.
    openSecondWindow();
    dismissAlertWindows();
    EXPECT_TRUE (second->getCurveCommands().isCurveOpenElsewhere (curveFile ("Treble")));
    EXPECT_FALSE (second->getCurveCommands().isCurveOpenElsewhere (curveFile ("Bass")));

    commands().deleteCurve (list, rowOf (list, "Treble.svcurve"));
    if (commands().getCurveDialog() != nullptr)
        press (commands().getCurveDialog(), "Don't Save");
    EXPECT_FALSE (curveFile ("Treble").exists());
    EXPECT_FALSE (document().hasActiveCurve());
    EXPECT_FALSE (second->getCurveCommands().isCurveOpenElsewhere (curveFile ("Treble")));
}

TEST_F (CurveCommandsTest, AfterARenameTheRecoveryPromptGivesTheTimeOfTheLastCommitNotOfTheRename)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    writeAutosave ("Bass", gainsWith (2, 6.0f), 0.6f, 5);
    ASSERT_TRUE (autosaveFile ("Bass").setLastModificationTime (juce::Time (2026, 11, 13, 16, 5, 9)));

    CurveEntryList list;
    listLibrary (list);
    commands().renameCurve (list, rowOf (list, "Bass.svcurve"));
    typeAndPress (frontAlertWindow(), "name", "Deep Bass", "Rename");
    ASSERT_EQ (frontAlertWindow(), nullptr);

    commands().openCurveFile (curveFile ("Deep Bass"));
    EXPECT_EQ (titleAndMessage (commands().getRecoveryPrompt()), "Recover Unsaved Changes?. Curve:\nDeep Bass\n\nLast Autosave:\n13 Dec 2026 4:05:09pm");
    press (commands().getRecoveryPrompt(), "Recover");
    EXPECT_FLOAT_EQ (band (2), 6.0f);
}
