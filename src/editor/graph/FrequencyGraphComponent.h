#pragma once

#include "curve/CurveDocument.h"
#include "editor/graph/AppliedResponses.h"
#include "editor/graph/BandEditing.h"
#include "editor/graph/NodeGesture.h"
#include "engine/BandLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CalibrationSession;
class ZadaruzorOvovadidedAudioProcessor;

/** The graph of the correction curve with one draggable node per band: the centre of the
    calibration workflow.

    Pressing and holding a node while the reference noise plays switches the processor to
    that band's noise, dragging matches the band's loudness to the reference, releasing goes
    back to the reference. In fine-tune mode an Alt-press auditions the band over the music.

    The graph keeps no gains of its own: it reads every node from the curve document (the
    selected ear's value on a per-ear curve), edits a band there, and repaints when the
    document tells it of a change, whoever made it. A press plays through the calibration
    session; the window is reached only through BandEditing (the preferences, the selected
    band, the undo gestures, the transport). The applied band values and the sample rate come
    from the processor. Where things are drawn and hit comes from GraphGeometry, what a held
    node does from NodeGesture, and the drawing from its layers (GraphBackdrop, CurveLayers,
    NodeLayer, CalibrationMarks). */
class FrequencyGraphComponent : public juce::Component,
                                public juce::SettableTooltipClient,
                                private CurveDocument::Listener
{
public:
    /** What a press plays (the band over the reference, an audition) is the session's to do. */
    FrequencyGraphComponent (CurveDocument& document, BandEditing& bands, CalibrationSession& session, ZadaruzorOvovadidedAudioProcessor& processor);

    /** The graph's help, shown as its tooltip while the pointer rests on empty plot area away
        from every node (and node tooltips are on). */
    static const char* const defaultTooltip;

    //==============================================================================
    void paint (juce::Graphics&) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** In a guided match the wheel moves the band being matched, 0.5 dB a notch (0.1 with
        Shift); the keys do too (GuidedKeys). Nodes take no press then: the match is blind. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The graph from the keyboard, once Tab has brought the focus to it: Left and Right
        choose the band; holding Up or Down moves it by 0.1 dB a step (1 dB with Shift) and,
        like holding its node, plays its band noise while the reference plays, one undo step
        per hold; Delete or Backspace sets it to 0 dB, as a double-click does. */
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;

    static constexpr float keyStepDb = 0.1f;
    static constexpr float largeKeyStepDb = 1.0f;

    //==============================================================================
    /** Where the node of `band` is drawn right now, in the graph's own coordinates. */
    juce::Point<float> getNodePosition (int band) const;

    /** The plot inside the frame and the label gutters. */
    juce::Rectangle<float> getPlotArea() const;

    /** The plot's range in dB either side of 0: the correction limit, or more while the
        equaliser applies more (up to the band limit), so that line is never cut off. */
    float getGainRange() const;

    /** Reads the band values the equaliser applies (the band parameters) and the processor's
        sample rate; recomputes the drawn response when they changed. True when it did, so
        the caller repaints. */
    bool refreshAppliedResponse();

    const AppliedResponseCurve& getAppliedResponse() const noexcept { return appliedResponses.both(); }

    /** Whether the equaliser plays a per-ear curve, drawn as a response line for each ear. */
    bool isShowingEarResponses() const noexcept { return appliedResponses.isShowingEars(); }

    int getHoveredBand() const noexcept { return hoveredBand; }
    int getDraggedBand() const noexcept { return gesture.getBand(); }
    int getAuditionedBand() const noexcept { return gesture.getAuditionedBand(); }

    /** Drag events keep arriving at this interval while the mouse is held still. */
    static constexpr int dragAutoRepeatMs = 30;

private:
    BandGains readNodeGains() const;
    int bandAt (juce::Point<float> position) const;
    void setHoveredBand (int band);
    juce::String nodeTooltip (int band) const;
    void updateTooltip (juce::Point<float> position);

    // The curve on screen follows every change of the document, whoever made it.
    void bandValueChanged (int) override { repaint(); }
    void documentChanged() override { repaint(); }

    CurveDocument& document;
    BandEditing& bands;
    CalibrationSession& session;
    ZadaruzorOvovadidedAudioProcessor& processor;
    AppliedResponses appliedResponses;
    NodeGesture gesture;

    int hoveredBand = -1;
    float dragStartY = 0.0f;

    CurveDocument::Subscription documentSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyGraphComponent)
};
