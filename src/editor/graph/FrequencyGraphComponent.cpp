#include "editor/graph/FrequencyGraphComponent.h"

#include "curve/CalibrationSession.h"
#include "curve/CurveDocument.h"
#include "curve/MatchableBands.h"

#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GuidedKeys.h"
#include "editor/graph/SmoothCurvePath.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
#include "engine/NoiseMode.h"
#include "engine/ParameterIds.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include "storage/Preferences.h"
#include <cmath>

#include <vector>

namespace
{
/** Cuts are filled in red; the palette has no red because nothing else in the window is. */
const juce::Colour cutFillColour { 0xffff4d4d };

/** The applied-response line: a quiet near-white, so it reads as a measurement under the
    amber curve the user drags. */
const juce::Colour appliedResponseColour = Palette::text.withAlpha (0.6f);

constexpr float selectedHaloDiameter = 28.0f;
constexpr float selectedNodeRadius = 5.0f;
constexpr float hoveredNodeRadius = 4.0f;
constexpr float nodeRadius = 3.0f;
constexpr float residualRingDiameter = 16.0f;

/** High contrast lifts the grid and the frame off the panel for dim screens and tired eyes. */
juce::Colour gridColour (bool highContrast)
{
    return highContrast ? Palette::outline.brighter (0.45f) : Palette::outline;
}

juce::Colour labelColour (bool highContrast)
{
    return highContrast ? Palette::text : Palette::textDim;
}

void fillBetween (juce::Graphics& g, const juce::Path& area, juce::Rectangle<float> clip, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clipPath;
    clipPath.addRectangle (clip);
    g.reduceClipRegion (clipPath);
    g.setColour (colour);
    g.fillPath (area);
}
} // namespace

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
    , documentSubscription (curveDocument.subscribe (*this))
{
    setWantsKeyboardFocus (true);
}

//==============================================================================
juce::Rectangle<float> FrequencyGraphComponent::getPlotArea() const
{
    return GraphGeometry::plotArea (getLocalBounds().toFloat());
}

float FrequencyGraphComponent::getGainRange() const
{
    // The plot spans the correction limit, and further when the equaliser still applies more
    // than it (a limit lowered before the next commit), so that the line showing what plays
    // is never cut off at the plot's edge.
    const auto limit = correctionLimitDb (bands.readPreferences());
    float largest = 0.0f;

    for (const auto* response : { &appliedResponse, &appliedLeftResponse, &appliedRightResponse })
    {
        if (response != &appliedResponse && ! showingEarResponses)
            continue;

        for (int point = 0; point < AppliedResponseCurve::kNumPoints; ++point)
            largest = juce::jmax (largest, std::abs (response->responseDbAt (point)));
    }

    if (! std::isfinite (largest) || largest <= limit + 0.05f)
        return limit;

    return juce::jmin (ParameterIds::kBandGainLimitDb, std::ceil (largest));
}

BandGains FrequencyGraphComponent::readNodeGains() const
{
    BandGains gains {};

    for (int band = 0; band < kNumBands; ++band)
        gains[(size_t) band] = bands.getBandGain (band);

    return gains;
}

juce::Point<float> FrequencyGraphComponent::getNodePosition (int band) const
{
    const auto b = clampBand (band);
    return GraphGeometry::nodePosition (b, bands.getBandGain (b), getGainRange(), getPlotArea());
}

int FrequencyGraphComponent::bandAt (juce::Point<float> position) const
{
    return GraphGeometry::hitTest (position, readNodeGains(), getGainRange(), getPlotArea());
}

bool FrequencyGraphComponent::refreshAppliedResponse()
{
    auto& tree = processor.getValueTreeState();
    BandGains applied {};

    for (int band = 0; band < kNumBands; ++band)
    {
        if (auto* value = tree.getRawParameterValue (ParameterIds::band (band)))
        {
            const float gain = value->load (std::memory_order_relaxed);
            applied[(size_t) band] = std::isfinite (gain) ? juce::jlimit (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, gain) : 0.0f;
        }
    }

    // With the Flat side of the A/B comparison on, the music plays without any correction in
    // the ear (or ears) it acts on: the line shows what is heard, which is flat.
    const auto heardFlat = AppliedResponseCurve::isHeardFlat (bands.isFineTuneModeOn(), processor.getControlBlock().bypassCorrections.load (std::memory_order_relaxed));
    const auto ear = processor.getControlBlock().selectedEar.load (std::memory_order_relaxed);
    const auto rate = processor.getPreparedSampleRate();
    bool changed = false;

    // A per-ear curve in the equaliser: each ear's line, from the band values and its offsets.
    const auto perEar = processor.isPerEar();
    changed = perEar != showingEarResponses;
    showingEarResponses = perEar;

    if (perEar)
    {
        for (int channel : { 0, 1 })
        {
            const auto offsets = processor.getEarOffsets (earOfChannel (channel));
            BandGains earValues {};

            for (size_t band = 0; band < earValues.size(); ++band)
                earValues[band] = juce::jlimit (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, applied[band] + offsets[band]);

            if (heardFlat && (ear == Ear::both || ear == earOfChannel (channel)))
                earValues.fill (0.0f);

            changed = (channel == 0 ? appliedLeftResponse : appliedRightResponse).update (earValues, rate) || changed;
        }
    }

    if (heardFlat && (ear == Ear::both || ! perEar))
        applied.fill (0.0f);

    return appliedResponse.update (applied, rate) || changed;
}

//==============================================================================
void FrequencyGraphComponent::paint (juce::Graphics& g)
{
    const auto prefs = bands.readPreferences();
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = GraphGeometry::plotArea (bounds);
    refreshAppliedResponse();
    const auto range = getGainRange();
    const auto grid = gridColour (prefs.prefHighContrast);
    const auto labels = labelColour (prefs.prefHighContrast);

    // Filled with the same rounding as the frame: a square fill would show its corners
    // outside the rounded frame against the darker window background.
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 8.0f);

    g.setColour (grid);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // Grid lines sit on whole pixels so they stay one crisp pixel wide at any window size.

    for (const auto gainDb : GraphGeometry::gainGridValues (range))
    {
        g.setColour (grid.withAlpha (0.8f));
        g.drawHorizontalLine (juce::roundToInt (GraphGeometry::gainToY ((float) gainDb, range, plot)), plot.getX(), plot.getRight());
    }

    for (const auto frequency : GraphGeometry::frequencyGridValues())
    {
        g.setColour (grid.withAlpha (0.9f));
        g.drawVerticalLine (juce::roundToInt (GraphGeometry::frequencyToX (frequency, plot)), plot.getY(), plot.getBottom());
    }

    if (prefs.prefShowRegionLabels)
    {
        g.setFont (makeFont (14.0f, true));
        g.setColour (Palette::text.withAlpha (0.18f));

        for (const auto& region : bandRegions())
            g.drawText (region.label, GraphGeometry::regionLabelBox (region, plot), juce::Justification::centred, false);
    }

    // A guided match is blind: no curve, no node, no number, only which band it is. A
    // verification step is shown the same way, so the check is as blind as the match.
    if (session.isMatching())
    {
        paintGuidedBand (g, plot);
        paintAxisLabels (g, plot, range, labels);
        return;
    }

    const auto nodes = GraphGeometry::nodePositions (readNodeGains(), range, plot);
    const auto curve = makeSmoothCurvePath (std::vector<juce::Point<float>> (nodes.begin(), nodes.end()));
    const auto zeroY = GraphGeometry::zeroLineY (plot);

    if (prefs.prefShowCurveAreaFills)
    {
        auto area = curve;
        area.lineTo (nodes.back().x, zeroY);
        area.lineTo (nodes.front().x, zeroY);
        area.closeSubPath();

        // One closed shape clipped at the zero line colours boosts and cuts apart even where
        // the curve crosses zero between two nodes.
        fillBetween (g, area, bounds.withBottom (zeroY), Palette::accentGreen.withAlpha (0.1f));
        fillBetween (g, area, bounds.withTop (zeroY), cutFillColour.withAlpha (0.1f));
    }

    // What the equaliser applies, under the node curve: with every edit committed it runs
    // through the nodes; nodes that sit off it carry changes the sound does not have yet. A
    // per-ear curve has a line for each ear, in the ear's colour.

    if (showingEarResponses)
    {
        paintAppliedResponse (g, appliedLeftResponse, plot, range, Palette::earLeft.withAlpha (0.55f));
        paintAppliedResponse (g, appliedRightResponse, plot, range, Palette::earRight.withAlpha (0.55f));
    }
    else
    {
        paintAppliedResponse (g, appliedResponse, plot, range, appliedResponseColour);
    }

    paintOtherEars (g, plot, range);

    const auto editedEar = document.getWorkingEars().perEar ? document.getSelectedEar() : Ear::both;
    g.setColour (editedEar == Ear::left ? Palette::earLeft : (editedEar == Ear::right ? Palette::earRight : Palette::accentAmber));
    g.strokePath (curve, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto selected = bands.getSelectedBand();
    const auto selectedNode = nodes[(size_t) clampBand (selected)];

    if (prefs.prefShowGuideLine && selected >= 0)
    {
        g.setColour (Palette::textDim.withAlpha (0.12f));
        g.drawLine (selectedNode.x, selectedNode.y, selectedNode.x, plot.getBottom(), 1.0f);
    }

    // Balanced bands: where a band's noise would pass the ceiling before its node reached
    // +12 dB, a short amber tick marks how far the node is heard; a band without room to be
    // matched at this listening level is drawn grey, its value following its neighbours.
    const auto& balance = processor.getCalibrationBalance();
    const int noiseWidth = bandNoiseWidthIndex (processor.getControlBlock().bandNoiseWidth.load (std::memory_order_relaxed));
    const auto* colourValue = processor.getValueTreeState().getRawParameterValue ("noiseColor");
    const int noiseColour = colourValue != nullptr && colourValue->load() > 0.5f ? 1 : 0;
    const auto* masterValue = processor.getValueTreeState().getRawParameterValue ("masterGain");
    const float master = masterValue != nullptr ? masterValue->load() : 0.75f;
    std::array<bool, kNumBands> unmatchable {};

    for (int band = 0; band < kNumBands && balance.balanced; ++band)
    {
        unmatchable[(size_t) band] = ! MatchableBands::isMatchedByEar (balance, band, noiseWidth, noiseColour, master);
        const float ceiling = balance.nodeCeilingDb (band, noiseWidth, noiseColour, master);

        if (! unmatchable[(size_t) band] && ceiling < range)
        {
            const float x = nodes[(size_t) band].x;
            const float y = GraphGeometry::gainToY (ceiling, range, plot);
            g.setColour (Palette::accentAmber.withAlpha (0.7f));
            g.drawLine (x - 6.0f, y, x + 6.0f, y, 1.5f);
        }
    }

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto centre = nodes[(size_t) band];
        float radius = nodeRadius;

        if (band == selected)
        {
            g.setColour (Palette::accentCyan.withAlpha (0.26f));
            g.fillEllipse (juce::Rectangle<float> (selectedHaloDiameter, selectedHaloDiameter).withCentre (centre));

            radius = selectedNodeRadius;
            g.setColour (Palette::accentAmber);
        }
        else
        {
            radius = band == hoveredBand ? hoveredNodeRadius : nodeRadius;
            g.setColour (unmatchable[(size_t) band] ? Palette::textDim : Palette::accentCyan);
        }

        const auto node = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

        // A hollow node: the music still plays another value for this band until the next
        // commit (calibration mode applies only committed curves).
        if (document.isBandAwaitingCommit (band))
        {
            g.drawEllipse (node.reduced (0.75f), 1.5f);
            continue;
        }

        g.fillEllipse (node);

        g.setColour (Palette::background.withAlpha (0.85f));
        g.drawEllipse (node, 1.0f);
    }

    paintConfidence (g, plot, range);
    paintResiduals (g, nodes);

    // Last, so that the selected node's halo at either end of the plot never hides an axis label.
    paintAxisLabels (g, plot, range, labels);
}

void FrequencyGraphComponent::paintAppliedResponse (juce::Graphics& g, const AppliedResponseCurve& response, juce::Rectangle<float> plot, float range, juce::Colour colour) const
{
    juce::Path line;

    for (int point = 0; point < AppliedResponseCurve::kNumPoints; ++point)
    {
        const auto gainDb = juce::jlimit (-range, range, response.responseDbAt (point));
        const juce::Point<float> p (GraphGeometry::frequencyToX (AppliedResponseCurve::frequencyAt (point), plot),
                                    GraphGeometry::gainToY (gainDb, range, plot));

        if (point == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }

    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void FrequencyGraphComponent::paintConfidence (juce::Graphics& g, juce::Rectangle<float> plot, float range) const
{
    // Each band's guided confidence as a bar through its node: the 1-sigma interval of its
    // matches' mean.
    const auto& guided = document.activeStatistics().guided;

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto c = guided.confidence (band);

        if (c < 0.0f)
            continue;

        const auto gain = bands.getBandGain (band);
        const auto x = getNodePosition (band).x;
        const auto top = GraphGeometry::gainToY (juce::jlimit (-range, range, gain + c), range, plot);
        const auto bottom = GraphGeometry::gainToY (juce::jlimit (-range, range, gain - c), range, plot);
        g.setColour (Palette::accentCyan.withAlpha (0.45f));
        g.fillRect (juce::Rectangle<float> (x - 1.5f, top, 3.0f, std::max (1.0f, bottom - top)));
        g.drawHorizontalLine (juce::roundToInt (top), x - 4.0f, x + 4.0f);
        g.drawHorizontalLine (juce::roundToInt (bottom), x - 4.0f, x + 4.0f);
    }
}

void FrequencyGraphComponent::paintResiduals (juce::Graphics& g, const std::array<juce::Point<float>, kNumBands>& nodes) const
{
    // The last verification: a ring round each band it checked, amber where the correction
    // missed by more than the ear can tell, and the residual beside a band that failed.
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto residual = session.getResidual (band);

        if (! std::isfinite (residual))
            continue;

        const bool failed = session.hasFailed (band);
        const auto centre = nodes[(size_t) band];
        g.setColour (failed ? Palette::accentAmber : Palette::accentCyan.withAlpha (0.6f));
        g.drawEllipse (juce::Rectangle<float> (residualRingDiameter, residualRingDiameter).withCentre (centre), 1.2f);

        if (failed)
        {
            g.setFont (makeFont (10.0f, true));
            g.drawText (formatGainText (residual), juce::Rectangle<float> (60.0f, 12.0f).withCentre (centre.translated (0.0f, -residualRingDiameter)), juce::Justification::centred, false);
        }
    }
}

void FrequencyGraphComponent::paintGuidedBand (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto band = session.isVerifying() ? session.getVerifiedBand() : session.getGuidedBand();
    const auto x = GraphGeometry::frequencyToX (bandCentreFrequency (band), plot);
    const auto playing = processor.getAlternationSound();

    g.setColour (Palette::accentCyan.withAlpha (playing == 2 ? 0.55f : 0.25f));
    g.fillRect (juce::Rectangle<float> (x - 3.0f, plot.getY(), 6.0f, plot.getHeight()));

    g.setColour (Palette::text.withAlpha (0.85f));
    g.setFont (makeFont (13.0f, true));
    const auto text = juce::String (playing == 1 ? "Reference" : (playing == 2 ? "Band " + juce::String (band + 1) : juce::String()));
    g.drawText (text, juce::Rectangle<float> (x - 70.0f, plot.getY() + 8.0f, 140.0f, 18.0f), juce::Justification::centred, false);
}

void FrequencyGraphComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (session.isMatching())
    {
        GuidedKeys::applyWheel (session, wheel.deltaY, e.mods.isShiftDown());
        return;
    }

    Component::mouseWheelMove (e, wheel);
}

void FrequencyGraphComponent::paintOtherEars (juce::Graphics& g, juce::Rectangle<float> plot, float range) const
{
    if (! document.getWorkingEars().perEar)
        return;

    // The ears not being edited, thinner, each in its colour; with both ears selected the
    // nodes sit on the values the two share and both ears are drawn this way.
    const auto ears = document.workingCurve();

    for (auto ear : { Ear::left, Ear::right })
    {
        if (ear == document.getSelectedEar())
            continue;

        const auto nodes = GraphGeometry::nodePositions (ears.ear (ear), range, plot);
        const auto path = makeSmoothCurvePath (std::vector<juce::Point<float>> (nodes.begin(), nodes.end()));
        g.setColour ((ear == Ear::left ? Palette::earLeft : Palette::earRight).withAlpha (0.85f));
        g.strokePath (path, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Which colour is which ear, in the plot's bottom left corner, clear of the region names.
    g.setFont (makeFont (11.0f, true));
    auto legend = juce::Rectangle<float> (plot.getX() + 8.0f, plot.getBottom() - 20.0f, 120.0f, 14.0f);

    for (auto ear : { Ear::left, Ear::right })
    {
        g.setColour (ear == Ear::left ? Palette::earLeft : Palette::earRight);
        g.fillRect (legend.removeFromLeft (10.0f).withSizeKeepingCentre (10.0f, 2.0f));
        legend.removeFromLeft (4.0f);
        g.drawText (ear == Ear::left ? "Left" : "Right", legend.removeFromLeft (34.0f), juce::Justification::centredLeft, false);
        legend.removeFromLeft (6.0f);
    }
}

void FrequencyGraphComponent::paintAxisLabels (juce::Graphics& g, juce::Rectangle<float> plot, float range, juce::Colour labels) const
{
    g.setFont (makeFont (10.0f));
    g.setColour (labels.withAlpha (0.8f));

    for (const auto gainDb : GraphGeometry::gainGridValues (range))
    {
        const auto y = juce::roundToInt (GraphGeometry::gainToY ((float) gainDb, range, plot));
        g.drawText (juce::String (gainDb) + " dB", GraphGeometry::gainLabelBox ((float) y, plot), juce::Justification::centredRight, false);
    }

    g.setColour (labels);

    for (const auto frequency : GraphGeometry::frequencyGridValues())
    {
        const auto x = juce::roundToInt (GraphGeometry::frequencyToX (frequency, plot));
        g.drawText (GraphGeometry::frequencyGridLabel (frequency), GraphGeometry::frequencyLabelBox ((float) x, plot), juce::Justification::centred, false);
    }
}

//==============================================================================
juce::String FrequencyGraphComponent::nodeTooltip (int band) const
{
    auto text = juce::String (roundedBandFrequency (band)) + " Hz\n" + formatGainText (bands.getBandGain (band));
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

    const auto band = draggedBand >= 0 ? draggedBand : hoveredBand;

    if (band >= 0)
        setTooltip (nodeTooltip (band));
    else if (GraphGeometry::isEmptyPlotArea (position, readNodeGains(), getGainRange(), getPlotArea()))
        setTooltip (defaultTooltip);
    else
        setTooltip ({});
}

void FrequencyGraphComponent::setHoveredBand (int band)
{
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

    endKeyboardGesture();
    beginGesture (band, e.mods.isAltDown());
    dragStartY = e.position.y;

    // A user holding still to listen must keep the band noise levelled with the node, and the
    // value must keep following the pointer if the window scrolls or the host drops a move.
    beginDragAutoRepeat (dragAutoRepeatMs);
}

void FrequencyGraphComponent::beginGesture (int band, bool audition)
{
    const auto fineTune = bands.isFineTuneModeOn();
    const auto startGain = bands.getBandGain (band);

    draggedBand = band;
    dragStart = document.activeStatistics().beginBandDrag (band, startGain);

    if (fineTune && audition)
    {
        auditionedBand = band;
        bands.selectBand (band);
        bands.startAudition (band);
        bands.beginEditGesture();
    }
    else
    {
        bands.selectBand (band);
        bands.beginEditGesture();

        if (! fineTune && bands.isReferencePlaying())
        {
            session.holdBand (band);
            bands.noiseModeChanged();
        }
    }
}

void FrequencyGraphComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedBand < 0)
        return;

    const auto prefs = bands.readPreferences();
    const auto gain = GraphGeometry::dragGain (dragStart.dragStartGain,
                                               dragStartY,
                                               e.position.y,
                                               getGainRange(),
                                               getPlotArea().getHeight(),
                                               GraphGeometry::sensitivityScale (prefs.prefCalibrationSensitivity));

    bands.setBandGain (draggedBand, bands.clampToCorrectionLimit (gain));

    // The tip beside the node must read the value it has now, not the one it was pressed at.
    updateTooltip (e.position);
    repaint();
}

void FrequencyGraphComponent::mouseUp (const juce::MouseEvent& e)
{
    if (draggedBand >= 0)
        endGesture();

    updateTooltip (e.position);
}

void FrequencyGraphComponent::endGesture()
{
    const auto band = draggedBand;

    if (document.activeStatistics().endBandDrag (band, dragStart, bands.getBandGain (band), document.noiseBandGains()))
        bands.calibrationChanged();

    document.recomputeMetrics();
    bands.curveDisplaysChanged();

    if (session.getHeldBand() >= 0)
    {
        session.releaseBand();
        bands.noiseModeChanged();
    }

    if (auditionedBand >= 0)
    {
        session.endAudition();
        auditionedBand = -1;
    }

    bands.endEditGesture();

    draggedBand = -1;
    dragStart = {};
}

void FrequencyGraphComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto band = bandAt (e.position);

    if (band < 0 || session.isMatching())
        return;

    resetBandToZero (band);
    updateTooltip (e.position);
}

void FrequencyGraphComponent::resetBandToZero (int band)
{
    bands.selectBand (band);
    bands.beginEditGesture();
    bands.setBandGain (band, bands.clampToCorrectionLimit (0.0f));

    // Resetting is a deliberate judgement about the band even when it was already at 0 dB.
    if (document.activeStatistics().resetBand (band))
        bands.calibrationChanged();

    bands.endEditGesture();
    repaint();
}

//==============================================================================
bool FrequencyGraphComponent::keyPressed (const juce::KeyPress& key)
{
    using juce::KeyPress;

    if (GuidedKeys::apply (session, key))
        return true;

    const auto mods = key.getModifiers();

    if (mods.isCommandDown() || mods.isAltDown() || mods.isCtrlDown())
        return false;

    const auto selected = juce::jlimit (0, kNumBands - 1, bands.getSelectedBand());

    if (key.isKeyCode (KeyPress::leftKey) || key.isKeyCode (KeyPress::rightKey))
    {
        // The band under a held key stays the one being moved.
        if (draggedBand < 0)
        {
            bands.selectBand (juce::jlimit (0, kNumBands - 1, selected + (key.isKeyCode (KeyPress::rightKey) ? 1 : -1)));
            repaint();
        }

        return true;
    }

    if (key.isKeyCode (KeyPress::upKey) || key.isKeyCode (KeyPress::downKey))
    {
        if (draggedBand < 0)
        {
            beginGesture (selected, false);
            keyboardGesture = true;
        }

        if (! keyboardGesture)
            return true;

        const auto step = mods.isShiftDown() ? largeKeyStepDb : keyStepDb;
        const auto direction = key.isKeyCode (KeyPress::upKey) ? 1.0f : -1.0f;
        const auto target = std::round ((bands.getBandGain (draggedBand) + direction * step) * 10.0f) / 10.0f;
        bands.setBandGain (draggedBand, bands.clampToCorrectionLimit (target));
        repaint();
        return true;
    }

    if ((key.isKeyCode (KeyPress::deleteKey) || key.isKeyCode (KeyPress::backspaceKey)) && draggedBand < 0)
    {
        resetBandToZero (selected);
        return true;
    }

    return false;
}

bool FrequencyGraphComponent::keyStateChanged (bool)
{
    // The hold ends when neither arrow is down any more; the release of one of two keys held
    // together does not end it.
    if (keyboardGesture && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey) && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey))
        endKeyboardGesture();

    return false;
}

void FrequencyGraphComponent::focusLost (FocusChangeType)
{
    endKeyboardGesture();
}

void FrequencyGraphComponent::endKeyboardGesture()
{
    if (! keyboardGesture)
        return;

    keyboardGesture = false;

    if (draggedBand >= 0)
        endGesture();
}
