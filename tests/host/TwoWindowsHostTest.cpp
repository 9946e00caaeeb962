// Two instances of the VST3 in one host process, both with their windows open, as a DAW runs
// two tracks with the plug-in: closing either window leaves the other one alive. The host
// hands one run loop to every editor; the plug-in's timers, repaints and X events are all
// serviced through it.
#include "HostTestSupport.h"
#include "ScreenProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int wideWidth = 980, wideHeight = 560;
constexpr int narrowWidth = 760, narrowHeight = 520;

// "Play Full-Band Reference" in the window at its default size.
const juce::Point<int> playButtonInWideWindow { 80, 407 };

using hosttest::pump;
using hosttest::ScreenProbe;

/** The user's files the window reads at start-up, set so that it reopens a curve of the
    test's own without the splash: the window shows the graph at once and takes clicks (the
    start-up chooser would be a dialog over it). Each window gets a curve of its own, as a
    curve open in one window is not opened in another. The files that were there come back
    after. */
class StartupFiles
{
public:
    StartupFiles()
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Sonvel");
        settings = root.getChildFile ("settings.xml");
        lastActive = root.getChildFile ("last_active_curve.txt");
        curves[0] = root.getChildFile ("Curves").getChildFile ("Two Windows.svcurve");
        curves[1] = root.getChildFile ("Curves").getChildFile ("Two Windows B.svcurve");

        for (auto* file : { &settings, &lastActive })
            saved.push_back ({ *file, file->existsAsFile(), file->loadFileAsString() });

        curves[0].getParentDirectory().createDirectory();
        juce::StringArray zeros;
        for (int band = 0; band < 24; ++band)
            zeros.add ("0.000000");
        for (auto& curve : curves)
            curve.replaceWithText ("# Sonvel Curve v1\r\nname=" + curve.getFileNameWithoutExtension() + "\r\nmasterGain=0.750000\r\ngains=" + zeros.joinIntoString (",") + "\r\n");
        settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SonvelSettings prefShowStartupAnim=\"0\" prefLoadLastCurve=\"1\"/>\n");
        lastActive.replaceWithText (curves[0].getFileName());
    }

    /** The next window to open reopens the second curve. */
    void reopenSecondCurveNext() { lastActive.replaceWithText (curves[1].getFileName()); }

    ~StartupFiles()
    {
        for (auto& curve : curves)
        {
            curve.deleteFile();
            curve.withFileExtension ("autosave").deleteFile();
        }

        for (auto& file : saved)
        {
            if (file.existed)
                file.file.replaceWithText (file.text);
            else
                file.file.deleteFile();
        }
    }

private:
    struct Saved
    {
        juce::File file;
        bool existed;
        juce::String text;
    };

    juce::File settings, lastActive;
    juce::File curves[2];
    std::vector<Saved> saved;
};

/** One instance with its window open where the host puts it. */
struct HostedWindow
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    void open (juce::Point<int> topLeft)
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void close()
    {
        instance->editorBeingDeleted (editor.get());
        editor.reset();
    }
};

/** Output level of a block of the host's audio (a tone, or silence). */
float outputPeak (juce::AudioPluginInstance& instance, bool tone)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (channel, i, tone ? 0.2f * (float) std::sin (0.1 * i) : 0.0f);

    instance.processBlock (buffer, midi);
    return buffer.getMagnitude (0, 512);
}

/** Whether the output passes the level within the time, while the host's message loop runs. */
bool outputWithin (juce::AudioPluginInstance& instance, bool tone, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    for (;;)
    {
        if (outputPeak (instance, tone) > 0.01f)
            return true;

        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        pump (10);
    }
}

/** Share of pixels that differ between the new picture and the same area of the old one. */
double changedShare (const std::vector<juce::uint32>& before, int beforeWidth, const std::vector<juce::uint32>& after, int width, int height)
{
    int changed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            changed += before[(size_t) (y * beforeWidth + x)] != after[(size_t) (y * width + x)] ? 1 : 0;

    return (double) changed / (width * height);
}

/** Share of the picture's pixels that are not its most common colour: a window the plug-in drew
    has text, lines and panels; a cleared one is one colour. */
double drawnShare (const std::vector<juce::uint32>& pixels)
{
    std::map<juce::uint32, int> counts;
    for (auto p : pixels)
        ++counts[p];

    int most = 0;
    for (auto& [colour, count] : counts)
        most = juce::jmax (most, count);

    return 1.0 - (double) most / (double) pixels.size();
}

/** The amber bar at the left end of the window's notice ("this one is muted"), across the top
    of the graph's place; with no notice, the graph's dark panel is there. */
int noticeBarPixels (const std::vector<juce::uint32>& pixels, int width)
{
    int count = 0;
    for (int y = 80; y < 112; ++y)
    {
        for (int x = 8; x < 26; ++x)
        {
            const auto p = pixels[(size_t) (y * width + x)];
            const auto red = (p >> 16) & 0xff, green = (p >> 8) & 0xff, blue = p & 0xff;
            count += red > 200 && green > 130 && blue < 90 ? 1 : 0;
        }
    }

    return count;
}

void savePicture (const std::vector<juce::uint32>& pixels, int width, int height, const juce::String& name)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000u | pixels[(size_t) (y * width + x)]));

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

enum class Closing
{
    playingOne,
    mutedOne
};

class TwoWindowsInOneHost : public ::testing::TestWithParam<Closing>
{
};
} // namespace

TEST_P (TwoWindowsInOneHost, TheWindowLeftOpenRepaintsAnswersClicksAndPlays)
{
    ScreenProbe screen;
    if (! screen.isOpen())
        GTEST_SKIP() << "no display";

    StartupFiles startupFiles;
    juce::VST3PluginFormat format;
    HostedWindow first, second;
    first.instance = hosttest::instantiate (format);
    second.instance = hosttest::instantiate (format);
    ASSERT_NE (first.instance, nullptr);
    ASSERT_NE (second.instance, nullptr);
    ASSERT_GT (outputPeak (*first.instance, true), 0.01f) << "the first instance plays";
    ASSERT_FALSE (outputWithin (*second.instance, true, 100)) << "the second one is muted";

    // Side by side as far as the screen allows; the survivor is the top one, not covered.
    const auto closingPlaying = GetParam() == Closing::playingOne;
    auto& survivor = closingPlaying ? second : first;
    auto& closing = closingPlaying ? first : second;
    survivor.open ({ 0, 0 });
    pump (400);
    startupFiles.reopenSecondCurveNext();
    closing.open ({ 300, 600 });
    pump (800);

    closing.close();
    closing.instance.reset();
    pump (200);

    if (closingPlaying)
        EXPECT_TRUE (outputWithin (*survivor.instance, true, 1000)) << "the muted one takes over within a second";
    else
        EXPECT_GT (outputPeak (*survivor.instance, true), 0.01f);

    // A click on "Play Full-Band Reference": the reference noise comes out over silence.
    ASSERT_FALSE (outputWithin (*survivor.instance, false, 50));
    screen.click (*survivor.editor, playButtonInWideWindow);
    EXPECT_TRUE (outputWithin (*survivor.instance, false, 1000)) << "the window answers a click";

    const auto before = screen.capture (*survivor.editor, wideWidth, wideHeight);
    ASSERT_EQ (before.size(), (size_t) (wideWidth * wideHeight));

    survivor.editor->setSize (narrowWidth, narrowHeight);
    pump (500);
    const auto after = screen.capture (*survivor.editor, narrowWidth, narrowHeight);
    ASSERT_EQ (after.size(), (size_t) (narrowWidth * narrowHeight));
    savePicture (after, narrowWidth, narrowHeight, closingPlaying ? "two-windows-survivor-was-muted.png" : "two-windows-survivor-was-playing.png");

    // Laid out again for the smaller size: not the old picture cut off, nor a cleared window.
    EXPECT_GT (changedShare (before, wideWidth, after, narrowWidth, narrowHeight), 0.2) << "repainted within 0.5 s of the resize";
    EXPECT_GT (drawnShare (after), 0.2);
    EXPECT_EQ (noticeBarPixels (after, narrowWidth), 0) << "no notice that the window is muted";

    survivor.close();
    pump (100);
}

INSTANTIATE_TEST_SUITE_P (EitherOrder,
                          TwoWindowsInOneHost,
                          ::testing::Values (Closing::playingOne, Closing::mutedOne),
                          [] (const ::testing::TestParamInfo<Closing>& testInfo) { return std::string (testInfo.param == Closing::playingOne ? "ClosingThePlayingOne" : "ClosingTheMutedOne"); });
