/*
 * Opens the export window modally and works it through its widgets, then compares the shown text,
 * the clipboard and the saved files. Expected texts are built by the export functions from the
 * same curve and preferences, so the tests check what the window passes on, not the export
 * arithmetic. Saved files have CR LF line ends while the window and the clipboard keep bare line
 * feeds, which is why file checks go through withCrLf. Clicks and alerts work through posted
 * messages, so the helpers pump the queue before a test looks at the result. A test that opens
 * several windows resets the old one first.
 */
#include "editor/dialogs/EQExportDialogWindow.h"
#include "editor/look/DisplayTexts.h"
#include "export/ExportFiles.h"
#include "export/ExportFormats.h"
#include "export/ExportTextFormats.h"
#include "export/pipewire/PipeWireParamEqExport.h"

#include "support/JucePrinting.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

// The export window driven through its own widgets under Xvfb: the selector, Save with its
// questions, Copy, Close, and the viewer. Alert windows are answered with their buttons.

namespace
{
// The gains are uneven across the 24 bands, so a window that passed on a flat or shifted curve
// would show a text other than the expected one.
const BandGains studioCurve { -1.5f, -1.0f, -0.5f, 0.0f, 0.8f, 1.5f, 1.2f, 0.5f, 0.0f, -0.5f, -1.0f, -0.6f, 0.0f, 0.5f, 1.5f, 2.5f, 3.0f, 2.0f, 0.5f, -1.0f, -2.5f, -3.0f, -2.0f, 8.0f };

// Turns "a\nb\n" into "a\r\nb\r\n" for comparison with the raw bytes of a file. The text must have
// bare line feeds, because an existing "\r\n" would become "\r\r\n".
std::string withCrLf (const juce::String& text)
{
    return text.replace ("\n", "\r\n").toStdString();
}

// Gives null when nothing is modal and also when the front modal window is the export window
// itself, so null means that no question or message is waiting.
juce::AlertWindow* frontAlertWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** The alert's message, which the framework keeps only in its accessible description. */
juce::String alertMessage (const juce::AlertWindow& alert)
{
    // The description reads title, ". ", message, so cutting after the first "title. " leaves the
    // message. If the title is not found there, the result is empty.
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

/** Presses `buttonText` on the alert in front, which must be titled `title`. */
void answerAlert (const juce::String& title, const juce::String& buttonText)
{
    auto* alert = frontAlertWindow();
    // A failed ASSERT leaves only this helper, and the calling test goes on. A wrong title is only
    // an EXPECT, so the button is still pressed and the alert does not block what follows.
    ASSERT_NE (alert, nullptr) << "no alert; expected " << title;
    EXPECT_EQ (alert->getName(), title);
    alert->triggerButtonClick (buttonText);
    // The click is posted, not carried out at once, and its answer may open the next alert.
    // Pumping here lets a caller answer two alerts in a row.
    testutils::pumpPendingMessages();
}

void dismissAlertWindows()
{
    // Closing one alert can bring up another, so the loop runs until the front window is no alert.
    // An export window underneath ends it too and stays open.
    while (auto* alert = frontAlertWindow())
    {
        alert->exitModalState (0);
        testutils::pumpPendingMessages();
    }
}
} // namespace

class EQExportWindow : public ::testing::Test
{
protected:
    // Alerts go first because they lie over the window. The final pump delivers results of the
    // ended modal state while the fixture still exists, since the modal callback writes into
    // modalResults.
    void TearDown() override
    {
        dismissAlertWindows();
        window.reset();
        testutils::pumpPendingMessages();
    }

    /** Opens the window modal over nothing, as the editor opens it over itself. */
    void open (EQExportDialogComponent* content)
    {
        window = std::make_unique<EQExportDialogWindow> (content, nullptr);
        // The last argument keeps JUCE from deleting the window when it is dismissed. The
        // unique_ptr owns it, and tests still question the window after it has closed.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int result) { modalResults.add (result); }), false);
        testutils::pumpPendingMessages();
    }

    // The settings are handed over as functions that read the fixture's fields, so a test can
    // change preferences or bandNoiseWidth while the window is open. They capture the fixture, so
    // the window must not outlive it; TearDown sees to that.
    void openExport (const juce::String& curveName, const BandGains& gains = studioCurve)
    {
        EQExportDialogComponent::TextSettings settings;
        settings.exportPreferences = [this] { return preferences; };
        settings.bandNoiseWidth = [this] { return bandNoiseWidth; };
        open (new EQExportDialogComponent (root, settings, curveName, EarGains::linked (gains)));
    }

    // Needs an open window, because after window.reset() there is nothing to refer to.
    EQExportDialogComponent& content() { return window->getContent(); }

    // Looks among the direct children of the content by component ID. A missing widget and one of
    // another type both give a null cast and end in the exception, which googletest reports as a
    // failure; ASSERT cannot be used in a function that returns a value. Hidden widgets are found
    // as well.
    template <typename Type>
    Type& widget (const juce::String& id)
    {
        auto* found = dynamic_cast<Type*> (content().findChildWithID (id));

        if (found == nullptr)
            throw std::runtime_error ("no widget " + id.toStdString());

        return *found;
    }

    void click (const juce::String& id)
    {
        widget<juce::Button> (id).triggerClick();
        testutils::pumpPendingMessages();
    }

    // Takes the combo box's item ID, which starts at 1 and is the export type's value plus one,
    // not the item's index. The notification is synchronous, so the window has reacted to the
    // choice before the queue is pumped.
    void selectType (int itemId)
    {
        widget<juce::ComboBox> ("typeSelector").setSelectedId (itemId, juce::sendNotificationSync);
        testutils::pumpPendingMessages();
    }

    juce::String shownText() { return widget<juce::TextEditor> ("textView").getText(); }

    // The order of declaration counts: the data root and the exports folder are derived from the
    // temporary folder, so it has to be built before them and destroyed after them.
    TemporaryFolder temporary;
    DataRoot root { temporary.getChild ("Sonvel") };
    juce::File exportsFolder = temporary.getChild ("Sonvel/Exports");
    ExportPreferences preferences;
    BandNoiseWidth bandNoiseWidth = BandNoiseWidth::calibration;
    std::unique_ptr<EQExportDialogWindow> window;
    // Gets one entry each time a modal state ends, so empty means still open, and a second entry
    // would show a window that reported its end twice.
    juce::Array<int> modalResults;
};

TEST_F (EQExportWindow, TypeSelectorRegeneratesTheTextWithThePreferencesOfThatMoment)
{
    openExport ("Studio");

    EXPECT_EQ (window->getName(), "EQ Export");
    EXPECT_EQ (widget<juce::ComboBox> ("typeSelector").getName(), "exportType");
    EXPECT_EQ (widget<juce::ComboBox> ("typeSelector").getSelectedId(), 1);
    EXPECT_EQ (shownText(), buildExportDocument ("Studio", studioCurve, exportType24Band, preferences, BandNoiseWidth::calibration));

    // The preferences and the band-noise width are read when a text is built, not when the
    // window opened.
    preferences.smoothing = ExportSmoothing::high;
    preferences.midrangeCompensation = false;
    bandNoiseWidth = BandNoiseWidth::thirdOctave;

    // Item 1 comes last because it is already selected when the window opens. Choosing it first
    // would change nothing, the combo box would send no notification, and the text would still be
    // the one built with the old preferences.
    const struct
    {
        int itemId;
        ExportType type;
        const char* firstLine;
    } cases[] = {
        { 2, exportType10Band, "EQ EXPORT (10 Band)" },
        { 3, exportType5Band, "EQ EXPORT (5 Band)" },
        { 4, exportTypeParametric, "EQ EXPORT (Parametric)" },
        { 1, exportType24Band, "EQ EXPORT (24-Band)" },
    };

    for (const auto& c : cases)
    {
        selectType (c.itemId);
        EXPECT_EQ (content().getSelectedType(), c.type);
        EXPECT_EQ (shownText(), buildExportDocument ("Studio", studioCurve, c.type, preferences, BandNoiseWidth::thirdOctave)) << c.firstLine;
        // The opening lines are also compared with fixed text, because the check above would pass
        // if the window and the expected text shared the same mistake.
        EXPECT_TRUE (shownText().startsWith (juce::String (c.firstLine) + "\nExport Smoothing: High\nMidrange Compensation: Off\n")) << c.firstLine;
    }
}

TEST_F (EQExportWindow, SaveWritesTheFileConfirmsAndCopies)
{
    openExport ("My Cans");
    selectType (4);
    // Known other content on the clipboard makes sure that the later match comes from Save and not
    // from something copied earlier.
    juce::SystemClipboard::copyTextToClipboard ("something else");

    click ("saveButton");

    const auto expected = buildExportDocument ("My Cans", studioCurve, exportTypeParametric, preferences, BandNoiseWidth::calibration);
    const auto file = exportsFolder.getChildFile ("My Cans - Parametric.txt");
    EXPECT_EQ (readBytes (file), withCrLf (expected));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), expected);
    EXPECT_FALSE (juce::SystemClipboard::getTextFromClipboard().containsChar ('\r'));

    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "EQ Export Saved");
    // The message has to be read before the alert is answered, since the alert is gone afterwards.
    EXPECT_EQ (alertMessage (*alert), "Saved export file:\n" + fileTextForMessage (file) + "\n\n(Also copied to clipboard.)");
    answerAlert ("EQ Export Saved", "OK");

    // The export window is still open and modal once the confirmation is gone.
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_TRUE (modalResults.isEmpty());
}

TEST_F (EQExportWindow, SaveWritesEveryFileOfAnExportThatNamesItsFilesByPath)
{
    // PipeWire's param_eq reads its filters from a file the configuration names by its full
    // path: Save writes both, and the path named is where the filters were written.
    openExport ("My Cans");
    selectType ((int) exportTypePipeWireParamEq + 1);
    click ("saveButton");

    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    const auto conf = exportsFolder.getChildFile ("My Cans - PipeWire param_eq.conf");
    const auto filters = exportsFolder.getChildFile ("My Cans - PipeWire param_eq - filters.txt");
    EXPECT_EQ (alertMessage (*alert), "Saved export files:\n" + fileTextForMessage (conf) + "\n" + fileTextForMessage (filters) + "\n\n(Also copied to clipboard.)");
    answerAlert ("EQ Export Saved", "OK");

    // The files are built for the same conf path that Save uses, because the first text names the
    // second file by its full path. Entry 0 is the configuration and entry 1 the filters.
    const auto files = buildExportFiles (conf, "My Cans", EarGains::linked (studioCurve), exportTypePipeWireParamEq, preferences, BandNoiseWidth::calibration);
    ASSERT_EQ (files.size(), 2u);
    EXPECT_EQ (readBytes (conf), withCrLf (files[0].text));
    EXPECT_EQ (readBytes (filters), withCrLf (files[1].text));
    EXPECT_TRUE (files[0].text.contains ("filename = \"" + filters.getFullPathName() + "\""));
    EXPECT_EQ (shownText(), juce::SystemClipboard::getTextFromClipboard());
    EXPECT_TRUE (shownText().contains (filters.getFullPathName())) << "the window shows the paths Save writes";

    // Saving again asks once, naming the files there already.
    click ("saveButton");
    alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Overwrite EQ Export?");
    EXPECT_TRUE (alertMessage (*alert).contains (filters.getFileName()));
    answerAlert ("Overwrite EQ Export?", "Cancel");
}

TEST_F (EQExportWindow, ConfigurationTypesShowTheirTextAndSaveUnderTheirFileLabel)
{
    openExport ("My Cans");

    auto& selector = widget<juce::ComboBox> ("typeSelector");
    ASSERT_EQ (selector.getNumItems(), (int) exportFormats().size());
    // getItemText counts from 0 while item IDs count from 1, so index 4 here is the entry that
    // selectType (5) chooses below.
    EXPECT_EQ (selector.getItemText (4), "Equalizer APO / EasyEffects");
    EXPECT_EQ (selector.getItemText (5), "GraphicEQ (Equalizer APO, Wavelet)");

    // The label "Equalizer APO / EasyEffects" has a slash, which would split the path into
    // folders, so the file name is expected to have a comma in its place.
    const struct
    {
        int itemId;
        ExportType type;
        const char* fileName;
    } cases[] = {
        { 5, exportTypeEqualizerApo, "My Cans - Equalizer APO, EasyEffects.txt" },
        { 6, exportTypeGraphicEq, "My Cans - GraphicEQ (Equalizer APO, Wavelet).txt" },
    };

    for (const auto& c : cases)
    {
        selectType (c.itemId);
        EXPECT_EQ (content().getSelectedType(), c.type);

        const auto expected = buildExportDocument ("My Cans", studioCurve, c.type, preferences, BandNoiseWidth::calibration);
        EXPECT_EQ (shownText(), expected);

        click ("saveButton");
        answerAlert ("EQ Export Saved", "OK");
        EXPECT_EQ (readBytes (exportsFolder.getChildFile (c.fileName)), withCrLf (expected)) << c.fileName;
    }
}

TEST_F (EQExportWindow, RateSelectorBesideTheConfigurationTypesPicksTheRateTheirTextIsFor)
{
    openExport ("My Cans");
    auto& rate = widget<juce::ComboBox> ("rateSelector");

    ASSERT_EQ (rate.getNumItems(), 3);
    EXPECT_EQ (rate.getItemText (0), "For an equaliser at 44.1 kHz");
    EXPECT_EQ (rate.getItemText (1), "For an equaliser at 48 kHz");
    EXPECT_EQ (rate.getItemText (2), "For an equaliser at 96 kHz");
    EXPECT_FALSE (rate.isVisible()) << "the hand-copy texts have no rate";

    const struct
    {
        int itemId;
        ExportType type;
    } types[] = { { 5, exportTypeEqualizerApo }, { 6, exportTypeGraphicEq } };

    for (const auto& t : types)
    {
        selectType (t.itemId);
        EXPECT_TRUE (rate.isVisible());

        // The order 44100, 96000, 48000 makes each choice differ from the one before, also when
        // the second type starts again at 44100 after 48000. A repeated choice would send no
        // notification and prove nothing.
        for (const auto& [rateItemId, sampleRate] : { std::pair { 1, 44100 }, std::pair { 3, 96000 }, std::pair { 2, 48000 } })
        {
            rate.setSelectedId (rateItemId, juce::sendNotificationSync);
            testutils::pumpPendingMessages();
            EXPECT_EQ (content().getSelectedRate(), sampleRate);
            EXPECT_EQ (shownText(), buildExportDocument ("My Cans", studioCurve, t.type, preferences, BandNoiseWidth::calibration, sampleRate)) << sampleRate;
        }
    }

    // The rate reaches the saved file, and the configuration's comment line names it.
    selectType (5);
    rate.setSelectedId (1, juce::sendNotificationSync);
    testutils::pumpPendingMessages();
    EXPECT_TRUE (shownText().startsWith ("# My Cans: Sonvel correction, 24 peaking filters designed at 44100 Hz\n"));
    // Leaving out the rate builds the text for the default one, so a difference here shows that
    // the chosen rate changes the text.
    EXPECT_NE (shownText(), buildExportDocument ("My Cans", studioCurve, exportTypeEqualizerApo, preferences, BandNoiseWidth::calibration));
    click ("saveButton");
    answerAlert ("EQ Export Saved", "OK");
    EXPECT_EQ (readBytes (exportsFolder.getChildFile ("My Cans - Equalizer APO, EasyEffects.txt")),
               withCrLf (buildExportDocument ("My Cans", studioCurve, exportTypeEqualizerApo, preferences, BandNoiseWidth::calibration, 44100)));

    // The bounds depend on the content's size, so it is fixed first. The selector shares the row
    // of the buttons at the bottom: 690 - 12 margin - 32 height gives y = 646.
    content().setSize (836, 690);
    EXPECT_EQ (rate.getBounds(), juce::Rectangle<int> (12, 646, 200, 32));

    selectType (1);
    EXPECT_FALSE (rate.isVisible());
}

TEST_F (EQExportWindow, SavingAgainAsksAndCancelLeavesTheOldFile)
{
    openExport ("My Cans");
    selectType (4);
    const auto file = exportsFolder.getChildFile ("My Cans - Parametric.txt");
    // writeExportFile is given a bare line feed and writes CR LF, which is why the untouched file
    // is expected to read "old export\r\n".
    ASSERT_TRUE (writeExportFile (file, "old export\n"));
    juce::SystemClipboard::copyTextToClipboard ("untouched");

    click ("saveButton");
    answerAlert ("Overwrite EQ Export?", "Cancel");

    EXPECT_EQ (readBytes (file), "old export\r\n");
    EXPECT_EQ (frontAlertWindow(), nullptr) << "Cancel must not confirm anything";
    // Copying is part of saving, so a save that was called off must leave the clipboard alone too.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "untouched");

    click ("saveButton");
    answerAlert ("Overwrite EQ Export?", "Overwrite");
    answerAlert ("EQ Export Saved", "OK");

    const auto expected = buildExportDocument ("My Cans", studioCurve, exportTypeParametric, preferences, BandNoiseWidth::calibration);
    EXPECT_EQ (readBytes (file), withCrLf (expected));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), expected);
}

TEST_F (EQExportWindow, TheOverwriteQuestionNamesTheFile)
{
    // An empty curve name is replaced by "Curve", both in the file name and in the CURVE line
    // inside the text.
    openExport ("");
    selectType (2);
    ASSERT_TRUE (writeExportFile (exportsFolder.getChildFile ("Curve - 10 Band.txt"), "old\n"));

    click ("saveButton");

    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Overwrite EQ Export?");
    EXPECT_EQ (alert->getNumButtons(), 2);

    EXPECT_EQ (alertMessage (*alert), "An EQ export already exists:\nCurve - 10 Band.txt\n\nOverwrite it?");
    answerAlert ("Overwrite EQ Export?", "Overwrite");
    answerAlert ("EQ Export Saved", "OK");

    const auto text = readBytes (exportsFolder.getChildFile ("Curve - 10 Band.txt"));
    EXPECT_NE (text.find ("CURVE: Curve\r\n"), std::string::npos);
}

TEST_F (EQExportWindow, AFailedWriteIsReportedAndTheTextStillReachesTheClipboard)
{
    openExport ("Studio");

    // A folder where the export file should be: the write cannot succeed.
    ASSERT_TRUE (exportsFolder.getChildFile ("Studio - 24-Band.txt").createDirectory());
    juce::SystemClipboard::copyTextToClipboard ("before");

    click ("saveButton");
    // The folder counts as something already there, so the overwrite question comes first. Only
    // the write after it fails.
    answerAlert ("Overwrite EQ Export?", "Overwrite");

    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "EQ Export Not Saved");
    EXPECT_TRUE (alertMessage (*alert).contains (fileTextForMessage (exportsFolder.getChildFile ("Studio - 24-Band.txt"))));
    answerAlert ("EQ Export Not Saved", "OK");

    // Overwrite must not clear the obstacle away: the folder is still there after the failure.
    EXPECT_TRUE (exportsFolder.getChildFile ("Studio - 24-Band.txt").isDirectory());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), buildExportDocument ("Studio", studioCurve, exportType24Band, preferences, BandNoiseWidth::calibration));
}

TEST_F (EQExportWindow, CopyPutsTheShownTextWithBareLineFeedsOnTheClipboard)
{
    openExport ("Studio");
    selectType (3);
    juce::SystemClipboard::copyTextToClipboard ("before");

    click ("copyButton");

    const auto clipboard = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (clipboard, buildExportDocument ("Studio", studioCurve, exportType5Band, preferences, BandNoiseWidth::calibration));
    EXPECT_FALSE (clipboard.containsChar ('\r'));
    EXPECT_EQ (frontAlertWindow(), nullptr) << "Copy saves nothing and confirms nothing";
    EXPECT_FALSE (exportsFolder.getChildFile ("Studio - 5 Band.txt").exists());
}

TEST_F (EQExportWindow, ViewerShowsTheSavedFileWithoutSelectorOrSave)
{
    // The file is named after X but its text is about Studio, so a viewer that rebuilt the text
    // from the file name would be caught.
    const auto file = exportsFolder.getChildFile ("X - 5 Band.txt");
    const auto document = buildExportDocument ("Studio", studioCurve, exportType5Band, preferences, BandNoiseWidth::calibration);
    ASSERT_TRUE (writeExportFile (file, document));

    open (new EQExportDialogComponent (file));

    EXPECT_EQ (window->getName(), "EQ Export Viewer");
    EXPECT_TRUE (content().isViewer());
    // The file on disk has CR LF line ends, yet the shown text must equal the document with bare
    // line feeds.
    EXPECT_EQ (shownText(), document);
    EXPECT_FALSE (widget<juce::ComboBox> ("typeSelector").isVisible());
    EXPECT_FALSE (widget<juce::Button> ("saveButton").isVisible());
    EXPECT_TRUE (widget<juce::Button> ("copyButton").isVisible());
    EXPECT_TRUE (widget<juce::Button> ("closeButton").isVisible());

    juce::SystemClipboard::copyTextToClipboard ("before");
    click ("copyButton");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), document);
}

TEST_F (EQExportWindow, ViewerOfAMissingFileShowsNothing)
{
    // The file is never written. The viewer still opens, with an empty text instead of a failure.
    open (new EQExportDialogComponent (exportsFolder.getChildFile ("gone - 24-Band.txt")));

    EXPECT_EQ (shownText(), "");
    EXPECT_FALSE (widget<juce::Button> ("saveButton").isVisible());
}

TEST_F (EQExportWindow, CloseTheCloseButtonAndEscapeEndTheModalStateWithZero)
{
    openExport ("Studio");
    click ("closeButton");
    EXPECT_FALSE (window->isCurrentlyModal());
    EXPECT_EQ (modalResults, juce::Array<int> { 0 });

    // Clearing the results and destroying the old window before the next one opens leaves each way
    // of closing with exactly one result of its own.
    modalResults.clear();
    window.reset();
    openExport ("Studio");
    window->closeButtonPressed();
    testutils::pumpPendingMessages();
    EXPECT_EQ (modalResults, juce::Array<int> { 0 });

    // Escape must end the modal state, not just hide the window: a hidden modal window would
    // leave the plug-in window deaf to every click.
    modalResults.clear();
    window.reset();
    openExport ("Studio");
    ASSERT_NE (window->getPeer(), nullptr);
    // The key goes in through the native window's peer, as a real key press would, so the window's
    // own key handling is tested and not just a method call.
    EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    testutils::pumpPendingMessages();
    EXPECT_FALSE (window->isCurrentlyModal());
    EXPECT_EQ (modalResults, juce::Array<int> { 0 });
}

TEST_F (EQExportWindow, LayoutStacksTitleSelectorTextAndButtonsAndShrinksWithoutNegativeSizes)
{
    openExport ("Studio");
    auto& c = content();
    c.setSize (836, 690);

    // Each row starts 8 below the one before: 12 + 22 + 8 = 42 for the selector and 42 + 26 + 8 =
    // 76 for the text. The text ends 8 above the buttons, which makes it 690 - 12 - 32 - 8 - 76 =
    // 562 high. The buttons are placed from the right edge: 836 - 12 - 90 = 734, then 98 further
    // left for each one.
    EXPECT_EQ (widget<juce::Label> ("titleLabel").getBounds(), juce::Rectangle<int> (12, 12, 812, 22));
    EXPECT_EQ (widget<juce::ComboBox> ("typeSelector").getBounds(), juce::Rectangle<int> (12, 42, 812, 26));
    EXPECT_EQ (widget<juce::TextEditor> ("textView").getBounds(), juce::Rectangle<int> (12, 76, 812, 690 - 12 - 32 - 8 - 76));
    EXPECT_EQ (widget<juce::Button> ("closeButton").getBounds(), juce::Rectangle<int> (734, 646, 90, 32));
    EXPECT_EQ (widget<juce::Button> ("copyButton").getBounds(), juce::Rectangle<int> (636, 646, 90, 32));
    EXPECT_EQ (widget<juce::Button> ("saveButton").getBounds(), juce::Rectangle<int> (538, 646, 90, 32));

    // At a height of 60 the same sum gives 60 - 12 - 32 - 8 - 76 = -68 for the text, so the layout
    // has to stop at 0.
    c.setSize (150, 60);

    for (auto* child : c.getChildren())
    {
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << child->getComponentID();
    }

    EXPECT_EQ (widget<juce::TextEditor> ("textView").getHeight(), 0);
}

TEST_F (EQExportWindow, ViewerLayoutGivesTheSelectorsRowToTheText)
{
    open (new EQExportDialogComponent (exportsFolder.getChildFile ("none.txt")));
    content().setSize (836, 690);

    // Without the selector the text starts at 42 instead of 76 and gains 34: the selector's 26
    // plus the gap of 8.
    EXPECT_EQ (widget<juce::TextEditor> ("textView").getBounds(), juce::Rectangle<int> (12, 42, 812, 690 - 12 - 32 - 8 - 42));
    EXPECT_EQ (widget<juce::Button> ("copyButton").getBounds(), juce::Rectangle<int> (636, 646, 90, 32));
}

TEST_F (EQExportWindow, SaveForAProgramAsksThenWritesWhereThatProgramReadsIt)
{
    // Each format that names a program's folder: the button shows beside it only, Cancel
    // writes nothing, Save writes the text there (the folder created) and confirms.
    const auto home = temporary.getChild ("home");

    for (const auto& format : exportFormats())
    {
        // Each format gets a window of its own, so nothing chosen or saved for one carries over to
        // the next.
        openExport ("My Cans");
        // Redirects the programs' folders into the temporary folder. It has to happen before the
        // install button is clicked, or the file would be meant for the real home folder.
        content().setHomeFolder (home);
        selectType ((int) format.id + 1);
        SCOPED_TRACE (format.name.toStdString());

        auto& button = widget<juce::TextButton> ("installButton");
        EXPECT_EQ (button.isVisible(), format.installation.has_value());

        if (format.installation.has_value())
        {
            EXPECT_EQ (button.getButtonText(), format.installation->buttonText);
            const auto file = format.installation->fileFor (home, "My Cans");
            EXPECT_TRUE (file.isAChildOf (home));

            click ("installButton");
            // The question's title is the button's text without trailing full stops and with a
            // question mark, so a text ending in "..." loses its dots.
            answerAlert (format.installation->buttonText.trimCharactersAtEnd (".") + "?", "Cancel");
            EXPECT_FALSE (file.exists());

            // The cancelled attempt left no file, so the second click asks the same question
            // again, and this time the message must name the full path.
            click ("installButton");
            EXPECT_TRUE (alertMessage (*frontAlertWindow()).contains (file.getFullPathName()));
            answerAlert (format.installation->buttonText.trimCharactersAtEnd (".") + "?", "Save");
            answerAlert ("EQ Export Saved", "OK");
            ASSERT_TRUE (file.existsAsFile());
            // Line ends are evened out first, so the comparison holds whether a format is written
            // with CR LF or with bare line feeds.
            EXPECT_EQ (file.loadFileAsString().replace ("\r\n", "\n"), shownText());
        }

        window.reset();
        testutils::pumpPendingMessages();
    }

    // Two paths are also spelled out, because the loop takes its expected paths from the formats
    // themselves. They show how differently the name is treated: "My Cans" becomes my_cans for
    // PipeWire but stays as it is for EasyEffects.
    EXPECT_TRUE (home.getChildFile (".config/pipewire/pipewire.conf.d/sonvel-my_cans.conf").existsAsFile());
    EXPECT_TRUE (home.getChildFile (".config/easyeffects/output/Sonvel - My Cans.json").existsAsFile());
}
