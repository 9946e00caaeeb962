#include "editor/EditorFixture.h"
#include "editor/Screenshots.h"

// Renders the window to PNG files for the README and for checking the look by eye:
// the default size, the minimum size and fine-tune mode, each with a curve open that has
// unsaved changes so every display shows something. Pictures go to SONVEL_SCREENSHOT_DIR.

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
    testutils::writeScreenshot (*editor, "sonvel-editor.png");
}

TEST_F (EditorScreenshots, MinimumSize)
{
    editor->setSize (ZadaruzorOvovadidedAudioProcessorEditor::minimumWidth, ZadaruzorOvovadidedAudioProcessorEditor::minimumHeight);
    testutils::pumpPendingMessages();
    testutils::writeScreenshot (*editor, "sonvel-editor-minimum.png");
}

TEST_F (EditorScreenshots, FineTuneMode)
{
    click ("fineTuneToggle");
    waitForTimerTick();
    click ("flatButton");
    testutils::writeScreenshot (*editor, "sonvel-editor-fine-tune.png");
}

TEST_F (EditorScreenshots, GraphInHighContrastAtSixDecibels)
{
    // The other look of the graph: brighter grid and labels, a +-6 dB range, no region labels,
    // a hovered node beside the selected one.
    setPreference ("prefHighContrast", true);
    setPreference ("prefMaxRecommendedCorrection", 1);
    setPreference ("prefShowRegionLabels", false);

    auto& graph = widget<FrequencyGraphComponent> ("graph");
    const auto hovered = editor->getLocalPoint (&graph, graph.getNodePosition (17));
    editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                         hovered,
                                         {},
                                         juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation,
                                         juce::Time::currentTimeMillis());
    testutils::pumpPendingMessages();
    ASSERT_EQ (graph.getHoveredBand(), 17);

    testutils::writeScreenshot (graph, "sonvel-graph-high-contrast.png");
}
