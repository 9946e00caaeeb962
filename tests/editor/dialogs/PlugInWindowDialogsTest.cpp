#include "editor/EditorFixture.h"
#include "editor/PeerMouse.h"
#include "editor/Screenshots.h"
#include "editor/dialogs/FileChooserWindow.h"
#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/library/CurveRowComponent.h"
#include "storage/CurveFile.h"

// Several instances' windows in one host, each with its own dialog: every dialog opens over
// its own plug-in window and in front, takes the keyboard, and blocks only its own window, so
// one instance's question never locks another instance (or its question) out.

namespace
{
juce::Button* buttonOf (juce::Component& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;

    return nullptr;
}

juce::TextEditor* textFieldOf (juce::Component& dialog)
{
    for (auto* child : dialog.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

    return nullptr;
}
} // namespace

class PlugInWindowDialogs : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->setTopLeftPosition (20, 20);
        testutils::pumpPendingMessages();
    }

    void TearDown() override
    {
        dismissAlertWindows();
        closeSecondWindow();
        EditorFixture::TearDown();
    }

    /** A second instance's window, built first and put on screen at `position` afterwards,
        as a host does. */
    void buildSecondWindow()
    {
        secondHarness = std::make_unique<testutils::ProcessorHarness>();
        second = std::make_unique<ZadaruzorOvovadidedAudioProcessorEditor> (**secondHarness, DataRoot (secondRoot.getChild ("Sonvel")));
        testutils::pumpPendingMessages();
    }

    void showSecondWindow (juce::Point<int> position)
    {
        second->setTopLeftPosition (position);
        second->addToDesktop (0);
        second->setVisible (true);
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

    static void expectOver (const juce::Component& dialog, const juce::Component& window)
    {
        EXPECT_LE (dialog.getScreenBounds().getCentre().getDistanceFrom (window.getScreenBounds().getCentre()), 2)
            << dialog.getName() << " at " << dialog.getScreenBounds().toString() << ", its window at " << window.getScreenBounds().toString();
        EXPECT_TRUE (dialog.isAlwaysOnTop()) << dialog.getName() << " could open behind another window";

        // A window manager maps the dialog some time after it shows, and only then can it
        // take the keys.
        testutils::pumpMessagesUntil ([&dialog] { return dialog.hasKeyboardFocus (true); }, 1000);
        EXPECT_TRUE (dialog.hasKeyboardFocus (true)) << dialog.getName() << " did not take the keyboard";
    }

    TemporaryFolder secondRoot;
    std::unique_ptr<testutils::ProcessorHarness> secondHarness;
    std::unique_ptr<ZadaruzorOvovadidedAudioProcessorEditor> second;
    testutils::PeerMouse mouse;
};

TEST_F (PlugInWindowDialogs, TheStartUpChooserWaitsForItsWindowToShowAndOpensOverIt)
{
    buildSecondWindow();
    EXPECT_EQ (frontAlertWindow(), nullptr) << "a chooser opened before its window had a place on screen";

    showSecondWindow ({ 280, 450 });
    ASSERT_TRUE (testutils::pumpMessagesUntil ([] { return frontAlertWindow() != nullptr; }));

    auto* chooser = frontAlertWindow();
    EXPECT_EQ (chooser->getName(), "Sonvel");
    expectOver (*chooser, *second);
}

TEST_F (PlugInWindowDialogs, EachWindowsDialogBlocksOnlyItsOwnWindow)
{
    buildSecondWindow();
    showSecondWindow ({ 280, 450 });
    ASSERT_TRUE (testutils::pumpMessagesUntil ([] { return frontAlertWindow() != nullptr; }));
    auto* secondChooser = frontAlertWindow();

    // The first window asks for a name while the second window's chooser is still open.
    editor->getCurveCommands().newCurve();
    auto* firstQuestion = frontAlertWindow();
    ASSERT_NE (firstQuestion, nullptr);
    ASSERT_NE (firstQuestion, secondChooser);
    expectOver (*firstQuestion, *editor);
    testutils::writeDesktopScreenshot ({ editor.get(), second.get(), secondChooser, firstQuestion }, "sonvel-two-windows-dialogs.png");

    // Each window is blocked by its own dialog only; the older dialog still answers.
    EXPECT_TRUE (editor->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (second->isCurrentlyBlockedByAnotherModalComponent());
    auto* cancel = buttonOf (*secondChooser, "Cancel");
    ASSERT_NE (cancel, nullptr);
    EXPECT_FALSE (cancel->isCurrentlyBlockedByAnotherModalComponent());

    mouse.click (*cancel, cancel->getLocalBounds().getCentre());
    EXPECT_TRUE (testutils::pumpMessagesUntil ([this] { return ! second->isCurrentlyBlockedByAnotherModalComponent(); }))
        << "the second window stayed locked after its chooser was answered";
    EXPECT_TRUE (editor->isCurrentlyBlockedByAnotherModalComponent()) << "the first window's question stopped blocking it";

    // The first window's question still has the keyboard: typing names the curve.
    auto* field = textFieldOf (*firstQuestion);
    ASSERT_NE (field, nullptr);
    field->grabKeyboardFocus();
    firstQuestion->getPeer()->handleKeyPress (juce::KeyPress ('A', {}, 'A'));
    firstQuestion->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    testutils::pumpPendingMessages();
    EXPECT_TRUE (document().hasActiveCurve());
    EXPECT_EQ (document().getActiveCurveName(), "A");
    EXPECT_FALSE (editor->isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (PlugInWindowDialogs, ADialogOpenedFromAnotherDialogBlocksTheWholeWindow)
{
    editor->promptOpenCurve();
    testutils::pumpPendingMessages();
    auto* library = dynamic_cast<juce::Component*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (library, nullptr);
    expectOver (*library, *editor);

    buildSecondWindow();
    showSecondWindow ({ 280, 450 });
    ASSERT_TRUE (testutils::pumpMessagesUntil ([] { return frontAlertWindow() != nullptr; }));

    // The library belongs to the first window, so the second window's chooser leaves it usable.
    EXPECT_FALSE (library->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (editor->isCurrentlyBlockedByAnotherModalComponent());

    // A warning the first window shows over its library blocks the library too.
    SonvelAlertWindow::showMessage (editor.get(), juce::MessageBoxIconType::WarningIcon, "Title", "Message");
    testutils::pumpPendingMessages();
    EXPECT_TRUE (library->isCurrentlyBlockedByAnotherModalComponent());
}

namespace
{
juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;

        if (auto* inner = findButton (*child, text))
            return inner;
    }

    return nullptr;
}
} // namespace

TEST_F (PlugInWindowDialogs, TheImportFileChooserOpensOverItsWindowAndWhatItChoosesIsImported)
{
    // Away from the middle of the screen, where a chooser centred on the screen would open.
    editor->setTopLeftPosition (20, 20);
    const auto configuration = root.getChild ("HD-Studio ParametricEQ.txt");
    ASSERT_TRUE (configuration.replaceWithText ("Filter 1: ON PK Fc 1000 Hz Gain -3 dB Q 1.4\n"));

    editor->getCurveCommands().importEQ();
    testutils::pumpPendingMessages();
    auto* chooser = editor->getCurveCommands().getImportChooser();
    ASSERT_NE (chooser, nullptr);
    auto& box = chooser->getBox();
    EXPECT_TRUE (box.isCurrentlyModal());
    expectOver (box, *editor);
    EXPECT_TRUE (editor->isCurrentlyBlockedByAnotherModalComponent());
    testutils::writeDesktopScreenshot ({ editor.get(), &box }, "sonvel-import-chooser.png");

    // A second Import EQ while it is open opens nothing more.
    editor->getCurveCommands().importEQ();
    EXPECT_EQ (editor->getCurveCommands().getImportChooser(), chooser);

    chooser->getBrowser().setRoot (root.folder);
    chooser->getBrowser().setFileName (configuration.getFileName());
    auto* open = findButton (box, "Open");
    ASSERT_NE (open, nullptr);
    mouse.click (*open, open->getLocalBounds().getCentre());
    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return editor->getCurveCommands().getCurveDialog() != nullptr; }));

    EXPECT_EQ (editor->getCurveCommands().getImportChooser(), nullptr);
    auto* nameDialog = editor->getCurveCommands().getCurveDialog();
    EXPECT_EQ (nameDialog->getName(), "Import EQ");
    EXPECT_EQ (nameDialog->getTextEditorContents ("curveName"), "HD-Studio");
    expectOver (*nameDialog, *editor);
}

TEST_F (PlugInWindowDialogs, AFileChooserDeletedBeforeItsAnswerArrivesAnswersNothing)
{
    // A modal box's answer comes a message after it closes: a chooser deleted in between (its
    // window closing right after a click on Open) neither reads its own browser nor answers.
    const auto file = root.getChild ("chosen.txt");
    ASSERT_TRUE (file.replaceWithText ("Filter 1: ON PK Fc 1000 Hz Gain -3 dB Q 1.4\n"));
    int answers = 0;
    auto chooser = std::make_unique<FileChooserWindow> (*editor, "Import EQ", root.folder, "*.txt", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    chooser->launch ([&answers] (const juce::File&) { ++answers; });
    testutils::pumpPendingMessages();
    chooser->getBrowser().setFileName (file.getFileName());

    chooser->getBox().exitModalState (1);
    chooser.reset();
    testutils::pumpMessagesFor (50);
    EXPECT_EQ (answers, 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (PlugInWindowDialogs, ClosingTheWindowUnderTheImportFileChooserTakesTheChooserAlong)
{
    editor->getCurveCommands().importEQ();
    testutils::pumpPendingMessages();
    ASSERT_NE (editor->getCurveCommands().getImportChooser(), nullptr);

    closeEditor();
    testutils::pumpMessagesFor (50);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}

namespace
{
/** A host's own window, which the plug-in's window is put inside as a child window, as a DAW
    shows each instance in a frame of its own. */
struct HostFrame : juce::Component
{
    explicit HostFrame (juce::Rectangle<int> area)
    {
        setOpaque (true);
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    /** Where `window`, placed inside this frame, really is on the screen. */
    juce::Rectangle<int> screenAreaOf (const juce::Component& window) const { return window.getBounds() + getScreenPosition(); }
};
} // namespace

TEST_F (PlugInWindowDialogs, InTwoHostFramesTheSecondWindowsLibraryOpensItsExportOverItsOwnWindow)
{
    // The frames apart on the screen, as two tracks' windows stand.
    HostFrame firstFrame ({ 0, 0, 1000, 600 }), secondFrame ({ 290, 340, 1000, 600 });
    editor->removeFromDesktop();
    editor->addToDesktop (0, firstFrame.getWindowHandle());
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    testutils::pumpPendingMessages();

    const auto secondCurves = secondRoot.getChild ("Sonvel/Curves");
    ASSERT_TRUE (secondCurves.createDirectory());
    ASSERT_TRUE (writeCurveFile (secondCurves.getChildFile ("Second Cans.svcurve"), "Second Cans", BandGains { 1.0f, 2.0f }, 0.6f, {}));
    buildSecondWindow();
    second->removeFromDesktop();
    second->addToDesktop (0, secondFrame.getWindowHandle());
    second->setTopLeftPosition (0, 0);
    second->setVisible (true);
    // Its start-up chooser answered as "Cancel" does, once it has come.
    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return ! second->isStartupChooserPending(); }));
    dismissAlertWindows();
    testutils::pumpMessagesFor (100);
    ASSERT_FALSE (editor->isStartupChooserPending());

    second->promptOpenCurve();
    testutils::pumpPendingMessages();
    auto* library = second->getCurveLibraryWindow();
    ASSERT_NE (library, nullptr);

    // On its way to the library the pointer crosses the first instance's window: the display
    // tells that window where it is, and nothing of the second window's place may change.
    const auto firstArea = firstFrame.screenAreaOf (*editor);
    const auto secondArea = secondFrame.screenAreaOf (*second);
    juce::Desktop::setMousePosition (firstArea.getTopLeft() + juce::Point<int> (60, 60));
    testutils::pumpMessagesUntil ([&] { return editor->getScreenBounds() == firstArea; }, 2000);
    testutils::pumpMessagesFor (100);
    juce::Desktop::setMousePosition (library->getScreenBounds().getCentre());
    testutils::pumpMessagesFor (150);

    EXPECT_EQ (editor->getScreenBounds(), firstArea);
    EXPECT_EQ (second->getScreenBounds(), secondArea);

    auto* row = dynamic_cast<CurveRowComponent*> (library->getBrowser().getListBox().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    mouse.click (row->getExportButton(), row->getExportButton().getLocalBounds().getCentre());
    auto* exportWindow = second->getWindowSlots().getExportWindow();
    ASSERT_NE (exportWindow, nullptr);
    ASSERT_TRUE (testutils::pumpMessagesUntil ([exportWindow] { return exportWindow->isShowing(); }));

    EXPECT_LE (exportWindow->getScreenBounds().getCentre().getDistanceFrom (secondArea.getCentre()), 2)
        << "the export window at " << exportWindow->getScreenBounds().toString() << ", its plug-in window at " << secondArea.toString()
        << ", the other one at " << firstArea.toString();
    testutils::pumpMessagesUntil ([exportWindow] { return exportWindow->hasKeyboardFocus (true); }, 1000);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (exportWindow->hasKeyboardFocus (true)) << "the export window did not take the keyboard; "
                                                        << (focused != nullptr ? focused->getTopLevelComponent()->getName() + " / " + focused->getName() + " / " + typeid (*focused).name() : juce::String ("nothing")) << " has it";

    exportWindow->exitModalState (0);
    testutils::pumpPendingMessages();
    closeSecondWindow();
    closeEditor();
}
