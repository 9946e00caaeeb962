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

    /** Beside Play: the guided session's menu (Precise, Quick, Resume, Verify). */
    juce::Rectangle<int> guidedButton;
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

    /** The ear box, at the right end of the master row in both modes: which ear is worked on
        matters to calibration and to fine-tuning alike. */
    juce::Rectangle<int> earBox;
    juce::Rectangle<int> selectedBandInfo;

    /** "Safe headroom" and the gain it applies, one under the other at the right end of the
        band-info row, below the ear box: both are about what reaches the ears. */
    juce::Rectangle<int> headroomToggle;
    juce::Rectangle<int> headroomGainLabel;

    /** Set when the row is too narrow for the two noise boxes: they sit at the right end of
        the master row instead, and the master gain slider is shorter by their width. */
    bool calibrationBoxesInMasterRow = false;

    /** In fine-tune mode, the part of the controls row the calibration controls leave: a
        line on how to fine-tune goes there. Empty in calibration mode or when too narrow. */
    juce::Rectangle<int> fineTuneHint;

    /** Across the top of the graph's place, only for an instance that is muted. */
    juce::Rectangle<int> mutedBanner;

    /** In fine-tune mode the five calibration controls (Play, Guided, Stop, noise and width boxes)
        get empty bounds: they only make sense while the test noise can play. */
    static EditorLayout compute (juce::Rectangle<int> localBounds, bool fineTuneMode, bool showMutedBanner = false);

    /** Widths of the controls row's controls. The full widths are the window's own, except
        that a row with room to spare widens the band-width box (up to 200 pixels) so that
        "Calibration (Q=1.2)" reads in full; a row too narrow for them takes controls one by
        one to their compact widths, and when even that is too wide, moves the two boxes out
        of the row. No control ever gets less than
        its compact width, so none is cut or unreachable at any size the window allows. */
    struct RowWidths
    {
        int play = 140, guided = guidedWidth, stop = 84, noise = 110, bandWidth = 160;
        int toggle = 220, ab = 92, commit = 120;
        bool boxesInRow = true;
    };

    static RowWidths fitControlsRow (int rowWidth, bool fineTuneMode);

    /** How much larger than designed the window draws everything. The layout is designed at
        the default size; a window larger than that in both directions is the designed window
        magnified (fonts, controls and graph alike) by the smaller of its two growth ratios, so
        a big window keeps the proportions of the default one instead of stretching the graph
        and leaving fixed-size text and empty bands. Smaller windows are laid out as they are
        (1). Magnification stops at `maximumScale`. */
    static float contentScale (juce::Rectangle<int> localBounds);

    /** The area laid out for a window of `localBounds` drawn at `scale`: the window's size in
        designed units. */
    static juce::Rectangle<int> contentArea (juce::Rectangle<int> localBounds, float scale);

    static constexpr int designWidth = 980;
    static constexpr int designHeight = 560;
    static constexpr float maximumScale = 2.0f;
    static constexpr int minimumFineTuneHintWidth = 280;

    /** "Play Full-Band Reference" in two lines of the row's button font, with the framework's
        indents. */
    static constexpr int compactPlayWidth = 118;

    /** "Guided" whole in the row's button font, with the framework's indents; it has no
        shorter form, so it is the same at every width. */
    static constexpr int guidedWidth = 70;
    static constexpr int compactStopWidth = 64;
    static constexpr int compactNoiseBoxWidth = 84;
    static constexpr int compactBandWidthBoxWidth = 104;
    static constexpr int roomyBandWidthBoxWidth = 200;
    static constexpr int compactToggleWidth = 184;
    static constexpr int compactABWidth = 76;
    static constexpr int earBoxWidth = 108;
    static constexpr int headroomWidth = 128;
    static constexpr int compactCommitWidth = 104;
    static constexpr int mutedBannerHeight = 32;
    static constexpr int minimumGroupGap = 10;

    static constexpr int margin = 12;
    static constexpr int headerHeight = 56;
    static constexpr int minimumGraphHeight = 260;
    static constexpr int heightBelowGraph = 172;
    static constexpr int controlsRowHeight = 42;
    static constexpr int bottomBlockHeight = 112;
};
