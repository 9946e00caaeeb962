#include "editor/EditorFixture.h"

// Renders the window to PNG files for the README and for checking the look by eye:
// the default size, the minimum size and fine-tune mode, each with a curve open that has
// unsaved changes so every display shows something. Pictures go to SONVEL_SCREENSHOT_DIR.

namespace
{
juce::File screenshotFolder()
{
    return juce::File (SONVEL_SCREENSHOT_DIR);
}

void writePng (juce::Component& component, const juce::String& fileName)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = screenshotFolder().getChildFile (fileName);

    ASSERT_TRUE (screenshotFolder().createDirectory());
    file.deleteFile();

    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    std::cout << "wrote " << file.getFullPathName() << std::endl;
}
} // namespace

class EditorScreenshots : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();

        BandGains gains { -1.5f, -1.0f, -0.5f, 0.0f, 0.8f, 1.5f, 1.2f, 0.5f, 0.0f, -0.5f, -1.0f, -0.6f,
                          0.0f, 0.5f, 1.5f, 2.5f, 3.0f, 2.0f, 0.5f, -1.0f, -2.5f, -3.0f, -2.0f, -1.0f };
        openCurve ("Studio Headphones", gains, 0.72f);
        editor->getBandSlider (15).setValue (2.0, juce::sendNotificationSync);

        for (int band = 0; band < 14; ++band)
            document().statistics.bandCalibrated[(size_t) band] = true;

        editor->selectBand (15);
        testutils::pumpPendingMessages();
    }
};

TEST_F (EditorScreenshots, DefaultSize)
{
    writePng (*editor, "sonvel-editor.png");
}

TEST_F (EditorScreenshots, MinimumSize)
{
    editor->setSize (ZadaruzorOvovadidedAudioProcessorEditor::minimumWidth, ZadaruzorOvovadidedAudioProcessorEditor::minimumHeight);
    testutils::pumpPendingMessages();
    writePng (*editor, "sonvel-editor-minimum.png");
}

TEST_F (EditorScreenshots, FineTuneMode)
{
    click ("fineTuneToggle");
    waitForTimerTick();
    click ("flatButton");
    writePng (*editor, "sonvel-editor-fine-tune.png");
}
