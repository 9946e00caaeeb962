/*
 * Carries one band through an edit: begin opens it, moveTo changes the value, and end closes what
 * begin opened. Key steps run through the same three calls, with keyboardGesture marking who holds
 * the band. draggedBand is -1 while nothing is held.
 */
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
    const auto fineTune = document.isFineTuneModeOn();

    draggedBand = band;
    // Taken before moveTo can change the value, because end hands this starting state back to the
    // document.
    dragStart = document.beginBandDrag (band);

    if (fineTune && audition)
    {
        auditionedBand = band;
        bands.selectBand (band);
        session.startAudition (band);
        bands.beginEditGesture();
    }
    else
    {
        bands.selectBand (band);
        bands.beginEditGesture();

        // In fine-tune mode without audition, as with arrow keys, neither the noise nor the
        // audition starts.
        if (! fineTune && session.isReferencePlaying())
        {
            session.holdBand (band);
            bands.noiseModeChanged();
        }
    }
}

void NodeGesture::moveTo (float gainDb)
{
    if (draggedBand >= 0)
        document.setEarBandValue (draggedBand, document.clampToCorrectionLimit (gainDb));
}

void NodeGesture::end()
{
    // The scores and every view of the curve follow the calibration record.
    document.endBandDrag (draggedBand, dragStart);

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

    // A band held by the mouse is left alone.
    if (! keyboardGesture)
        return false;

    // The step applies to the held band, even if `band` now differs. Rounding comes before the
    // limit: 1.23 + 0.5 becomes 1.7.
    moveTo (std::round ((document.shownBandValue (draggedBand) + deltaDb) * 10.0f) / 10.0f);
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
    document.setEarBandValue (band, document.clampToCorrectionLimit (0.0f));
    document.resetBandCalibration (band);

    bands.endEditGesture();
}
