// Message-thread cost of band edits reaching the curve and everything that shows it: host
// automation of the band parameters, delivered one change at a time as a host does from its
// own message thread, and a drag on the graph. Each run is 1,000 band changes through a real
// window (not on screen, so painting, which the peer coalesces, is left out).
#include "editor/graph/FrequencyGraphComponent.h"
#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

namespace juce
{
// Internal to JUCE on Linux but exported; the benchmarks, like the tests, are built without
// modal loops, so this is how pending messages get delivered.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int changesPerRun = 1000;

void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** A prepared processor with its window open over a library in a temporary folder. */
struct OpenWindow
{
    juce::TemporaryFile root;
    std::unique_ptr<ZadaruzorOvovadidedAudioProcessor> processor = std::make_unique<ZadaruzorOvovadidedAudioProcessor>();
    std::unique_ptr<ZadaruzorOvovadidedAudioProcessorEditor> editor;

    OpenWindow()
    {
        processor->prepareToPlay (48000.0, 512);
        processor->getValueTreeState().state.setProperty ("prefShowStartupAnim", false, nullptr);
        editor = std::make_unique<ZadaruzorOvovadidedAudioProcessorEditor> (*processor, DataRoot (root.getFile().getChildFile ("Sonvel")));
        editor->setSize (ZadaruzorOvovadidedAudioProcessorEditor::defaultWidth, ZadaruzorOvovadidedAudioProcessorEditor::defaultHeight);
        deliverPendingMessages();
    }

    ~OpenWindow()
    {
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        deliverPendingMessages();
        processor->releaseResources();
        root.getFile().deleteRecursively();
    }

    FrequencyGraphComponent& graph() { return *dynamic_cast<FrequencyGraphComponent*> (editor->findChildWithID ("graph")); }
};

/** Gains that differ from one change to the next, so every change is a real one. */
float automatedGain (int change)
{
    return (float) ((change * 7) % 13 - 6) * 0.5f + 0.3f;
}

void automatedBandChanges (benchmark::State& state)
{
    OpenWindow window;
    auto& tree = window.processor->getValueTreeState();
    std::array<juce::RangedAudioParameter*, kNumBands> bands {};

    for (int band = 0; band < kNumBands; ++band)
        bands[(size_t) band] = tree.getParameter (ParameterIds::band (band));

    int change = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < changesPerRun; ++i, ++change)
        {
            auto* parameter = bands[(size_t) (change % kNumBands)];
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (automatedGain (change)));
            deliverPendingMessages();
        }
    }

    // The window must really have followed the host, or the figure measures nothing.
    const auto last = change - 1;

    if (std::abs (window.editor->getDocument().shownBandValue (last % kNumBands) - automatedGain (last)) > 0.05f)
        state.SkipWithError ("the window did not follow the automated band");

    state.SetItemsProcessed ((int64_t) state.iterations() * changesPerRun);
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt, juce::ModifierKeys buttons, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             buttons,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downAt,
             now,
             1,
             dragged };
}

void draggedBandChanges (benchmark::State& state)
{
    OpenWindow window;
    auto& graph = window.graph();
    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    constexpr int band = 12;

    for (auto _ : state)
    {
        // One gesture per run: a press, 1,000 moves and the release, as a long drag is.
        const auto start = graph.getNodePosition (band);
        graph.mouseDown (mouseEventAt (graph, start, start, leftButton, false));

        for (int i = 0; i < changesPerRun; ++i)
        {
            const auto at = start.translated (0.0f, (float) ((i * 7) % 41 - 20));
            graph.mouseDrag (mouseEventAt (graph, at, start, leftButton, true));
        }

        graph.mouseUp (mouseEventAt (graph, start, start, {}, true));
        deliverPendingMessages();
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * changesPerRun);
}
} // namespace

BENCHMARK (automatedBandChanges)->Unit (benchmark::kMillisecond);
BENCHMARK (draggedBandChanges)->Unit (benchmark::kMillisecond);
