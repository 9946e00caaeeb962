/*
 * Takes an equaliser text file through the import command and follows it to the end: the report in
 * the name dialog, then the curve made by Create, its saved and autosaved files and the recent
 * list. The curve is checked after the button is pressed, since the dialog supplies its name. A
 * second test gives the command text without filters and expects a warning in place of the dialog.
 */
#include "editor/commands/CurveCommandsFixture.h"

// Importing an equaliser file as a new curve (editor/commands/CurveImportCommands.cpp).

TEST_F (CurveCommandsTest, ImportingAnEqMakesANewCurveOfItsValuesThroughTheNameDialog)
{
    // Another curve is open beforehand so that the end of the test can show its file was not
    // written over.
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
    // Title and message come back as one text joined by a full stop, which is why the first line
    // begins with "Import EQ." and the name prompt is the last of eight lines.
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
    // The proposed name is the file name without its extension and the "ParametricEQ" ending.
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
    // A refused import must leave no curve file behind either.
    EXPECT_TRUE (curvesFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
}
