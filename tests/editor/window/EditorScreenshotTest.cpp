#include "editor/EditorFixture.h"
#include "editor/PeerMouse.h"
#include "editor/Screenshots.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

// The window at its minimum, default and maximum sizes, in calibration and in fine-tune mode,
// each with a curve open that has unsaved changes so every display shows something. Each
// picture is checked for what a user must be able to see in it (every control whole and
// reachable, every caption readable, the playing one of Flat / Current unmistakable) and
// then written to SONVEL_SCREENSHOT_DIR for the README's docs folder.

namespace
{
/** WCAG relative luminance, for contrast ratios between two fills. */
double relativeLuminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v) {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** Whether `text` set in `font` fits `width` pixels in at most `maxLines` lines, breaking only
    between words: a word wider than the width, or more lines than there is room for, would be
    squeezed or cut. */
bool fitsInLines (const juce::String& text, const juce::Font& font, float width, int maxLines)
{
    const auto words = juce::StringArray::fromTokens (text, " ", {});
    const auto space = font.getStringWidthFloat (" ");
    int lines = 1;
    float lineWidth = 0.0f;

    for (const auto& word : words)
    {
        const auto w = font.getStringWidthFloat (word);

        if (w > width)
            return false;

        if (lineWidth > 0.0f && lineWidth + space + w > width)
        {
            ++lines;
            lineWidth = w;
        }
        else
        {
            lineWidth += (lineWidth > 0.0f ? space : 0.0f) + w;
        }
    }

    return lines <= maxLines;
}

struct WindowSize
{
    int width, height;
    const char* name;
};

const WindowSize windowSizes[] = { { 760, 520, "760x520" }, { 980, 560, "980x560" }, { 1200, 700, "1200x700" }, { 1800, 1100, "1800x1100" } };
} // namespace

class EditorScreenshots : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();

        BandGains gains { -1.5f, -1.0f, -0.5f, 0.0f, 0.8f, 1.5f, 1.2f, 0.5f, 0.0f, -0.5f, -1.0f, -0.6f, 0.0f, 0.5f, 1.5f, 2.5f, 3.0f, 2.0f, 0.5f, -1.0f, -2.5f, -3.0f, -2.0f, -1.0f };
        openCurve ("Studio Headphones", gains, 0.72f);
        editor->getDocument().setBandValue (15, 2.0);

        for (int band = 0; band < 14; ++band)
            document().markBandCalibrated (band);

        editor->selectBand (15);
        testutils::pumpPendingMessages();
    }

    void setMode (bool fineTune)
    {
        if (editor->isFineTuneModeOn() != fineTune)
            click ("fineTuneToggle");

        waitForModeLayout();
    }

    juce::StringArray controlsShown()
    {
        juce::StringArray ids { "curvePicker", "menuButton", "commitButton", "flatButton", "currentButton", "fineTuneToggle", "graph", "masterGainSlider", "selectedBandInfo" };

        if (! editor->isFineTuneModeOn())
            ids.addArray ({ "playReferenceButton", "guidedButton", "stopButton", "noiseBox", "bandWidthBox" });

        return ids;
    }

    /** Every control lies inside the window, is the component a click at its centre reaches,
        and shows its caption whole. */
    void expectEveryControlWholeAndReachable()
    {
        for (const auto& id : controlsShown())
        {
            SCOPED_TRACE (id.toStdString());
            auto& control = widget<juce::Component> (id);
            ASSERT_TRUE (control.isShowing());
            ASSERT_FALSE (control.getBounds().isEmpty());
            EXPECT_TRUE (editor->getLocalBounds().contains (control.getBoundsInParent()));

            auto* hit = editor->getComponentAt (control.getBoundsInParent().getCentre());
            EXPECT_TRUE (hit == &control || control.isParentOf (hit)) << "a click on it lands elsewhere";
        }

        auto& lookAndFeel = editor->getLookAndFeel();

        for (const auto* id : { "playReferenceButton", "guidedButton", "stopButton", "commitButton", "flatButton", "currentButton" })
        {
            auto& b = dynamic_cast<juce::TextButton&> (button (id));

            if (! b.isShowing())
                continue;

            // LookAndFeel_V2::drawButtonText's indents, up to two lines.
            const auto font = lookAndFeel.getTextButtonFont (b, b.getHeight());
            const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
            const auto corner = std::min (b.getHeight(), b.getWidth()) / 2;
            const auto indent = std::min (fontHeight, 2 + corner / 2);
            EXPECT_TRUE (fitsInLines (b.getButtonText(), font, (float) (b.getWidth() - 2 * indent), 2)) << id << " \"" << b.getButtonText() << "\"";
        }

        auto& toggle = button ("fineTuneToggle");
        EXPECT_LE (makeFont (12.0f).getStringWidthFloat (toggle.getButtonText()),
                   (float) SonvelLookAndFeel::toggleCaptionArea (toggle.getLocalBounds()).getWidth());

        for (const auto* id : { "noiseBox", "bandWidthBox" })
        {
            auto& box = widget<CompactComboBox> (id);

            if (! box.isShowing())
                continue;

            for (int item = 1; item <= box.getNumItems(); ++item)
            {
                box.setSelectedId (item, juce::dontSendNotification);
                auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
                ASSERT_NE (label, nullptr);

                const auto area = SonvelLookAndFeel::labelTextArea (*label);
                const auto font = lookAndFeel.getLabelFont (*label);
                const auto caption = box.captionFor ((float) area.getWidth(), font);
                EXPECT_TRUE (caption == box.getItemText (item - 1) || caption == box.getCompactCaption (item)) << id;
                EXPECT_LE (font.getStringWidthFloat (caption), (float) area.getWidth()) << id << " \"" << caption << "\"";
            }
        }

        comboBox ("noiseBox").setSelectedId (1, juce::dontSendNotification);
        comboBox ("bandWidthBox").setSelectedId (1, juce::dontSendNotification);
    }

    /** A pixel of the button's fill: left of its caption, inside the rounded corners. */
    juce::Colour fillOf (const juce::Image& image, const char* id)
    {
        const auto bounds = button (id).getBoundsInParent();
        return image.getPixelAt (bounds.getX() + 5, bounds.getCentreY());
    }
};

TEST_F (EditorScreenshots, EveryControlIsWholeReadableAndReachableAtEverySizeAndMode)
{
    for (const auto fineTune : { false, true })
    {
        setMode (fineTune);

        for (const auto& size : windowSizes)
        {
            SCOPED_TRACE (juce::String (size.name) + (fineTune ? " fine-tune" : " calibration"));
            editor->setSize (size.width, size.height);
            testutils::pumpPendingMessages();

            expectEveryControlWholeAndReachable();

            const auto picture = juce::String ("sonvel-editor-") + size.name + (fineTune ? "-fine-tune.png" : "-calibration.png");
            testutils::writeScreenshot (*editor, picture);

            if (size.width == ZadaruzorOvovadidedAudioProcessorEditor::defaultWidth && ! fineTune)
                testutils::writeScreenshot (*editor, "sonvel-editor.png");
        }
    }
}

TEST_F (EditorScreenshots, ThePlayingOneOfFlatAndCurrentIsUnmistakable)
{
    setMode (true);

    for (const auto flat : { true, false, true })
    {
        click (flat ? "flatButton" : "currentButton");

        // A click flashes the button's pressed look for a moment; the picture is of the rest state.
        ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return button ("flatButton").getState() == juce::Button::buttonNormal
                                                                   && button ("currentButton").getState() == juce::Button::buttonNormal; }));
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto active = fillOf (image, flat ? "flatButton" : "currentButton");
        const auto inactive = fillOf (image, flat ? "currentButton" : "flatButton");

        EXPECT_GE (contrastRatio (active, inactive), 3.0) << active.toDisplayString (false) << " against " << inactive.toDisplayString (false);
        EXPECT_GT (active.getRed(), 200) << "an accent fill";
        EXPECT_LT (std::abs (inactive.getRed() - Palette::panel.getRed()), 12) << "the other stays a plain panel: " << inactive.toDisplayString (false);
    }
}

TEST_F (EditorScreenshots, GraphInHighContrastAtSixDecibels)
{
    // The other look of the graph: brighter grid and labels, a +-6 dB range, no region labels,
    // a hovered node beside the selected one.
    setPreference ("prefHighContrast", true);
    setPreference ("prefMaxRecommendedCorrection", 1);
    setPreference ("prefShowRegionLabels", false);

    auto& graph = widget<FrequencyGraphComponent> ("graph");
    testutils::PeerMouse mouse;
    mouse.moveTo (graph, graph.getNodePosition (17).toInt());
    ASSERT_EQ (graph.getHoveredBand(), 17);

    const auto image = graph.createComponentSnapshot (graph.getLocalBounds(), true, 1.0f);
    const auto hovered = graph.getNodePosition (17).roundToInt();
    const auto selected = graph.getNodePosition (15).roundToInt();

    EXPECT_GT (image.getPixelAt (hovered.x, hovered.y).getBlue(), 200) << "the hovered node is cyan";
    // The selected band's edit is not committed yet, so its node is drawn hollow: the amber is
    // on its ring.
    int selectedRed = 0;

    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
            selectedRed = std::max (selectedRed, (int) image.getPixelAt (selected.x + dx, selected.y + dy).getRed());

    EXPECT_GT (selectedRed, 200) << "the selected node is amber";

    // The +3 dB grid line, away from labels and the curve, is the brightened high-contrast one.
    const auto plot = graph.getPlotArea();
    const auto gridY = juce::roundToInt (GraphGeometry::gainToY (3.0f, 6.0f, plot));
    const auto gridX = juce::roundToInt (GraphGeometry::frequencyToX (40.0, plot));
    EXPECT_GT (image.getPixelAt (gridX, gridY).getBrightness(), Palette::outline.getBrightness());

    testutils::writeScreenshot (graph, "sonvel-graph-high-contrast.png");
}

TEST_F (EditorScreenshots, AMutedSecondInstanceSaysSoAcrossTheTopUntilItTakesOver)
{
    ASSERT_TRUE (harness->holdsSingleInstance()) << "the fixture's processor is the first instance";
    EXPECT_FALSE (widget<juce::Component> ("mutedBanner").isVisible());

    testutils::ProcessorHarness second;
    ASSERT_FALSE (second->holdsSingleInstance());
    second->getValueTreeState().state.setProperty ("prefShowStartupAnim", false, nullptr);

    ZadaruzorOvovadidedAudioProcessorEditor mutedWindow (*second, DataRoot (root.getChild ("Sonvel")));
    mutedWindow.addToDesktop (0);
    mutedWindow.setVisible (true);
    testutils::pumpPendingMessages();
    dismissAlertWindows();

    auto* banner = dynamic_cast<WindowNotice*> (mutedWindow.findChildWithID ("mutedBanner"));
    ASSERT_NE (banner, nullptr);

    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (size.name);
        mutedWindow.setSize (size.width, size.height);

        EXPECT_TRUE (banner->isShowing());
        EXPECT_EQ (banner->getMessage(), "Another Sonvel instance is active: this one is muted. Close the other one to use this one.");
        EXPECT_GE (banner->getHeight(), banner->getPreferredHeight (banner->getWidth())) << "the text is whole";

        // Above the graph, with nothing on top of it (in window pixels: a large window draws
        // its content magnified).
        const auto bannerBox = banner->getBoundsInParent();
        const auto graphBounds = mutedWindow.findChildWithID ("graph")->getBoundsInParent();
        EXPECT_LT (bannerBox.getBottom(), graphBounds.getY());
        EXPECT_EQ (mutedWindow.getComponentAt (bannerBox.getCentre()), &mutedWindow) << "it takes no clicks";

        const auto image = mutedWindow.createComponentSnapshot (mutedWindow.getLocalBounds(), true, 1.0f);
        // The frame's top line, wherever a magnified window's antialiasing puts it.
        auto edge = image.getPixelAt (bannerBox.getCentreX(), bannerBox.getY());

        for (int y = bannerBox.getY() + 1; y <= bannerBox.getY() + 2; ++y)
            if (image.getPixelAt (bannerBox.getCentreX(), y).getRed() > edge.getRed())
                edge = image.getPixelAt (bannerBox.getCentreX(), y);

        EXPECT_GT (edge.getRed(), 180) << "an amber frame: " << edge.toDisplayString (false);

        int textPixels = 0;

        for (int x = bannerBox.getX() + 20; x < bannerBox.getRight() - 20; ++x)
            if (image.getPixelAt (x, bannerBox.getCentreY()).getBrightness() > 0.6f)
                ++textPixels;

        EXPECT_GT (textPixels, 40) << "light text across the banner";
    }

    testutils::writeScreenshot (mutedWindow, "sonvel-editor-muted-instance.png");

    // Once the playing instance has gone, this one takes over, and the notice (whose advice
    // that was) goes, giving its room back to the graph.
    const auto graphTopWhileMuted = mutedWindow.findChildWithID ("graph")->getY();
    closeEditor();
    harness.processor.reset();
    EXPECT_TRUE (testutils::pumpMessagesUntil ([&] { return ! banner->isVisible(); }, 2000));
    EXPECT_TRUE (second->holdsSingleInstance());
    EXPECT_LT (mutedWindow.findChildWithID ("graph")->getY(), graphTopWhileMuted);

    second->editorBeingDeleted (&mutedWindow);
}
