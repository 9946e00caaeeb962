#include "editor/graph/NodeGesture.h"

#include "curve/CalibrationSession.h"
#include "curve/CurveDocument.h"
#include "editor/graph/BandEditing.h"

#include <cmath>

NodeGesture::NodeGesture (CurveDocument& curveDocument, BandEditing& bandEditing, CalibrationSession& calibrationSession)
    : document (curveDocument)
    , bands (bandEditing)
    , session (calibrationSession)
{
}

void NodeGesture::begin (int band, bool audition)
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

void NodeGesture::moveTo (float gainDb)
{
    if (draggedBand >= 0)
        bands.setBandGain (draggedBand, bands.clampToCorrectionLimit (gainDb));
}

void NodeGesture::end()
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

bool NodeGesture::stepKey (int band, float deltaDb)
{
    if (draggedBand < 0)
    {
        begin (band, false);
        keyboardGesture = true;
    }

    if (! keyboardGesture)
        return false;

    moveTo (std::round ((bands.getBandGain (draggedBand) + deltaDb) * 10.0f) / 10.0f);
    return true;
}

void NodeGesture::endKeyboard()
{
    if (! keyboardGesture)
        return;

    keyboardGesture = false;

    if (draggedBand >= 0)
        end();
}

void NodeGesture::resetToZero (int band)
{
    bands.selectBand (band);
    bands.beginEditGesture();
    bands.setBandGain (band, bands.clampToCorrectionLimit (0.0f));

    // Resetting is a deliberate judgement about the band even when it was already at 0 dB.
    if (document.activeStatistics().resetBand (band))
        bands.calibrationChanged();

    bands.endEditGesture();
}
