#include "editor/EditorFixture.h"
#include "editor/FakeAnimationClock.h"
#include "editor/PeerMouse.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/OverlayGeometry.h"

// The About card through the real window: clicks go through the window's peer, so they
// land wherever the framework's hit-testing puts them.

class AboutOverlay : public EditorFixture
{
protected:
    juce::Point<int> titleCentre()
    {
        return widget<AboutHotspotComponent> ("aboutHotspot").getBounds().getCentre();
    }

    // Gives null if the click did not open the card, so callers assert on the result before using
    // it.
    AboutOverlayComponent* openByClickingTheTitle()
    {
        mouse.click (*editor, titleCentre());
        return editor->getAboutOverlay();
    }

    testutils::PeerMouse mouse;
};

TEST_F (AboutOverlay, AClickOnTheTitleOpensTheCardOverTheWholeWindow)
{
    editor->setSize (ZadaruzorOvovadidedAudioProcessorEditor::minimumWidth, ZadaruzorOvovadidedAudioProcessorEditor::minimumHeight);

    auto* overlay = openByClickingTheTitle();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
    // The version the build gives the plug-in, which is the project's.
    EXPECT_EQ (juce::String (JucePlugin_VersionString), SONVEL_PROJECT_VERSION);
    // In full, as the host's plug-in list names it: "1.0" beside a host's 1.0.0 read as
    // another version.
    EXPECT_EQ (overlay->getVersionLine(), juce::String ("Version: ") + SONVEL_PROJECT_VERSION);

    // The 416 x 214 card is centred in the 760 x 520 window, the logo on its right.
    EXPECT_EQ (aboutCardBounds (overlay->getLocalBounds()), juce::Rectangle<float> (172.0f, 153.0f, 416.0f, 214.0f));
    EXPECT_EQ (overlay->getLogo().getBounds(), juce::Rectangle<int> (422, 217, 150, 86));

    // Nothing of the window is reachable under it.
    const auto playCentre = button ("playReferenceButton").getBounds().getCentre();
    EXPECT_TRUE (overlay == editor->getComponentAt (playCentre) || overlay->isParentOf (editor->getComponentAt (playCentre)));
}

TEST_F (AboutOverlay, APressAnywhereClosesItWithoutReachingTheWindowBeneath)
{
    struct Case
    {
        const char* where;
        std::function<juce::Point<int> (AboutOverlayComponent&)> point;
    };

    const Case cases[] = {
        { "the card", [] (AboutOverlayComponent& o) { return aboutCardBounds (o.getLocalBounds()).getCentre().toInt() - juce::Point<int> (60, 0); } },
        { "the logo", [] (AboutOverlayComponent& o) { return o.getLogo().getBounds().getCentre(); } },
        { "the Play button", [this] (AboutOverlayComponent&) { return button ("playReferenceButton").getBounds().getCentre(); } },
        // The press lands on the overlay and closes it; its release must not reopen it
        // through the title hotspot that is uncovered by then.
        { "the title", [this] (AboutOverlayComponent&) { return titleCentre(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        auto* overlay = openByClickingTheTitle();
        ASSERT_NE (overlay, nullptr);

        mouse.click (*editor, c.point (*overlay));
        testutils::pumpPendingMessages();

        EXPECT_EQ (editor->getAboutOverlay(), nullptr);
        EXPECT_EQ (requestedNoiseMode(), NoiseMode::off);
        EXPECT_FALSE (editor->isReferencePlaying());
    }
}

TEST_F (AboutOverlay, StaysOnTopWhenTheWindowIsResized)
{
    auto* overlay = openByClickingTheTitle();
    ASSERT_NE (overlay, nullptr);

    editor->setSize (1200, 800);

    EXPECT_EQ (overlay->getBounds(), editor->getContentArea());
    // The union is wider than the editor by as much as the overlay sticks out. One pixel is
    // allowed for rounding, since getBoundsInParent includes the component's transform.
    EXPECT_LE (editor->getLocalBounds().getUnion (overlay->getBoundsInParent()).getWidth() - editor->getWidth(), 1);
    EXPECT_GE (overlay->getBoundsInParent().getHeight(), editor->getHeight() - 1) << "covers the whole window";

    const auto infoPanelCentre = widget<juce::Component> ("selectedBandInfo").getBoundsInParent().getCentre();
    auto* hit = editor->getComponentAt (infoPanelCentre);
    EXPECT_TRUE (hit == overlay || overlay->isParentOf (hit));
}

TEST_F (AboutOverlay, TheLogoPlaysOnceAndEveryOpeningStartsItAgain)
{
    testutils::FakeAnimationClock clock;

    auto* overlay = openByClickingTheTitle();
    ASSERT_NE (overlay, nullptr);
    auto& logo = overlay->getLogo();
    logo.setClock (clock.get());

    clock.setSeconds (1.49);
    // Real time passes here while the fake clock stands at 1.49, just short of the 1.5 second run,
    // so the logo must keep going.
    testutils::pumpMessagesFor (100);
    EXPECT_TRUE (logo.isAnimating());

    clock.setSeconds (1.5);
    EXPECT_TRUE (testutils::pumpMessagesUntil ([&logo] { return ! logo.isAnimating(); }));
    EXPECT_NE (editor->getAboutOverlay(), nullptr) << "the card stays until it is clicked";

    editor->toggleAboutOverlay();
    ASSERT_EQ (editor->getAboutOverlay(), nullptr);

    editor->toggleAboutOverlay();
    ASSERT_NE (editor->getAboutOverlay(), nullptr);
    // The earlier overlay and logo variables belong to the closed card, so the new one is asked
    // for again.
    EXPECT_TRUE (editor->getAboutOverlay()->getLogo().isAnimating());
    // The new logo runs in real time here, so the check leaves room for a slow machine but would
    // still catch a count carried on from 1.5.
    EXPECT_LT (editor->getAboutOverlay()->getLogo().getElapsedSeconds(), 1.0);
}
