/*
 * Opens alert windows through the editor's own commands, then checks their pixels, position and
 * text and answers them with key presses sent to the native window. The fixture supplies the
 * editor and the lookup of the front alert, while the helpers here compare colours, find the name
 * field and deliver keys. An alert may be gone once it has been answered, so the tests look up the
 * front alert again instead of using the old pointer. The last test closes the editor under open
 * boxes to check that they go without an answer.
 */
#include "editor/EditorFixture.h"
#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/Palette.h"

// Message boxes and questions as the user meets them: opened by the window's own commands,
// drawn in the window's look, centred over the plug-in window rather than the screen, and
// answered from the keyboard as their buttons say.

namespace
{
// Compares the channels one by one and ignores alpha. The tolerance is inclusive: with 4, an
// expected red of 100 accepts 104 but not 105.
bool isCloseTo (juce::Colour actual, juce::Colour expected, int tolerance = 4)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Looks only at direct children, so the field's bounds are in the alert's own coordinates. Gives
// null if the alert has no text field.
juce::TextEditor* firstTextField (juce::AlertWindow& alert)
{
    for (auto* child : alert.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

    return nullptr;
}
} // namespace

class MessageBoxes : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because it provides the editor that is moved below.
        EditorFixture::SetUp();

        // Away from the middle of the screen, so that centring on the screen would show.
        editor->setTopLeftPosition (40, 30);
        testutils::pumpPendingMessages();
    }

    CurveCommands& commands() { return editor->getCurveCommands(); }

    /** A key as the windowing system delivers it to the box's window: to whatever has the
        keyboard focus in it, passed up to the box if unused. */
    void press (juce::AlertWindow& alert, int keyCode)
    {
        // An ASSERT here leaves only this helper; the calling test goes on. Callers must not use
        // the alert after a press that answers it.
        ASSERT_NE (alert.getPeer(), nullptr);
        alert.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        testutils::pumpPendingMessages();
    }

    // Allows two pixels of distance, since halving odd sizes shifts a centre by a fraction.
    void expectCentredOverTheWindow (const juce::Component& alert)
    {
        EXPECT_LE (alert.getScreenBounds().getCentre().getDistanceFrom (editor->getScreenBounds().getCentre()), 2)
            << alert.getScreenBounds().toString() << " over " << editor->getScreenBounds().toString();
    }
};

TEST_F (MessageBoxes, TheResetQuestionHasTheWindowsLookAndReturnAndEscapeCancelIt)
{
    // A recognisable value that a reset would overwrite, so finding 0.3 afterwards shows that
    // nothing was reset.
    harness.set (ParameterIds::masterGain, 0.3f);

    for (const auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        commands().resetToFactoryDefaults();
        auto* alert = frontAlertWindow();
        ASSERT_NE (alert, nullptr);
        ASSERT_NE (dynamic_cast<SonvelAlertWindow*> (alert), nullptr);
        expectCentredOverTheWindow (*alert);

        // At scale 1 a pixel in the image has the same coordinates as in the alert, so component
        // bounds can be used directly to sample it.
        const auto image = alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (isCloseTo (image.getPixelAt (4, alert->getHeight() - 4), Palette::panel)) << "the panel colour";
        EXPECT_TRUE (isCloseTo (image.getPixelAt (0, alert->getHeight() / 2), Palette::outline)) << "a one-pixel frame";

        // A small warning sign in its own gutter, and no amber anywhere in the text beside it.
        const auto icon = SonvelLookAndFeel::alertIconArea (alert->getLocalBounds());
        const auto text = SonvelLookAndFeel::alertTextArea (alert->getLocalBounds(), true);
        EXPECT_FALSE (icon.intersects (text));
        // Samples near the lower left of the warning sign. The tolerance is wider than for the
        // flat panel colour because a drawn shape can blend with its background.
        EXPECT_TRUE (isCloseTo (image.getPixelAt ((int) icon.getCentreX() - 6, (int) icon.getBottom() - 3), Palette::accentAmber, 30));

        int amberInTitle = 0;

        // Scans the top 24 rows of the text area over its full width. The loose tolerance of 60
        // also catches faint amber at the edge of an icon that is too large.
        for (int y = (int) text.getY(); y < (int) text.getY() + 24; ++y)
            for (int x = (int) text.getX(); x < (int) text.getRight(); ++x)
                if (isCloseTo (image.getPixelAt (x, y), Palette::accentAmber, 60))
                    ++amberInTitle;

        EXPECT_EQ (amberInTitle, 0) << "the icon reaches into the title";

        press (*alert, key);
        EXPECT_EQ (frontAlertWindow(), nullptr);
        EXPECT_FLOAT_EQ (harness.get (ParameterIds::masterGain), 0.3f) << "both keys answer Cancel";
    }
}

TEST_F (MessageBoxes, TheNewCurveNameFieldIsFramedAndReturnCreates)
{
    commands().newCurve();
    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    expectCentredOverTheWindow (*alert);

    auto* field = firstTextField (*alert);
    ASSERT_NE (field, nullptr);

    const auto image = alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f);
    // Three samples across the field's left edge: the frame on its first column, the inside three
    // pixels in, and the box three pixels outside.
    const auto frame = image.getPixelAt (field->getX(), field->getBounds().getCentreY());
    const auto well = image.getPixelAt (field->getX() + 3, field->getY() + 3);
    const auto around = image.getPixelAt (field->getX() - 3, field->getBounds().getCentreY());

    EXPECT_TRUE (isCloseTo (well, Palette::background)) << well.toDisplayString (false);
    EXPECT_TRUE (isCloseTo (around, Palette::panel)) << around.toDisplayString (false);
    // Brightness runs from 0 to 1, so the frame must stand out by at least 0.15 whatever its exact
    // colour.
    EXPECT_GT (frame.getBrightness(), around.getBrightness() + 0.15f) << "a frame lighter than the box: " << frame.toDisplayString (false);

    // The false suppresses the change notification, so the name must be read from the field when
    // Return is pressed.
    field->setText ("Typed Name", false);
    press (*alert, juce::KeyPress::returnKey);
    EXPECT_TRUE (document().hasActiveCurve());
    EXPECT_EQ (document().getActiveCurveName(), "Typed Name");
}

TEST_F (MessageBoxes, AFailedSaveUnderALongPathNamesTheFileOnItsOwnLineInABoxOfReadableWidth)
{
    // A folder path far longer than any box could show on one line.
    auto folder = root.getChild ("Sonvel");

    for (int level = 0; level < 6; ++level)
        folder = folder.getChildFile ("a rather long folder name number " + juce::String (level));

    const auto file = folder.getChildFile ("Curve With A Long Name.svcurve");
    ASSERT_TRUE (file.createDirectory()); // a folder where the file should go, so the save fails

    openCurve ("Curve With A Long Name", {});
    // Points the open curve at the blocked path. The edit that follows gives the save something to
    // write.
    document().setActiveCurve ("Curve With A Long Name", file, folder.getChildFile ("Curve With A Long Name.autosave"));
    editor->getDocument().setBandValue (1, 2.0);
    document().saveCurve();

    auto* alert = frontAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Curve Not Saved");
    expectCentredOverTheWindow (*alert);

    // The line breaks are part of the check: the file name has a line to itself and the folder
    // starts the next one after "in".
    EXPECT_TRUE (alert->getDescription().contains ("\nCurve With A Long Name.svcurve\nin /")) << alert->getDescription();
    EXPECT_TRUE (alert->getDescription().contains ("...")) << "the folder is shortened in the middle";
    EXPECT_LE (alert->getWidth(), 720) << "no wider than the plug-in window at its smallest";

    press (*alert, juce::KeyPress::returnKey);
    EXPECT_EQ (frontAlertWindow(), nullptr) << "Return answers a message box";
}

TEST (MessageTexts, LongTextsAreShortenedInTheMiddleAndFilesNamedOnTheirOwnLine)
{
    struct Case
    {
        const char* text;
        int maxChars;
        const char* expected;
    };

    // The limit includes the dots. For 16 characters, 3 go to "..." and 13 remain: "/home/" (6) in
    // front and "/Curves" (7) behind. A text of exactly 10 is left alone at limit 10, and at 4 the
    // text is simply cut, without dots.
    for (const auto& c : { Case { "short", 10, "short" },
                           Case { "exactly10!", 10, "exactly10!" },
                           Case { "/home/user/.config/Sonvel/Curves", 16, "/home/.../Curves" },
                           Case { "abcdefghij", 4, "abcd" } })
    {
        EXPECT_EQ (shortenInMiddle (c.text, c.maxChars), c.expected) << c.text;
        EXPECT_LE (shortenInMiddle (c.text, c.maxChars).length(), c.maxChars);
    }

    const juce::File file ("/home/someone/.config/Sonvel/Curves/Cans Two (2).svcurve");
    // This folder is short enough to appear in full, unlike the one in the failed save above.
    EXPECT_EQ (fileTextForMessage (file), "Cans Two (2).svcurve\nin /home/someone/.config/Sonvel/Curves");
}

TEST_F (MessageBoxes, AMessageOrQuestionLeftOpenGoesWithItsWindowUnanswered)
{
    // One over the window, one over a dialog of the window, one question.
    editor->promptOpenCurve();
    testutils::pumpPendingMessages();
    auto* library = editor->getCurveLibraryWindow();
    ASSERT_NE (library, nullptr);
    // Owned by the library window, which itself belongs to the editor, so closing the editor has
    // to reach it through two levels.
    SonvelAlertWindow::showMessage (library, juce::MessageBoxIconType::WarningIcon, "Over The Library", "Message");
    SonvelAlertWindow::showMessage (editor.get(), juce::MessageBoxIconType::WarningIcon, "Over The Window", "Message");
    int answers = 0;
    // The callback refers to a local counter, so it counts even an answer given while the editor
    // is closing.
    SonvelAlertWindow::showQuestion (editor.get(), juce::MessageBoxIconType::QuestionIcon, "Question", "Message", "Do It", [&answers] (bool) { ++answers; });
    testutils::pumpPendingMessages();
    // The library and the three boxes make four. Without this check the zero below could come from
    // boxes that never opened.
    ASSERT_GE (juce::TopLevelWindow::getNumTopLevelWindows(), 4);

    closeEditor();
    // Keeps the message loop running for a while, so that a late callback or delayed deletion
    // shows up before the counts are checked.
    testutils::pumpMessagesFor (50);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0) << "a box outlived the window that opened it";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (answers, 0) << "a question answered itself for a window that has gone";
}
