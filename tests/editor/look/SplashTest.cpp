#include "editor/EditorFixture.h"
#include "editor/FakeAnimationClock.h"
#include "editor/PeerMouse.h"
#include "editor/look/OverlayGeometry.h"

// The start-up splash in the real window, its time driven by a fake clock, so the test
// decides when 2.45 s have passed while the window's own 60 Hz timer does the work.

class Startup : public EditorFixture
{
protected:
    void SetUp() override {}

    /** Opens the window and hands the splash the fake clock before any of its timer ticks
        or the posted start-up call can run. */
    void openEditorWithoutDeliveringMessages()
    {
        editor = std::make_unique<ZadaruzorOvovadidedAudioProcessorEditor> (*harness, DataRoot (root.getChild ("Sonvel")));
        editor->addToDesktop (0);
        editor->setVisible (true);

        if (auto* splash = editor->getSplash())
            splash->setClock (clock.get());
    }

    juce::AlertWindow* chooser() { return editor->getCurveCommands().getCurveDialog(); }

    /** Whether a press at `position` would land on `overlay` (or something inside it). */
    bool isCoveredBy (juce::Component* overlay, juce::Point<int> position)
    {
        auto* hit = editor->getComponentAt (position);
        return overlay != nullptr && (hit == overlay || overlay->isParentOf (hit));
    }

    testutils::FakeAnimationClock clock;
    testutils::PeerMouse mouse;
};

class StartupSplash : public Startup
{
protected:
    void SetUp() override
    {
        setPreference ("prefShowStartupAnim", true);
        openEditorWithoutDeliveringMessages();
    }
};

TEST_F (StartupSplash, CoversTheWindowAndHoldsTheChooserBackUntilItEnds)
{
    auto* splash = editor->getSplash();
    ASSERT_NE (splash, nullptr);
    EXPECT_TRUE (editor->isSplashShowing());
    EXPECT_EQ (splash->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (isCoveredBy (splash, widget<juce::Component> ("selectedBandInfo").getBounds().getCentre()));

    // The posted start-up call arrives while the splash shows: the chooser only waits.
    testutils::pumpMessagesFor (100);
    EXPECT_TRUE (editor->isStartupChooserPending());
    ASSERT_EQ (editor->getSplash(), splash);
    EXPECT_EQ (chooser(), nullptr);

    clock.setSeconds (2.44);
    testutils::pumpMessagesFor (100);
    EXPECT_EQ (editor->getSplash(), splash);
    EXPECT_TRUE (editor->isSplashShowing());
    EXPECT_EQ (chooser(), nullptr);

    clock.setSeconds (2.45);
    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return editor->getSplash() == nullptr; }));
    EXPECT_FALSE (editor->isSplashShowing());
    EXPECT_FALSE (editor->isStartupChooserPending());

    ASSERT_NE (chooser(), nullptr);
    EXPECT_EQ (chooser()->getName(), "Sonvel");
}

TEST_F (StartupSplash, AClickOrEscapeSkipsItAndTheClickReachesNothingBeneath)
{
    enum class Skip
    {
        clickOnPlay,
        clickOnTitle,
        escape
    };

    for (const auto skip : { Skip::clickOnPlay, Skip::clickOnTitle, Skip::escape })
    {
        SCOPED_TRACE ((int) skip);

        if (editor == nullptr)
            openEditorWithoutDeliveringMessages();

        ASSERT_NE (editor->getSplash(), nullptr);
        testutils::pumpMessagesFor (50);
        ASSERT_TRUE (editor->isSplashShowing()) << "the fake clock stands still; only the user ends it here";

        if (skip == Skip::clickOnPlay)
            mouse.click (*editor, button ("playReferenceButton").getBounds().getCentre());
        else if (skip == Skip::clickOnTitle)
            mouse.click (*editor, widget<AboutHotspotComponent> ("aboutHotspot").getBounds().getCentre());
        else
            editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));

        EXPECT_TRUE (testutils::pumpMessagesUntil ([this] { return editor->getSplash() == nullptr; }, 1000)) << "the splash stayed";
        EXPECT_FALSE (editor->isSplashShowing());
        EXPECT_EQ (requestedNoiseMode(), NoiseMode::off) << "the click went through to Play";
        EXPECT_EQ (editor->getAboutOverlay(), nullptr) << "the click went through to the title";

        // The start-up goes on as after a splash that ran out: the chooser follows.
        EXPECT_TRUE (testutils::pumpMessagesUntil ([this] { return chooser() != nullptr; }, 1000));

        closeEditor();
        dismissAlertWindows();
    }
}

TEST_F (StartupSplash, StaysOnTopOfTheAboutCardAndOfAResizedLayout)
{
    auto* splash = editor->getSplash();
    ASSERT_NE (splash, nullptr);

    const auto coversTheWindow = [this, splash] {
        for (auto* id : { "aboutHotspot", "selectedBandInfo", "graph", "menuButton" })
            if (! isCoveredBy (splash, widget<juce::Component> (id).getBoundsInParent().getCentre()))
                return false;

        // The card is laid out in the window's designed units and drawn magnified.
        return isCoveredBy (splash, (aboutCardBounds (editor->getContentArea()).getCentre() * editor->getContentScale()).toInt());
    };

    editor->toggleAboutOverlay();
    EXPECT_TRUE (coversTheWindow());

    editor->setSize (1100, 700);
    EXPECT_EQ (splash->getBounds(), editor->getContentArea());
    EXPECT_TRUE (coversTheWindow());
}

TEST_F (StartupSplash, ClosingTheWindowDuringTheSplashRunsNothingAfterwards)
{
    // Before and after the posted start-up call has been delivered.
    for (const bool deliverStartupCall : { false, true })
    {
        SCOPED_TRACE (deliverStartupCall ? "start-up call delivered" : "start-up call pending");

        if (editor == nullptr)
            openEditorWithoutDeliveringMessages();

        if (deliverStartupCall)
            testutils::pumpPendingMessages();

        clock.setSeconds (3.0);
        closeEditor();
        testutils::pumpMessagesFor (100);

        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
        clock.setSeconds (0.0);
    }
}

//==============================================================================
TEST_F (Startup, WithoutTheSplashTheChooserRunsAsSoonAsTheStartupCallArrives)
{
    setPreference ("prefShowStartupAnim", false);
    openEditorWithoutDeliveringMessages();

    EXPECT_EQ (editor->getSplash(), nullptr);
    EXPECT_FALSE (editor->isSplashShowing());
    EXPECT_EQ (chooser(), nullptr);

    testutils::pumpPendingMessages();

    EXPECT_FALSE (editor->isStartupChooserPending());
    ASSERT_NE (chooser(), nullptr);
    EXPECT_EQ (chooser()->getName(), "Sonvel");
}
