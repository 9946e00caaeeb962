// A curve calibrated in a Precise guided session, through a host's project: the host saves its
// state with the curve open, a fresh instance restores it, and that instance's window shows
// the curve with every match and the same confidence. What the window holds is read the way a
// user would see it (the header's pixels) and the way the plug-in keeps it (Commit, then the
// autosave file it writes).
#include "HostTestSupport.h"
#include "ScreenProbe.h"
#include "curve/GuidedRecord.h"
#include "editor/window/EditorLayout.h"
#include "support/StateChunkInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using hosttest::pump;

constexpr int windowWidth = 980, windowHeight = 560;

/** A finished Precise record: three matches a band around values on the parameters' 0.1 dB
    grid, spreads that differ from band to band, and a fourth match where three spread over
    3 dB, as the session asks for one there. */
GuidedRecord preciseRecord()
{
    GuidedRecord record;
    record.repeats = GuidedRecord::Repeats::precise;
    record.seed = 20250101u;

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto mean = 0.1f * (float) (((band * 7) % 61) - 30);

        if (band % 8 == 3)
        {
            for (const auto d : { -2.0f, -0.5f, 0.5f, 2.0f })
                record.addMatch (band, mean + d);
        }
        else
        {
            const auto d = 0.1f * (float) (2 + band % 6);

            for (const auto m : { -d, 0.0f, d })
                record.addMatch (band, mean + m);
        }
    }

    return record;
}

juce::String fixed (float value)
{
    return juce::String (value, 6);
}

/** A curve file as the plug-in writes one, with or without its guided record. */
juce::String curveText (const juce::String& name, const GuidedRecord& record, bool withRecord)
{
    juce::StringArray gains, matches;

    for (int band = 0; band < kNumBands; ++band)
    {
        gains.add (fixed (record.mean (band)));
        juce::StringArray values;

        for (int m = 0; m < record.getNumMatches (band); ++m)
            values.add (fixed (record.matches[(size_t) band][(size_t) m]));

        matches.add (values.joinIntoString (";"));
    }

    juce::String text = "# Sonvel Curve v1\r\nname=" + name + "\r\nmasterGain=0.750000\r\ngains=" + gains.joinIntoString (",") + "\r\n";

    if (withRecord)
        text << "guidedRepeats=precise\r\nguidedSeed=" << juce::String ((juce::uint64) record.seed) << "\r\nguidedPlan=\r\nguidedMatches=" << matches.joinIntoString (",") << "\r\n";

    return text;
}

/** The plug-in's files for the test: settings without the splash or the last curve, and the
    two curves. What was there comes back after. */
class PlantedFiles
{
public:
    explicit PlantedFiles (const GuidedRecord& record)
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Sonvel");
        settings = root.getChildFile ("settings.xml");
        existed = settings.existsAsFile();
        savedSettings = settings.loadFileAsString();
        guided = root.getChildFile ("Curves").getChildFile ("Guided Trip.svcurve");
        plain = root.getChildFile ("Curves").getChildFile ("Plain Trip.svcurve");

        guided.getParentDirectory().createDirectory();
        guided.replaceWithText (curveText ("Guided Trip", record, true));
        plain.replaceWithText (curveText ("Plain Trip", record, false));
        settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SonvelSettings prefShowStartupAnim=\"0\" prefLoadLastCurve=\"0\"/>\n");
    }

    ~PlantedFiles()
    {
        for (auto& curve : { guided, plain })
        {
            curve.deleteFile();
            curve.withFileExtension ("autosave").deleteFile();
        }

        if (existed)
            settings.replaceWithText (savedSettings);
        else
            settings.deleteFile();
    }

    juce::File guided, plain;

private:
    juce::File settings;
    bool existed = false;
    juce::String savedSettings;
};

/** A project that opens `curve`, with the band parameters at the curve's values (as a host
    saved it with the curve open): the instance's own chunk with the tree replaced. */
juce::MemoryBlock projectOpening (juce::AudioPluginInstance& instance, const juce::File& curve, const GuidedRecord& record)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    auto project = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (project == nullptr || project->getChildByName ("IComponent") == nullptr)
        return {};

    juce::String tree = "<PARAMETERS activeCurveName=\"" + curve.getFileNameWithoutExtension() + "\" activeCurveFile=\"" + curve.getFileName() + "\" prefShowStartupAnim=\"0\">";

    for (int band = 0; band < kNumBands; ++band)
        tree << "<PARAM id=\"band" << band << "\" value=\"" << fixed (record.mean (band)) << "\"/>";

    tree << "</PARAMETERS>";

    auto* component = project->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (testutils::stateChunkFromFuzzInput (tree.toRawUTF8(), tree.getNumBytesAsUTF8()).toBase64Encoding());
    juce::MemoryBlock projectState;
    juce::AudioProcessor::copyXmlToBinary (*project, projectState);
    return projectState;
}

struct HostedWindow
{
    juce::AudioPluginInstance& instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    explicit HostedWindow (juce::AudioPluginInstance& i)
        : instance (i)
        , editor (i.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->setSize (windowWidth, windowHeight);
        editor->setTopLeftPosition ({ 0, 0 });
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~HostedWindow()
    {
        if (editor != nullptr)
            instance.editorBeingDeleted (editor.get());
    }
};

/** The pixels of `area` in a window picture. */
std::vector<juce::uint32> cut (const std::vector<juce::uint32>& pixels, juce::Rectangle<int> area)
{
    std::vector<juce::uint32> part;

    if (pixels.size() != (size_t) (windowWidth * windowHeight))
        return part;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            part.push_back (pixels[(size_t) (y * windowWidth + x)]);

    return part;
}

/** The header's two metric lines once the window has drawn them: the picture is taken again
    until two in a row agree, so a repaint still on its way is not mistaken for the text. */
std::vector<juce::uint32> headerOf (hosttest::ScreenProbe& screen, HostedWindow& window)
{
    const auto area = EditorLayout::compute ({ 0, 0, windowWidth, windowHeight }, false).headerMetrics;
    std::vector<juce::uint32> last;

    for (int attempt = 0; attempt < 30; ++attempt)
    {
        pump (100);
        auto now = cut (screen.capture (*window.editor, windowWidth, windowHeight), area);

        if (! now.empty() && now == last)
            return now;

        last = std::move (now);
    }

    return last;
}

/** A key's value in a curve file's text. */
juce::String valueOf (const juce::String& text, const juce::String& key)
{
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.upToFirstOccurrenceOf ("=", false, false).trim().equalsIgnoreCase (key))
            return line.fromFirstOccurrenceOf ("=", false, false).trim();

    return {};
}

juce::StringArray listOf (const juce::String& text, const juce::String& key)
{
    juce::StringArray items;
    items.addTokens (valueOf (text, key), ",", "");
    return items;
}
} // namespace

TEST (HostedGuidedCurve, APreciseCurveComesBackFromTheHostProjectWithItsMatchesConfidenceAndHeader)
{
    hosttest::ScreenProbe screen;

    if (! screen.isOpen())
        GTEST_SKIP() << "no display";

    const auto record = preciseRecord();
    PlantedFiles files (record);
    juce::VST3PluginFormat format;

    // The session's curve open in a first instance; the host saves the project.
    juce::MemoryBlock project;
    std::vector<juce::uint32> header;
    {
        auto first = hosttest::instantiate (format);
        ASSERT_NE (first, nullptr);
        const auto opening = projectOpening (*first, files.guided, record);
        ASSERT_FALSE (opening.isEmpty());
        first->setStateInformation (opening.getData(), (int) opening.getSize());
        HostedWindow window (*first);
        ASSERT_NE (window.editor, nullptr);
        header = headerOf (screen, window);
        first->getStateInformation (project);
    }

    // The same values calibrated freely show the free score in the header instead: the
    // pictures tell the two texts apart.
    {
        auto plain = hosttest::instantiate (format);
        ASSERT_NE (plain, nullptr);
        const auto opening = projectOpening (*plain, files.plain, record);
        plain->setStateInformation (opening.getData(), (int) opening.getSize());
        HostedWindow window (*plain);
        ASSERT_NE (window.editor, nullptr);
        const auto plainHeader = headerOf (screen, window);
        ASSERT_EQ (plainHeader.size(), header.size());
        EXPECT_NE (plainHeader, header) << "the guided header differs from the free one";
    }

    // A fresh instance restores the project.
    auto restored = hosttest::instantiate (format);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), (int) project.getSize());

    for (int band = 0; band < kNumBands; ++band)
    {
        auto* parameter = hosttest::findParameter (*restored, "Band " + juce::String (band));
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->getValue() * 24.0f - 12.0f, record.mean (band), 0.01f) << "the host's band " << band;
    }

    {
        HostedWindow window (*restored);
        ASSERT_NE (window.editor, nullptr);
        EXPECT_EQ (headerOf (screen, window), header) << "the header shows what it showed before the project was saved";

        // Commit writes what the window holds to the autosave file.
        const auto commit = EditorLayout::compute ({ 0, 0, windowWidth, windowHeight }, false).commitButton;
        const auto autosave = files.guided.withFileExtension ("autosave");
        // Opening the project's curve may have autosaved it already; only Commit writes it now.
        ASSERT_TRUE (autosave.deleteFile());
        screen.click (*window.editor, commit.getCentre());

        for (int i = 0; i < 40 && ! autosave.existsAsFile(); ++i)
            pump (50);

        ASSERT_TRUE (autosave.existsAsFile()) << "Commit wrote the autosave";
    }

    const auto text = files.guided.withFileExtension ("autosave").loadFileAsString();
    EXPECT_EQ (valueOf (text, "guidedRepeats"), "precise");
    EXPECT_EQ (valueOf (text, "guidedPlan"), "") << "a finished session";
    const auto gains = listOf (text, "gains");
    const auto matches = listOf (text, "guidedMatches");
    const auto confidence = listOf (text, "guidedConfidence");
    ASSERT_EQ (gains.size(), kNumBands);
    ASSERT_EQ (matches.size(), kNumBands);
    ASSERT_EQ (confidence.size(), kNumBands);

    for (int band = 0; band < kNumBands; ++band)
    {
        SCOPED_TRACE (band);
        juce::StringArray values;
        values.addTokens (matches[band], ";", "");
        ASSERT_EQ (values.size(), record.getNumMatches (band));

        for (int m = 0; m < values.size(); ++m)
            EXPECT_NEAR (values[m].getFloatValue(), record.matches[(size_t) band][(size_t) m], 1.0e-5f);

        EXPECT_NEAR (gains[band].getFloatValue(), record.mean (band), 1.0e-4f) << "the mean of the matches";
        EXPECT_NEAR (confidence[band].getFloatValue(), record.confidence (band), 1.0e-5f);
    }
}
