#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where everything in the plug-in window goes, as plain integer rectangles, so the layout can
    be checked without a window. The window is laid out top to bottom: the header (title,
    metrics, progress, curve picker and menu), the graph, the controls row and the bottom block
    (master gain and the selected-band panel). Whatever height is left over stays empty between
    the controls row and the bottom block, so the graph never grows past a comfortable size. */
struct EditorLayout
{
    // Header and its four columns before their insets.
    juce::Rectangle<int> header;
    juce::Rectangle<int> headerLeftColumn;
    juce::Rectangle<int> metricsArea;
    juce::Rectangle<int> progressArea;
    juce::Rectangle<int> headerRightColumn;

    juce::Rectangle<int> accentStrip;
    juce::Rectangle<int> titleLabel;
    juce::Rectangle<int> aboutHotspot;
    juce::Rectangle<int> subtitleLabel;
    juce::Rectangle<int> headerMetrics;
    juce::Rectangle<int> calibrationProgress;
    juce::Rectangle<int> curvePicker;
    juce::Rectangle<int> menuButton;

    juce::Rectangle<int> graph;

    juce::Rectangle<int> controlsRow;
    juce::Rectangle<int> playReferenceButton;
    juce::Rectangle<int> stopButton;
    juce::Rectangle<int> noiseBox;
    juce::Rectangle<int> bandWidthBox;
    juce::Rectangle<int> fineTuneToggle;
    juce::Rectangle<int> flatButton;
    juce::Rectangle<int> currentButton;
    juce::Rectangle<int> commitButton;

    /** The unused band between the controls row and the bottom block. */
    juce::Rectangle<int> emptyGap;

    juce::Rectangle<int> bottomBlock;
    juce::Rectangle<int> masterGainLabel;
    juce::Rectangle<int> masterGainSlider;
    juce::Rectangle<int> selectedBandInfo;

    /** In fine-tune mode the four calibration controls (Play, Stop, noise and width boxes)
        get empty bounds: they only make sense while the test noise can play. */
    static EditorLayout compute (juce::Rectangle<int> localBounds, bool fineTuneMode);

    static constexpr int margin = 12;
    static constexpr int headerHeight = 56;
    static constexpr int minimumGraphHeight = 260;
    static constexpr int heightBelowGraph = 172;
    static constexpr int controlsRowHeight = 42;
    static constexpr int bottomBlockHeight = 112;
};
