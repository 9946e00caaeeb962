#include "curve/CurveDocument.h"

#include "curve/CurveMetrics.h"

#include <cmath>

namespace
{
/** Curve values closer than this are the same value: the file format keeps six decimals, so
    a curve read back from its own file must not count as changed. */
constexpr float kChangeTolerance = 1.0e-5f;

/** A slider already within this of the limit is left alone rather than nudged. */
constexpr float kClampTolerance = 1.0e-4f;

bool differs (float a, float b) noexcept
{
    return std::abs (a - b) > kChangeTolerance;
}

bool differs (const BandGains& a, const BandGains& b) noexcept
{
    for (size_t i = 0; i < a.size(); ++i)
        if (differs (a[i], b[i]))
            return true;

    return false;
}
} // namespace

CurveDocument::CurveDocument (Controls& controlsToUse)
    : controls (controlsToUse)
{
}

//==============================================================================
void CurveDocument::setActiveCurve (const juce::String& name, const juce::File& curveFile, const juce::File& newAutosaveFile)
{
    activeCurveName = name;
    activeCurveFile = curveFile;
    autosaveFile = newAutosaveFile;
    hasActiveCurve = true;

    controls.storeOpenCurveInProject (name, curveFile.getFileName());
    controls.rememberLastActiveCurve (curveFile);
    refreshCommitStatus();
}

void CurveDocument::applyCurveValues (const BandGains& gains, float masterGain)
{
    for (int band = 0; band < kNumBands; ++band)
        controls.setBandValue (band, gains[(size_t) band], true);

    controls.setMasterGain (masterGain, true);

    for (int band = 0; band < kNumBands; ++band)
        workingGains[(size_t) band] = controls.getBandValue (band);

    controls.sendNoiseBandGains (workingGains);
    recomputeMetrics();
    pushGainsToParameters();
    controls.touchRecentCurve (activeCurveName);
    refreshChangeFlags();
}

void CurveDocument::commitCurve()
{
    if (! hasActiveCurve)
    {
        controls.openStartupChooser();
        return;
    }

    pushGainsToParameters();

    if (statistics.isNewCommit (workingGains))
        statistics.recordCommit (workingGains);

    recomputeMetrics();

    const auto masterGain = controls.getMasterGain();

    if (controls.writeCurve (autosaveFile, activeCurveName, workingGains, masterGain, statistics))
    {
        autosavedGains = workingGains;
        autosavedMasterGain = masterGain;
        lastCommitAutosaved = true;
        autosaveNoticeTicks = autosaveNoticeLength;
        refreshCommitStatus();
        controls.documentChanged();
    }
    else
    {
        controls.curveWriteFailed (autosaveFile, false);
    }

    refreshChangeFlags();
}

void CurveDocument::saveCurve()
{
    if (! hasActiveCurve)
        return;

    recomputeMetrics();

    const auto masterGain = controls.getMasterGain();

    // The permanent file first: if the autosave were written first and the permanent write
    // then failed, the curve would reopen from an autosave that claims to be newer work.
    if (! controls.writeCurve (activeCurveFile, activeCurveName, workingGains, masterGain, statistics))
    {
        controls.curveWriteFailed (activeCurveFile, true);
        return;
    }

    savedGains = workingGains;
    savedMasterGain = masterGain;
    commitCurve();
    controls.touchRecentCurve (activeCurveName);
    refreshChangeFlags();
}

void CurveDocument::refreshChangeFlags()
{
    if (! hasActiveCurve)
        hasUnsavedChanges = false;
    else
        hasUnsavedChanges = differs (controls.getMasterGain(), savedMasterGain) || differs (workingGains, savedGains);

    refreshCommitStatus();
    controls.documentChanged();
}

void CurveDocument::refreshCommitStatus()
{
    controls.commitStatusChanged (getCommitCaption());
}

juce::String CurveDocument::getCommitCaption() const
{
    return hasActiveCurve && autosaveNoticeTicks > 0 && lastCommitAutosaved ? "Autosaved" : "Commit";
}

void CurveDocument::recomputeMetrics()
{
    statistics.curveQuality = computeCurveQuality (workingGains);
    statistics.calibrationConfidence = computeCalibrationConfidence (statistics, workingGains);
}

void CurveDocument::pushGainsToParameters()
{
    for (int band = 0; band < kNumBands; ++band)
        controls.writeBandParameter (band, workingGains[(size_t) band], true);
}

//==============================================================================
float CurveDocument::clampToCorrectionLimit (float gainDb) const
{
    const auto limit = controls.getCorrectionLimit();
    return juce::jlimit (-limit, limit, gainDb);
}

void CurveDocument::handleBandChange (int band)
{
    if (band < 0 || band >= kNumBands)
        return;

    const auto value = controls.getBandValue (band);
    const auto clamped = clampToCorrectionLimit (value);

    if (std::abs (value - clamped) > kClampTolerance)
        controls.setBandValue (band, clamped, false);

    workingGains[(size_t) band] = clamped;
    controls.sendNoiseBandGains (workingGains);
    recomputeMetrics();
    controls.bandValueChanged (band);

    // Outside fine-tune mode the equaliser keeps the committed curve, so the user can compare
    // noise bands against each other without the music path changing under them.
    if (controls.isFineTuneModeOn())
        controls.writeBandParameter (band, clamped, false);

    if (! applyingSnapshot)
        refreshChangeFlags();
}

void CurveDocument::handleMasterChange()
{
    if (! applyingSnapshot)
        refreshChangeFlags();
}

void CurveDocument::timerTick()
{
    if (autosaveNoticeTicks <= 0)
        return;

    if (--autosaveNoticeTicks == 0)
    {
        lastCommitAutosaved = false;
        refreshCommitStatus();
    }

    controls.documentChanged();
}

void CurveDocument::takeWorkingGainsFromControls()
{
    for (int band = 0; band < kNumBands; ++band)
        workingGains[(size_t) band] = controls.getBandValue (band);

    controls.sendNoiseBandGains (workingGains);
    recomputeMetrics();
}

void CurveDocument::fineTuneSwitched (bool switchedOn)
{
    statistics.fineTuneToggled (switchedOn, fineTunePass, workingGains);
    recomputeMetrics();
}

void CurveDocument::resetWorkingCurveToFlat()
{
    statistics.clearForFactoryReset();

    for (int band = 0; band < kNumBands; ++band)
        controls.setBandValue (band, 0.0f, false);

    workingGains.fill (0.0f);
    controls.sendNoiseBandGains (workingGains);
    pushGainsToParameters();
}
