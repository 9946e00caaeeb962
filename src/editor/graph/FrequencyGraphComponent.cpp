/*
 * Draws the correction curve's graph and turns mouse, wheel and key input into edits of its bands.
 * Each paint or hit test reads the band values from the document again and maps them through
 * GraphGeometry, so what is drawn and what can be pressed agree. Presses and arrow keys both go
 * through one NodeGesture, which has to be ended on release, on a new press or on loss of focus.
 * While the session is matching, painting, tooltips and node presses take an early way out, and
 * the wheel and GuidedKeys act on the session instead.
 */
#include "editor/graph/FrequencyGraphComponent.h"

#include "curve/CalibrationSession.h"
#include "curve/CurveDocument.h"

#include "editor/graph/CalibrationMarks.h"
#include "editor/graph/CurveLayers.h"
#include "editor/graph/GraphBackdrop.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GuidedKeys.h"
#include "editor/graph/NodeLayer.h"
#include "editor/look/DisplayTexts.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include "storage/Preferences.h"

const char* const FrequencyGraphComponent::defaultTooltip = "Graph editor:\n"
                                                            "- Drag nodes up/down to adjust gain\n"
                                                            "- Double-click a node to reset to 0 dB\n"
                                                            "- Calibration: click-and-hold a node to preview that band\n"
                                                            "- Fine Tune: Ctrl+Alt+Click (or Alt+Click) a node to audition";

FrequencyGraphComponent::FrequencyGraphComponent (CurveDocument& curveDocument,
                                                  BandEditing& bandEditing,
                                                  CalibrationSession& calibrationSession,
                                                  ZadaruzorOvovadidedAudioProcessor& audioProcessor)
    : document (curveDocument)
    , bands (bandEditing)
    , session (calibrationSession)
    , processor (audioProcessor)
    , gesture (curveDocument, bandEditing, calibrationSession)
    , documentSubscription (curveDocument.subscribe (*this))
{
    // Without this the component would not take keyboard focus, and the arrow keys would have
    // nothing to act on.
    setWantsKeyboardFocus (true);
}

//==============================================================================
juce::Rectangle<float> FrequencyGraphComponent::getPlotArea() const
{
    return GraphGeometry::plotArea (getLocalBounds().toFloat());
}

float FrequencyGraphComponent::getGainRange() const
{
    // Depends on the response last refreshed as well as on the preference, so the range can change
    // after refreshAppliedResponse().
    return appliedResponses.gainRange (correctionLimitDb (bands.readPreferences()));
}

BandGains FrequencyGraphComponent::readNodeGains() const
{
    BandGains gains {};

    for (int band = 0; band < kNumBands; ++band)
        gains[(size_t) band] = document.shownBandValue (band);

    return gains;
}

juce::Point<float> FrequencyGraphComponent::getNodePosition (int band) const
{
    const auto b = clampBand (band);
    return GraphGeometry::nodePosition (b, document.shownBandValue (b), getGainRange(), getPlotArea());
}

int FrequencyGraphComponent::bandAt (juce::Point<float> position) const
{
    // Tests against the same gains, range and plot that paint() uses. A negative result means no
    // node is there, which the callers check before they use the band.
    return GraphGeometry::hitTest (position, readNodeGains(), getGainRange(), getPlotArea());
}

bool FrequencyGraphComponent::refreshAppliedResponse()
{
    return appliedResponses.refresh (processor, document.isFineTuneModeOn());
}

//==============================================================================
void FrequencyGraphComponent::paint (juce::Graphics& g)
{
    const auto prefs = bands.readPreferences();
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = GraphGeometry::plotArea (bounds);
    // Refreshed before the range is read, because the range follows the applied response; the
    // other way round, this paint would scale the curve by the previous response.
    refreshAppliedResponse();
    const auto range = getGainRange();

    GraphBackdrop::paint (g, bounds, plot, range, prefs.prefHighContrast, prefs.prefShowRegionLabels);

    // A guided match is blind: no curve, no node, no number, only which band it is. A
    // verification step is shown the same way, so the check is as blind as the match.
    if (session.isMatching())
    {
        CalibrationMarks::paintGuidedBand (g, session, processor, plot);
        GraphBackdrop::paintAxisLabels (g, plot, range, prefs.prefHighContrast);
        return;
    }

    // Read once, so that the nodes, the curve through them and the confidence bars show the same
    // values within a paint.
    const auto gains = readNodeGains();
    const auto nodes = GraphGeometry::nodePositions (gains, range, plot);
    const auto curve = CurveLayers::curveThrough (nodes);

    // From here on the order of calls is the stacking order: fills lie under the lines, and the
    // edited curve goes over the applied responses and the other ears.
    if (prefs.prefShowCurveAreaFills)
        CurveLayers::paintAreaFills (g, curve, nodes, bounds, GraphGeometry::zeroLineY (plot));

    CurveLayers::paintAppliedResponses (g, appliedResponses, plot, range);
    CurveLayers::paintOtherEars (g, document, plot, range);
    CurveLayers::paintEditedCurve (g, curve, document);

    const auto selected = bands.getSelectedBand();

    // A negative selection means no band is selected and draws no guide line.
    if (prefs.prefShowGuideLine && selected >= 0)
        CurveLayers::paintGuideLine (g, nodes[(size_t) clampBand (selected)], plot);

    // Has to come before the node layer, which needs the returned mask to grey out nodes. It also
    // puts these marks beneath the nodes, while confidence bars and rings go on top.
    const auto unmatchable = CalibrationMarks::paintBalance (g, CalibrationMarks::Balance::of (processor), nodes, plot, range);
    NodeLayer::paint (g, nodes, selected, hoveredBand, unmatchable, document);
    CalibrationMarks::paintConfidence (g, document.activeStatistics().guided, gains, nodes, plot, range);
    CalibrationMarks::paintResiduals (g, session, nodes);

    // Last, so that the selected node's halo at either end of the plot never hides an axis label.
    GraphBackdrop::paintAxisLabels (g, plot, range, prefs.prefHighContrast);
}

void FrequencyGraphComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (session.isMatching())
    {
        GuidedKeys::applyWheel (session, wheel.deltaY, e.mods.isShiftDown());
        return;
    }

    // The base class hands the wheel on to the parent, so a surrounding view can still scroll.
    Component::mouseWheelMove (e, wheel);
}

//==============================================================================
juce::String FrequencyGraphComponent::nodeTooltip (int band) const
{
    auto text = juce::String (roundedBandFrequency (band)) + " Hz\n" + formatGainText (document.shownBandValue (band));
    // Negative stands for no confidence to show; zero is a real value and is printed.
    const auto confidence = document.activeStatistics().guided.confidence (band);

    if (confidence >= 0.0f)
        text << " " << guidedBandConfidenceText (confidence);

    if (document.getWorkingEars().perEar && document.getSelectedEar() != Ear::both)
        return earName (document.getSelectedEar()) + "\n" + text;

    return text;
}

void FrequencyGraphComponent::updateTooltip (juce::Point<float> position)
{
    // Read at every move, so turning tooltips off in the settings silences the graph from the
    // next movement on, the help text included.
    if (! bands.readPreferences().prefShowNodeTooltips || session.isMatching())
    {
        setTooltip ({});
        return;
    }

    // Dragging does not update hoveredBand, and the pointer may be far from the node by then, so
    // an active gesture names the band itself.
    const auto band = gesture.isActive() ? gesture.getBand() : hoveredBand;

    if (band >= 0)
        setTooltip (nodeTooltip (band));
    else if (GraphGeometry::isEmptyPlotArea (position, readNodeGains(), getGainRange(), getPlotArea()))
        setTooltip (defaultTooltip);
    else
        setTooltip ({});
}

void FrequencyGraphComponent::setHoveredBand (int band)
{
    // Mouse moves arrive in quick succession; only a change of band is worth a repaint.
    if (band == hoveredBand)
        return;

    hoveredBand = band;
    repaint();
}

void FrequencyGraphComponent::mouseEnter (const juce::MouseEvent& e)
{
    // A window that opens or moves under a resting pointer gets only this, no move.
    mouseMove (e);
}

void FrequencyGraphComponent::mouseMove (const juce::MouseEvent& e)
{
    // The hovered band is set first because updateTooltip() reads it.
    setHoveredBand (bandAt (e.position));
    updateTooltip (e.position);
}

void FrequencyGraphComponent::mouseExit (const juce::MouseEvent& e)
{
    setHoveredBand (-1);
    updateTooltip (e.position);
}

void FrequencyGraphComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto band = bandAt (e.position);

    if (band < 0 || session.isMatching())
        return;

    // Closes a hold begun from the keyboard before the same gesture object starts on the pressed
    // node.
    gesture.endKeyboard();
    gesture.begin (band, e.mods.isAltDown());
    dragStartY = e.position.y;

    // A user holding still to listen must keep the band noise levelled with the node, and the
    // value must keep following the pointer if the window scrolls or the host drops a move.
    beginDragAutoRepeat (dragAutoRepeatMs);
}

void FrequencyGraphComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! gesture.isActive())
        return;

    const auto prefs = bands.readPreferences();
    // The gain is worked out from the press position and the starting gain, not added up from
    // event to event. Auto-repeated events with the pointer at rest therefore give the same value
    // again instead of drifting.
    gesture.moveTo (GraphGeometry::dragGain (gesture.getStartGain(),
                                             dragStartY,
                                             e.position.y,
                                             getGainRange(),
                                             getPlotArea().getHeight(),
                                             GraphGeometry::sensitivityScale (prefs.prefCalibrationSensitivity)));

    // The tip beside the node must read the value it has now, not the one it was pressed at.
    updateTooltip (e.position);
    repaint();
}

void FrequencyGraphComponent::mouseUp (const juce::MouseEvent& e)
{
    // A release also arrives after a press that hit no node and began nothing. Ending comes before
    // the tooltip update, which then goes back to the hovered band.
    if (gesture.isActive())
        gesture.end();

    updateTooltip (e.position);
}

void FrequencyGraphComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto band = bandAt (e.position);

    if (band < 0 || session.isMatching())
        return;

    gesture.resetToZero (band);
    repaint();
    updateTooltip (e.position);
}

//==============================================================================
bool FrequencyGraphComponent::keyPressed (const juce::KeyPress& key)
{
    using juce::KeyPress;

    // Asked before the modifier check below, so a guided match sees every key first, whatever is
    // held with it.
    if (GuidedKeys::apply (session, key))
        return true;

    const auto mods = key.getModifiers();

    // Left unhandled so that shortcuts can travel on to the parent or host. Shift is let through,
    // since it picks the larger step.
    if (mods.isCommandDown() || mods.isAltDown() || mods.isCtrlDown())
        return false;

    // With nothing selected (-1) this gives band 0, so Right then selects band 1 and Up moves band
    // 0.
    const auto selected = juce::jlimit (0, kNumBands - 1, bands.getSelectedBand());

    if (key.isKeyCode (KeyPress::leftKey) || key.isKeyCode (KeyPress::rightKey))
    {
        // The band under a held key stays the one being moved.
        if (! gesture.isActive())
        {
            // Stops at both ends rather than wrapping round: Left on band 0 stays on band 0.
            bands.selectBand (juce::jlimit (0, kNumBands - 1, selected + (key.isKeyCode (KeyPress::rightKey) ? 1 : -1)));
            repaint();
        }

        return true;
    }

    if (key.isKeyCode (KeyPress::upKey) || key.isKeyCode (KeyPress::downKey))
    {
        // Shift with Down, for example, gives -1 * 1.0, a step of -1 dB; Up alone gives +0.1 dB.
        const auto step = mods.isShiftDown() ? largeKeyStepDb : keyStepDb;
        const auto direction = key.isKeyCode (KeyPress::upKey) ? 1.0f : -1.0f;

        if (gesture.stepKey (selected, direction * step))
            repaint();

        // Counted as handled even when the step asked for no repaint, so the arrow does not go on
        // to another component.
        return true;
    }

    // During a hold or a drag the key is passed over and reported as unhandled, leaving the moving
    // band alone.
    if ((key.isKeyCode (KeyPress::deleteKey) || key.isKeyCode (KeyPress::backspaceKey)) && ! gesture.isActive())
    {
        gesture.resetToZero (selected);
        repaint();
        return true;
    }

    return false;
}

bool FrequencyGraphComponent::keyStateChanged (bool)
{
    // The hold ends when neither arrow is down any more; the release of one of two keys held
    // together does not end it.
    if (gesture.isKeyboard() && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey) && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey))
        gesture.endKeyboard();

    // Reported as unhandled, so other components still learn of the key change.
    return false;
}

void FrequencyGraphComponent::focusLost (FocusChangeType)
{
    // Once the focus is elsewhere the key's release may not reach this component, and the hold
    // would stay open.
    gesture.endKeyboard();
}
