#include "editor/EditorFixture.h"
#include "editor/PeerMouse.h"
#include "editor/Screenshots.h"
#include "editor/graph/FrequencyGraphComponent.h"
#include "editor/graph/GraphGeometry.h"
#include "storage/CurveFile.h"
#include "support/ResponseMeasurement.h"

// One ear at a time through the real window: the ear box separates the ears, the graph edits
// the chosen ear, the noise follows it, and undo, a closed window and a restored project all
// give the ears back as they were.

namespace
{
BandGains withBand (int band, float gain)
{
    BandGains gains {};
    gains[(size_t) band] = gain;
    return gains;
}
} // namespace

class PerEarWindow : public EditorFixture
{
protected:
    void chooseEar (int ear) { comboBox ("earBox").setSelectedId (ear + 1, juce::sendNotificationSync); }

    FrequencyGraphComponent& graph() { return widget<FrequencyGraphComponent> ("graph"); }

    /** Drags `band`'s node up by `gainDb` at the default range and sensitivity. */
    void dragNodeUp (int band, float gainDb)
    {
        auto& g = graph();
        const auto start = g.getNodePosition (band).roundToInt();
        const auto pixels = juce::roundToInt (gainDb * g.getPlotArea().getHeight() / 24.0f);
        mouse.moveTo (g, start);
        mouse.press (g, start);
        mouse.press (g, start.translated (0, -pixels));
        mouse.release (g, start.translated (0, -pixels));
    }

    EarGains shownCurve() { return document().workingCurve(); }

    juce::MemoryBlock projectState()
    {
        juce::MemoryBlock chunk;
        harness->getStateInformation (chunk);
        return chunk;
    }

    void restoreProject (const juce::MemoryBlock& chunk)
    {
        harness->setStateInformation (chunk.getData(), (int) chunk.getSize());
        testutils::pumpMessagesUntil ([] { return false; }, 300);
    }

    testutils::PeerMouse mouse;
};

TEST_F (PerEarWindow, TheEarBoxSeparatesTheGraphEditsThatEarAndUndoTakesItBackStepByStep)
{
    openCurve ("Cans", withBand (6, 2.0f));
    const auto& control = harness->getControlBlock();

    chooseEar (1);
    EXPECT_TRUE (document().getWorkingEars().perEar);
    EXPECT_EQ (control.selectedEar.load(), Ear::left) << "the noise plays in the left ear";

    dragNodeUp (6, 2.0f);
    auto ears = shownCurve();
    EXPECT_GT (ears.left[6], 3.5f) << "the left ear followed the drag";
    EXPECT_NEAR (ears.right[6], 2.0f, 1.0e-4f) << "the right ear stayed";
    EXPECT_NEAR (graph().getNodePosition (6).y, GraphGeometry::nodePosition (6, ears.left[6], 12.0f, graph().getPlotArea()).y, 0.5f)
        << "the node sits on the left ear's value";
    EXPECT_NEAR (control.noiseBandGains[6].load(), ears.left[6], 1.0e-4f) << "the band noise plays the left ear's value";
    EXPECT_TRUE (document().getEarStatistics()[0].bandCalibrated[6]) << "the left ear's band is calibrated";
    EXPECT_FALSE (document().getEarStatistics()[1].bandCalibrated[6]) << "the right ear's is not";
    EXPECT_EQ (document().activeStatistics().getNumCalibratedBands(), 1) << "the progress counts the left ear's bands";

    // The right ear's own edit, then a commit: both ears reach the equaliser and the autosave.
    chooseEar (2);
    EXPECT_EQ (control.selectedEar.load(), Ear::right);
    dragNodeUp (12, -1.0f);
    ears = shownCurve();
    EXPECT_LT (ears.right[12], -0.5f);
    EXPECT_NEAR (ears.left[12], 0.0f, 1.0e-4f);

    click ("commitButton");
    EXPECT_TRUE (harness->isPerEar());

    for (int band : { 6, 12 })
    {
        const auto shared = harness.get (ParameterIds::band (band));
        EXPECT_NEAR (shared + harness->getEarOffsets (Ear::left)[(size_t) band], ears.left[(size_t) band], 1.0e-4f) << band;
        EXPECT_NEAR (shared + harness->getEarOffsets (Ear::right)[(size_t) band], ears.right[(size_t) band], 1.0e-4f) << band;
    }

    juce::String name;
    EarGains saved;
    float master = 0.0f;
    ASSERT_TRUE (readCurveEars (autosaveFile ("Cans"), name, saved, master));
    EXPECT_TRUE (saved.perEar);
    EXPECT_NEAR (saved.left[6], ears.left[6], 1.0e-5f);
    EXPECT_NEAR (saved.right[12], ears.right[12], 1.0e-5f);

    // Undo: the right ear's drag, the left ear's drag, the separation (choosing the other ear
    // of a curve already separated changes no value and is no step of its own).
    editor->undoEdit();
    EXPECT_NEAR (shownCurve().right[12], 0.0f, 1.0e-4f);
    EXPECT_NEAR (shownCurve().left[6], ears.left[6], 1.0e-4f);
    editor->undoEdit();
    EXPECT_TRUE (document().getWorkingEars().perEar);
    EXPECT_NEAR (shownCurve().left[6], 2.0f, 1.0e-4f);
    editor->undoEdit();
    EXPECT_FALSE (document().getWorkingEars().perEar);
    EXPECT_EQ (comboBox ("earBox").getSelectedId(), 1) << "the box shows both ears again";
    EXPECT_EQ (control.selectedEar.load(), Ear::both);

    for (int i = 0; i < 3; ++i)
        editor->redoEdit();

    EXPECT_EQ (shownCurve(), ears);
}

TEST_F (PerEarWindow, ClosingTheWindowAndRestoringAProjectGiveTheEarsBack)
{
    openCurve ("Cans", {});
    const auto linkedProject = projectState();

    chooseEar (2);
    dragNodeUp (9, 3.0f);
    click ("commitButton");
    const auto ears = shownCurve();
    const auto perEarProject = projectState();

    closeEditor();
    openEditor();
    EXPECT_EQ (shownCurve(), ears);
    EXPECT_EQ (document().getSelectedEar(), Ear::right);
    EXPECT_EQ (comboBox ("earBox").getSelectedId(), 3);

    // The host reloads an older project with the window open: the ears follow it.
    restoreProject (linkedProject);
    EXPECT_FALSE (document().getWorkingEars().perEar);
    EXPECT_EQ (comboBox ("earBox").getSelectedId(), 1);

    restoreProject (perEarProject);
    EXPECT_TRUE (document().getWorkingEars().perEar);
    EXPECT_NEAR (shownCurve().right[9], ears.right[9], 1.0e-4f);
    EXPECT_NEAR (shownCurve().left[9], 0.0f, 1.0e-4f);

    // A window opened over a project without its memory (a fresh window after a reload) reads
    // the ears from the project.
    closeEditor();
    harness->takeEditorMemory();
    openEditor();
    EXPECT_TRUE (document().getWorkingEars().perEar);
    EXPECT_NEAR (shownCurve().right[9], ears.right[9], 1.0e-4f);
}

TEST_F (PerEarWindow, LinkEarsAsksWhichValuesBothEarsTakeAndIsOneUndoStep)
{
    openCurve ("Cans", {});
    chooseEar (1);
    dragNodeUp (4, 2.0f);
    const auto left = shownCurve().left[4];

    editor->getCurveCommands().askHowToLinkEars();
    auto* dialog = editor->getCurveCommands().getLinkEarsDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getNumButtons(), 4);
    dialog->exitModalState (1); // "Left Ear"
    testutils::pumpPendingMessages();

    EXPECT_FALSE (document().getWorkingEars().perEar);
    EXPECT_NEAR (shownCurve().right[4], left, 1.0e-4f);
    EXPECT_EQ (comboBox ("earBox").getSelectedId(), 1);

    editor->undoEdit();
    EXPECT_TRUE (document().getWorkingEars().perEar);
    EXPECT_NEAR (shownCurve().right[4], 0.0f, 1.0e-4f);
}

TEST_F (PerEarWindow, Picture)
{
    // Both ears drawn, the right one edited: its curve and nodes in its colour, the left ear
    // thinner, each ear's applied response, the band panel naming the ear.
    editor->setSize (980, 560);
    openCurve ("Studio Cans", {});
    chooseEar (1);

    for (const auto& [band, gain] : std::initializer_list<std::pair<int, float>> { { 3, 3.0f }, { 8, -2.0f }, { 14, 1.5f }, { 19, 4.0f } })
        dragNodeUp (band, gain);

    chooseEar (2);

    for (const auto& [band, gain] : std::initializer_list<std::pair<int, float>> { { 3, 1.0f }, { 10, -3.0f }, { 16, 3.0f }, { 20, -2.0f } })
        dragNodeUp (band, gain);

    click ("commitButton");
    testutils::pumpMessagesUntil ([] { return false; }, 200);
    ASSERT_TRUE (graph().isShowingEarResponses());

    const auto picture = testutils::writeScreenshot (*editor, "per-ear-980x560.png");

    // Both ear colours are in the graph.
    const auto plot = editor->getLocalArea (&graph(), graph().getPlotArea().toNearestInt());
    int leftPixels = 0, rightPixels = 0;

    for (int y = plot.getY(); y < plot.getBottom(); ++y)
    {
        for (int x = plot.getX(); x < plot.getRight(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            leftPixels += c.getBlue() > 200 && c.getRed() < 150 && c.getGreen() < 170 ? 1 : 0;
            rightPixels += c.getRed() > 200 && c.getGreen() < 140 && c.getBlue() < 120 ? 1 : 0;
        }
    }

    EXPECT_GT (leftPixels, 200);
    EXPECT_GT (rightPixels, 200);
}

TEST_F (PerEarWindow, TheCorrectionLimitBindsEveryEarAsAppliedAndDrawnAndUndoGivesTheEarsBack)
{
    // An imported right-ear curve reaching +12 dB, the left ear lower: the band parameters
    // hold their mean, each ear's offset the rest.
    BandGains left {}, right {};
    for (int band = 10; band <= 16; ++band)
    {
        left[(size_t) band] = 3.0f;
        right[(size_t) band] = 12.0f;
    }
    left[4] = -10.0f;
    right[4] = -4.0f;

    const auto imported = EarGains::separate (left, right);
    const auto split = imported.split();
    openCurve ("Imported", {});
    document().applyCurveValues (split.shared, 0.75f, split.offsets);
    ASSERT_TRUE (document().getWorkingEars().perEar);

    auto chosen = editor->readPreferences();
    chosen.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus6Db; // "±6 dB"
    editor->applyPreferences (chosen);
    constexpr float limit = 6.0f, tolerance = 0.1f;

    // What the window holds and draws for each ear.
    const auto limited = shownCurve();
    for (int ear : { 1, 2 })
    {
        chooseEar (ear);
        for (int band = 0; band < kNumBands; ++band)
        {
            const auto value = ear == 1 ? limited.left[(size_t) band] : limited.right[(size_t) band];
            EXPECT_LE (std::abs (value), limit + tolerance) << "ear " << ear << " band " << band;
            EXPECT_NEAR (graph().getNodePosition (band).y, GraphGeometry::nodePosition (band, juce::jlimit (-limit, limit, value), graph().getGainRange(), graph().getPlotArea()).y, 0.5f)
                << "ear " << ear << " band " << band << " is drawn inside the limit";
        }
    }
    EXPECT_NEAR (limited.right[12], 6.0f, 1.0e-4f);
    EXPECT_NEAR (limited.left[12], 3.0f, 1.0e-4f) << "an ear inside the limit keeps its value";
    EXPECT_NEAR (limited.left[4], -6.0f, 1.0e-4f);

    // What the equaliser plays after Commit, measured per ear at every band centre.
    click ("commitButton");
    std::vector<double> centres;
    for (int band = 0; band < kNumBands; ++band)
        centres.push_back (bandCentreFrequency (band));

    for (int channel : { 0, 1 })
    {
        const auto measured = testutils::measureGainsDb ([this] (auto& buffer) { harness.process (buffer); }, 44100.0, centres, 2, 512, 0.6, 2.0, channel);
        for (int band = 0; band < kNumBands; ++band)
            EXPECT_LE (std::abs (measured[(size_t) band]), limit + tolerance) << "channel " << channel << " band " << band;
    }

    // Raising the limit again moves nothing; undo gives the ears back as imported.
    chosen.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus12Db;
    editor->applyPreferences (chosen);
    EXPECT_NEAR (shownCurve().right[12], 6.0f, 1.0e-4f);
    editor->undoEdit(); // the commit changed no value; the limit's step
    for (int band = 0; band < kNumBands; ++band)
    {
        EXPECT_NEAR (shownCurve().left[(size_t) band], left[(size_t) band], 1.0e-4f) << band;
        EXPECT_NEAR (shownCurve().right[(size_t) band], right[(size_t) band], 1.0e-4f) << band;
    }
}
