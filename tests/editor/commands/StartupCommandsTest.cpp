/*
 * Stores what the project and the settings remember, rebuilds the editor with reopenEditor, and
 * checks which curve is open or which window is in front. Everything must be in place before
 * reopenEditor, because that call makes the start-up choice. The project's own curve comes first,
 * then the one in last_active_curve.txt if the preference allows it, then the chooser. A start-up
 * message lies beneath the chooser, so the tests cancel the chooser before they read it.
 */
#include "editor/commands/CurveCommandsFixture.h"

// What the window does at start-up: reopening the project's or the last curve, or offering
// the chooser (editor/commands/StartupCommands.cpp).

TEST_F (CurveCommandsTest, ACurveFileReplacedByAFolderSaysSoAtStartUp)
{
    // The folder takes the curve file's exact name, so the path exists and start-up has to report
    // its kind instead of treating the curve as gone.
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
    // Opening a pipe for reading can wait endlessly for a writer, so it is part of the check that
    // reopenEditor returns at all.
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
    // Flipping the value makes it differ from what was loaded, so reading it back below shows that
    // the change holds in memory although the file is not written.
    chosen.prefHighContrast = ! chosen.prefHighContrast;
    editor->applyPreferences (chosen);
    editor->applyPreferences (chosen);
    // An alert may be opened from a posted message, so the queue is emptied before the check that
    // none appeared.
    testutils::pumpPendingMessages();

    EXPECT_EQ (frontAlertWindow(), nullptr);
    EXPECT_EQ (editor->readPreferences().prefHighContrast, chosen.prefHighContrast);
    EXPECT_TRUE (testutils::intruderIsIntact (testutils::Intruder::namedPipe, settings));
}

TEST_F (CurveCommandsTest, StartUpReopensTheProjectsCurveWithoutAskingEvenWithoutLastCurvePreference)
{
    writeCurve ("Bass", gainsWith (2, 2.0f));
    // The preference governs only the fall-back to the last curve, so switching it off must not
    // stop the project's own curve from opening.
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
    // The outside file really exists, so the project's entry is refused for where it lies and not
    // because it is missing.
    ASSERT_TRUE (writeCurveFile (root.getChild ("Sonvel/Outside.svcurve"), "Outside", {}, 0.5f, {}));
    // Treble is on record before the loop, so the preference alone decides whether a case can fall
    // back to it.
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
        // The chooser is also the front window, so no error message accompanies these cases.
        EXPECT_EQ (chooser, frontAlertWindow());
        EXPECT_EQ (chooser->getNumButtons(), 3);
        EXPECT_NE (dialogButton (*chooser, "Open Existing"), nullptr);
        EXPECT_NE (dialogButton (*chooser, "Cancel"), nullptr);

        // "New Curve" frees the slot first, so the New Curve dialog can take it.
        press (chooser, "New Curve");
        EXPECT_EQ (titleAndMessage (commands().getCurveDialog()), "New Curve. Enter Curve Name:");
    }
}
