#include "editor/EditorFixture.h"
#include "editor/FakeAnimationClock.h"
#include "editor/Screenshots.h"

// Pictures of the About card and of the start-up splash at chosen moments, for checking the
// drawing by eye. They go to the build's screenshot folder. A picture generator, not a test:
// built as editor_pictures and run by the "pictures" target, not by CTest.

class AboutSplashScreenshots : public EditorFixture
{
protected:
    testutils::FakeAnimationClock clock;
};

TEST_F (AboutSplashScreenshots, AboutCard)
{
    editor->toggleAboutOverlay();
    auto* overlay = editor->getAboutOverlay();
    ASSERT_NE (overlay, nullptr);
    overlay->getLogo().setClock (clock.get());

    const std::pair<double, const char*> frames[] = {
        { 0.5, "sonvel-about-0.5s.png" },
        { 1.5, "sonvel-about.png" },
    };

    for (const auto& [seconds, fileName] : frames)
    {
        clock.setSeconds (seconds);
        testutils::writeScreenshot (*editor, fileName);
    }
}

TEST_F (AboutSplashScreenshots, SplashFrames)
{
    closeEditor();
    setPreference ("prefShowStartupAnim", true);

    editor = std::make_unique<ZadaruzorOvovadidedAudioProcessorEditor> (*harness, DataRoot (root.getChild ("Sonvel")));
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_NE (editor->getSplash(), nullptr);
    editor->getSplash()->setClock (clock.get());

    const std::pair<double, const char*> frames[] = {
        { 0.3, "sonvel-splash-0.3s.png" },
        { 1.0, "sonvel-splash-1.0s.png" },
        { 2.0, "sonvel-splash-2.0s.png" },
    };

    for (const auto& [seconds, fileName] : frames)
    {
        clock.setSeconds (seconds);
        testutils::writeScreenshot (*editor, fileName);
    }
}
