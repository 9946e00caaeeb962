/*
 * Runs the library window end to end: curve files go into a temporary folder, the window is opened
 * through the editor, and events sent through the window's peer act on its rows and buttons.
 * Results are read back from the list, the row components, the files on disk and the editor's
 * document. Much of the work finishes on the message loop, so cases pump messages between an
 * action and its check. The window belongs to the editor and is looked up afresh through it,
 * because opening a curve or cancelling makes it go away.
 */
#include "editor/EditorFixture.h"
#include "editor/PeerMouse.h"
#include "editor/Screenshots.h"
#include "editor/library/CurveRowComponent.h"
#include "storage/CurveFile.h"

// The "Curve Library" window through the real window on the desktop: opened as the menus
// open it, rows driven with real mouse events through the window's peer, dialogs of the row
// operations answered through their buttons, curves in a temporary library.

class CurveBrowser : public EditorFixture
{
protected:
    /** A library curve whose file was last changed at `modified`. */
    juce::File addCurve (const juce::String& name, juce::Time modified, const BandGains& gains = {})
    {
        curvesFolder().createDirectory();
        const auto file = curveFile (name);
        EXPECT_TRUE (writeCurveFile (file, name, gains, 0.6f, {}));
        // Set after writing, since writing the file stamps it with the current time. The list is
        // ordered by this time, so cases choose their row order through it.
        EXPECT_TRUE (file.setLastModificationTime (modified));
        return file;
    }

    static juce::Time day (int dayOfMonth, int hours = 16, int minutes = 56, int seconds = 25)
    {
        // juce::Time counts months from 0, so 11 is December.
        return juce::Time (2026, 11, dayOfMonth, hours, minutes, seconds);
    }

    CurveLibraryDialogWindow& openBrowser()
    {
        editor->promptOpenCurve();
        testutils::pumpPendingMessages();

        auto* window = editor->getCurveLibraryWindow();

        // An ASSERT macro cannot be used here because it returns void from the function. Throwing
        // stops the test before the null window is dereferenced.
        if (window == nullptr)
            throw std::runtime_error ("the library window did not open");

        return *window;
    }

    // Requires the library window to be open: the pointer is used without a check.
    CurveBrowserComponent& browser() { return editor->getCurveLibraryWindow()->getBrowser(); }

    CurveRowComponent* row (int index)
    {
        // Null when the list has no component for that row, which cases use to show that a row is
        // gone. Ask again after the list changes instead of keeping the pointer, because a ListBox
        // may reuse a component for another row.
        return dynamic_cast<CurveRowComponent*> (browser().getListBox().getComponentForRowNumber (index));
    }

    juce::StringArray listedNames()
    {
        juce::StringArray names;

        for (const auto& entry : browser().getEntryList().entries)
            names.add (entry.name);

        return names;
    }

    void clickAt (juce::Component& component)
    {
        mouse.click (component, component.getLocalBounds().getCentre());
    }

    bool libraryWindowHasClosed()
    {
        // The window may still exist when the click that closes it returns, so messages are pumped
        // until the editor no longer reports one, with a time limit that turns a window that stays
        // open into a failed check.
        return testutils::pumpMessagesUntil ([this] { return editor->getCurveLibraryWindow() == nullptr; }, 2000);
    }

    testutils::PeerMouse mouse;
};

TEST_F (CurveBrowser, OpensAsAModalWindowOverThePluginWindowWithItsButtonsLaidOut)
{
    auto& window = openBrowser();

    EXPECT_EQ (window.getName(), "Curve Library");
    EXPECT_TRUE (window.isCurrentlyModal());
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getWidth(), 560);
    EXPECT_EQ (window.getHeight(), 420);
    // One pixel of slack covers the rounding when a centre falls on half a pixel.
    EXPECT_LE (window.getScreenBounds().getCentre().getDistanceFrom (editor->getScreenBounds().getCentre()), 1);

    // 10 pixels all round; Open at the right, Cancel left of it, the list above them.
    auto& content = browser();
    const auto w = content.getWidth();
    const auto h = content.getHeight();
    // The right edge is w - 90 + 80 = w - 10 and the bottom h - 42 + 32 = h - 10. Cancel ends at w
    // - 98, leaving 8 pixels before Open, and the list ends at h - 50, again 8 pixels above the
    // buttons.
    EXPECT_EQ (content.getOpenButton().getBounds(), juce::Rectangle<int> (w - 90, h - 42, 80, 32));
    EXPECT_EQ (content.getCancelButton().getBounds(), juce::Rectangle<int> (w - 178, h - 42, 80, 32));
    EXPECT_EQ (content.getListBox().getBounds(), juce::Rectangle<int> (10, 10, w - 20, h - 60));
    EXPECT_EQ (content.getListBox().getRowHeight(), 52);

    // The plug-in window takes no input meanwhile.
    mouse.click (*editor, button ("playReferenceButton").getBounds().getCentre());
    EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
}

TEST_F (CurveBrowser, AnEmptyLibraryListsNothingOpenDoesNothingAndCancelCloses)
{
    openBrowser();
    EXPECT_EQ (browser().getListBox().getModel()->getNumRows(), 0);

    clickAt (browser().getOpenButton());
    // Gives a close that was only posted time to happen, so that finding the window still there
    // means something. The ASSERT guards the browser() call further down.
    testutils::pumpMessagesFor (50);
    ASSERT_NE (editor->getCurveLibraryWindow(), nullptr);
    EXPECT_FALSE (document().hasActiveCurve());

    clickAt (browser().getCancelButton());
    EXPECT_TRUE (libraryWindowHasClosed());
}

TEST_F (CurveBrowser, ListsTheNewestFirstWithNameAndModificationTime)
{
    // Created out of order, so the expected list cannot come from the order in which the files
    // were written.
    addCurve ("Older", day (10));
    addCurve ("Newest", day (13, 16, 56, 25));
    addCurve ("Oldest", day (1));

    openBrowser();
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Newest", "Older", "Oldest" }));

    auto* first = row (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getNameLabel().getText(), "Newest");
    EXPECT_EQ (first->getInfoLabel().getText(), "Modified: 13 Dec 2026 4:56:25pm");
    EXPECT_EQ (row (2)->getNameLabel().getText(), "Oldest");

    // Rows past the last curve have no component at all.
    EXPECT_EQ (row (3), nullptr);
}

TEST_F (CurveBrowser, ADuplicateAppearsBelowItsSourceAndEveryOtherRowStaysUnderThePointer)
{
    addCurve ("Bass", day (10));
    addCurve ("Studio", day (12));
    addCurve ("Old", day (1));
    openBrowser();
    // The order by time, Studio, Bass, Old, differs from both the creation order and the alphabet.
    ASSERT_EQ (listedNames(), juce::StringArray ({ "Studio", "Bass", "Old" }));

    // The pointer stays on the duplicate button of Bass; the last row is selected.
    browser().selectRow (2);
    auto& duplicate = row (1)->getDuplicateButton();
    // Kept in screen coordinates and taken before the click, so it still marks the same spot after
    // the list has been rebuilt.
    const auto pointer = duplicate.getScreenBounds().getCentre();
    clickAt (duplicate);

    auto* dialog = frontAlertWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Duplicate Curve");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Bass (2)");
    dialog->triggerButtonClick ("Create Copy");
    // triggerButtonClick only posts the click; the copy is made once the messages have run.
    testutils::pumpPendingMessages();

    EXPECT_EQ (listedNames(), juce::StringArray ({ "Studio", "Bass", "Bass (2)", "Old" }));
    EXPECT_EQ (row (2)->getNameLabel().getText(), "Bass (2)");
    // The curve keeps its brackets in the displayed name, while the file name has underscores in
    // their place.
    EXPECT_TRUE (curveFile ("Bass _2_").existsAsFile());

    // Under the pointer is still the row of Bass, and the selection is still on Old.
    auto* under = browser().getListBox().getComponentAt (browser().getListBox().getLocalPoint (nullptr, pointer));
    auto* rowUnder = under != nullptr ? under->findParentComponentOfClass<CurveRowComponent>() : nullptr;

    // The deepest component at the point is returned. When that is a button or label, the row is
    // one of its parents, but findParentComponentOfClass does not consider the component itself,
    // so a direct hit on the row needs this cast.
    if (rowUnder == nullptr)
        rowUnder = dynamic_cast<CurveRowComponent*> (under);

    ASSERT_NE (rowUnder, nullptr);
    EXPECT_EQ (rowUnder->getNameLabel().getText(), "Bass");
    // Old moved from row 2 to row 3 when the copy was inserted above it, so the selection has to
    // follow the curve and not the index.
    EXPECT_EQ (browser().getListBox().getSelectedRow(), 3);
}

TEST_F (CurveBrowser, DeletingTheLastRowLeavesNoStaleRowBehind)
{
    // With confirmation off, the click deletes straight away and there is no dialog to answer.
    setPreference ("prefConfirmDelete", false);
    addCurve ("Keep", day (12));
    const auto doomed = addCurve ("Doomed", day (1));
    openBrowser();
    ASSERT_NE (row (1), nullptr);

    clickAt (row (1)->getDeleteButton());

    EXPECT_FALSE (doomed.exists());
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Keep" }));
    EXPECT_EQ (row (1), nullptr);
    EXPECT_EQ (row (0)->getNameLabel().getText(), "Keep");
}

TEST_F (CurveBrowser, RenameGoesThroughTheRenameDialogAndUpdatesTheRow)
{
    addCurve ("Old Name", day (12));
    openBrowser();

    clickAt (row (0)->getRenameButton());

    auto* dialog = frontAlertWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Rename Curve");
    // The new name has to reach the file as well as the row: the check at the end looks for a file
    // under that name.
    dialog->getTextEditor ("name")->setText ("New Name");
    dialog->triggerButtonClick ("Rename");
    testutils::pumpPendingMessages();

    EXPECT_EQ (listedNames(), juce::StringArray ({ "New Name" }));
    EXPECT_EQ (row (0)->getNameLabel().getText(), "New Name");
    EXPECT_TRUE (curveFile ("New Name").existsAsFile());
}

TEST_F (CurveBrowser, DoubleClickOpenOrReturnOpensTheCurveAndClosesTheWindow)
{
    addCurve ("First", day (12), BandGains { 2.0f });
    addCurve ("Second", day (10), BandGains { -3.0f });

    struct Case
    {
        const char* how;
        std::function<void()> open;
        const char* expected;
    };

    // The expected curve alternates between Second and First, so a way of opening that did nothing
    // would leave the previous pass's curve active and fail. The actions are lambdas because the
    // rows exist only once the window has been opened in the loop.
    const Case cases[] = {
        { "double-click on the row's preview", [this] { mouse.doubleClick (row (1)->getPreview(), { 5, 5 }); }, "Second" },
        { "double-click on the name", [this] { mouse.doubleClick (row (0)->getNameHotspot(), { 5, 5 }); }, "First" },
        { "select, then Open", [this] {
             clickAt (row (1)->getInfoLabel());
             EXPECT_TRUE (row (1)->isRowSelected());
             EXPECT_EQ (browser().getListBox().getSelectedRow(), 1);
             clickAt (browser().getOpenButton());
         },
          "Second" },
        { "select, then Return", [this] {
             clickAt (row (0)->getInfoLabel());
             // Sent to the list box directly, so this case does not depend on which window the
             // system has given the keyboard focus.
             browser().getListBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
         },
          "First" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        openBrowser();
        c.open();

        EXPECT_TRUE (libraryWindowHasClosed());
        EXPECT_TRUE (document().hasActiveCurve());
        EXPECT_EQ (document().getActiveCurveName(), c.expected);
        // Clears any dialog that opening left behind, which could otherwise block the next pass.
        dismissAlertWindows();
    }
}

TEST_F (CurveBrowser, OpeningACurveThatAsksAboutRecoveryClosesTheLibraryFirst)
{
    addCurve ("Recover Me", day (12), BandGains { 1.0f });
    // An autosave under the same curve name, holding a first gain of 4 where the curve file has 1,
    // is what makes opening ask.
    ASSERT_TRUE (writeCurveFile (autosaveFile ("Recover Me"), "Recover Me", BandGains { 4.0f }, 0.6f, {}));

    openBrowser();
    mouse.doubleClick (row (0)->getPreview(), { 5, 5 });

    // The question is in front on its own: the list the user opened from is gone.
    EXPECT_TRUE (libraryWindowHasClosed());
    auto* prompt = frontAlertWindow();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Recover Unsaved Changes?");
    EXPECT_EQ (editor->getCurveLibraryWindow(), nullptr);
}

TEST_F (CurveBrowser, RowsWhoseNamesCoincideShowTheirFileNames)
{
    // A curve file's name line may differ from its file name: "Cans Two (2).svcurve" holds a
    // curve named "Cans Two", like "Cans Two.svcurve" beside it.
    addCurve ("Cans Two", day (12));
    addCurve ("Other", day (11));
    const auto second = curveFile ("Cans Two (2)");
    // Written directly because addCurve would use one name for both the file and the curve inside
    // it.
    ASSERT_TRUE (writeCurveFile (second, "Cans Two", {}, 0.6f, {}));
    ASSERT_TRUE (second.setLastModificationTime (day (10)));

    openBrowser();
    ASSERT_EQ (browser().getEntryList().entries.size(), 3u);

    // The names are read as the rows first show; the rows shown before a coinciding name
    // was read catch up at once.
    testutils::pumpPendingMessages();

    struct Expected
    {
        const char* name;
        const char* info;
    };

    // Other lies between the two coinciding curves in time, so the first Cans Two row is set up
    // before the second one's name is known. Only the start of the text is compared, which leaves
    // the date of Other open.
    const Expected expected[] = { { "Cans Two", "File: Cans Two.svcurve" }, { "Other", "Modified: " }, { "Cans Two", "File: Cans Two (2).svcurve" } };

    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE (index);
        auto* r = row (index);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getNameLabel().getText(), expected[index].name);
        EXPECT_TRUE (r->getInfoLabel().getText().startsWith (expected[index].info)) << r->getInfoLabel().getText();
    }
}

TEST_F (CurveBrowser, ThePressedRowIsTheOnlySelectedOne)
{
    addCurve ("A", day (12));
    addCurve ("B", day (11));
    addCurve ("C", day (10));
    openBrowser();

    clickAt (row (0)->getPreview());
    // A plain press replaces the selection, so row 0 must lose what the click before gave it.
    mouse.click (row (2)->getNameHotspot(), { 3, 3 });

    EXPECT_FALSE (row (0)->isRowSelected());
    EXPECT_TRUE (row (2)->isRowSelected());
    EXPECT_EQ (browser().getListBox().getNumSelectedRows(), 1);

    // The selected row stands out: a cyan frame round a tinted fill, where the others have
    // neither.
    const auto frameAndFill = [] (CurveRowComponent& r) {
        // The snapshot is taken at scale 1, so image pixels match row coordinates. At mid-height,
        // x = 6 falls on the frame and x = 9 on the fill just inside it; a change to the row's
        // insets must move these two points too.
        const auto image = r.createComponentSnapshot (r.getLocalBounds(), true, 1.0f);
        return std::make_pair (image.getPixelAt (6, r.getHeight() / 2), image.getPixelAt (9, r.getHeight() / 2));
    };
    // Allows a difference of 12 in each channel, so slight blending does not fail the match. The
    // channels are promoted to int before the subtraction, so a negative difference reaches abs
    // intact.
    const auto close = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 12 && std::abs (a.getGreen() - b.getGreen()) <= 12 && std::abs (a.getBlue() - b.getBlue()) <= 12;
    };

    const auto [selectedFrame, selectedFill] = frameAndFill (*row (2));
    const auto [otherFrame, otherFill] = frameAndFill (*row (0));
    EXPECT_TRUE (close (selectedFrame, Palette::accentCyan)) << selectedFrame.toDisplayString (true);
    EXPECT_TRUE (close (selectedFill, CurveRowComponent::selectedRowFill())) << selectedFill.toDisplayString (true);
    EXPECT_FALSE (close (otherFrame, Palette::accentCyan)) << otherFrame.toDisplayString (true);
    EXPECT_FALSE (close (otherFill, CurveRowComponent::selectedRowFill())) << otherFill.toDisplayString (true);
}

TEST_F (CurveBrowser, TheExportButtonOpensTheExportWindowForThatCurve)
{
    addCurve ("My Cans", day (12), BandGains { 1.0f, 2.0f });
    openBrowser();

    clickAt (row (0)->getExportButton());

    auto* exportWindow = editor->getWindowSlots().getExportWindow();
    ASSERT_NE (exportWindow, nullptr);
    EXPECT_TRUE (exportWindow->getContent().getText().contains ("My Cans"));

    // The export window is on top of the library, which stays open beneath it, and keeps the
    // keys: the library's own asking for them again in its first half second leaves it be.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), exportWindow);
    EXPECT_NE (editor->getCurveLibraryWindow(), nullptr);
    // 700 ms outlasts the half second in which the library may ask for the keys.
    testutils::pumpMessagesFor (700);
    EXPECT_TRUE (exportWindow->hasKeyboardFocus (true)) << "the library took the keys from the export window";
    // Ends the export window's modal state and lets the messages run, so that it is not still
    // modal when the fixture is torn down.
    exportWindow->exitModalState (0);
    testutils::pumpPendingMessages();
}

TEST_F (CurveBrowser, TheIconButtonsHaveTooltipsOnlyWhileHintsAreOn)
{
    addCurve ("Curve", day (12));

    const std::pair<bool, const char*> cases[] = { { true, "Rename this curve" }, { false, "" } };

    for (const auto& [hints, renameTip] : cases)
    {
        SCOPED_TRACE (hints ? "hints on" : "hints off");
        // Set before the window opens, and the window is closed after each pass, so the rows are
        // always built under the setting being checked.
        setPreference ("prefShowNodeTooltips", hints);
        openBrowser();

        auto* first = row (0);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getRenameButton().getTooltip(), renameTip);

        for (auto* button : { &first->getExportButton(), &first->getDuplicateButton(), &first->getDeleteButton() })
            EXPECT_EQ (button->getTooltip().isNotEmpty(), hints);

        clickAt (browser().getCancelButton());
        ASSERT_TRUE (libraryWindowHasClosed());
    }
}

TEST_F (CurveBrowser, TheLibraryWindowHasATooltipWindowOfItsOwnForItsButtons)
{
    addCurve ("Curve", day (12));
    openBrowser();

    // The library window is a window of its own: the plug-in window's tooltips do not reach
    // it, so it carries its own tooltip window for the row buttons' hints. (Whether a tip then
    // appears depends on which process holds the X input focus and where the system pointer
    // is, which suites sharing one virtual display cannot hold still.)
    juce::TooltipWindow* tooltips = nullptr;

    for (auto* child : browser().getChildren())
        if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
            tooltips = tip;

    ASSERT_NE (tooltips, nullptr);

    auto& renameButton = row (0)->getRenameButton();
    EXPECT_TRUE (renameButton.getTooltip().isNotEmpty());
    // Sharing a peer means sharing one native window, so the tip is drawn inside the library and
    // not in the plug-in window behind it.
    EXPECT_EQ (tooltips->getPeer(), renameButton.getPeer()) << "the tip shows in the library window";
}

TEST_F (CurveBrowser, HoveringAnIconButtonLightsIt)
{
    addCurve ("Curve", day (12));
    openBrowser();

    auto& deleteButton = row (0)->getDeleteButton();
    auto& renameButton = row (0)->getRenameButton();

    mouse.moveTo (deleteButton, deleteButton.getLocalBounds().getCentre());
    EXPECT_EQ (deleteButton.getState(), juce::Button::buttonOver);
    EXPECT_EQ (renameButton.getState(), juce::Button::buttonNormal);

    // The second move checks both directions: the button the pointer enters lights up and the one
    // it left goes back to normal.
    mouse.moveTo (renameButton, renameButton.getLocalBounds().getCentre());
    EXPECT_EQ (deleteButton.getState(), juce::Button::buttonNormal);
    EXPECT_EQ (renameButton.getState(), juce::Button::buttonOver);
}

TEST_F (CurveBrowser, ClosingThePluginWindowTakesTheLibraryWindowAlong)
{
    addCurve ("Curve", day (12));
    openBrowser();
    ASSERT_NE (row (0), nullptr);

    closeEditor();
    // Lets any deletion still queued finish. After closeEditor the browser() and row() helpers
    // must not be used, since both go through the editor.
    testutils::pumpMessagesFor (50);

    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    // JUCE counts top-level windows for the whole process, so a dialog left open by this fixture
    // would show up here as well.
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}

TEST_F (CurveBrowser, Picture)
{
    BandGains warm { 3.0f, 3.5f, 3.0f, 2.0f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f, -1.0f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f, -1.0f, -2.0f, -2.5f, -2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    BandGains bright { -1.0f, -1.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 5.0f, 3.0f, 1.0f, 0.0f, -2.0f, -4.0f, -6.0f };
    addCurve ("Studio Headphones", day (13, 16, 56, 25), warm);
    addCurve ("Open-Back Reference With A Rather Long Name For Travel", day (11, 9, 5, 2), bright);
    addCurve ("Flat", day (2, 21, 30, 0));

    auto& window = openBrowser();
    // By date the rows are warm, bright, flat. The click selects row 1 and the pointer then rests
    // on row 0, which leaves row 2 neither selected nor hovered, as the plain row for the
    // comparison.
    clickAt (row (1)->getPreview());
    mouse.moveTo (row (0)->getDeleteButton(), { 14, 20 });

    const auto picture = testutils::writeScreenshot (window, "sonvel-curve-library.png");
    testutils::writeScreenshot (*row (0), "sonvel-curve-library-row-4x.png", 4.0f);

    // What the picture must show: the selected row lit and the others plain, and every
    // row's name drawn in light text.
    const auto pixelOf = [&window, &picture] (juce::Component& c, juce::Point<int> p) {
        return picture.getPixelAt (window.getLocalPoint (&c, p).x, window.getLocalPoint (&c, p).y);
    };

    const auto lit = pixelOf (*row (1), { 9, 9 });
    const auto plain = pixelOf (*row (2), { 9, 9 });
    EXPECT_GT (lit.getBrightness(), plain.getBrightness() + 0.03f) << lit.toDisplayString (false) << " against " << plain.toDisplayString (false);

    for (int index = 0; index < 3; ++index)
    {
        auto& name = row (index)->getNameLabel();
        int lightPixels = 0;

        // Counts the bright pixels over the whole label. More than 20 of them shows that text was
        // drawn, without tying the check to a font or to exact glyph shapes.
        for (int x = 0; x < name.getWidth(); ++x)
            for (int y = 0; y < name.getHeight(); ++y)
                if (pixelOf (name, { x, y }).getBrightness() > 0.7f)
                    ++lightPixels;

        EXPECT_GT (lightPixels, 20) << "row " << index;
    }
}
