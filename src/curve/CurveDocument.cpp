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

/** Band parameters and sliders both sit on a 0.1 dB grid; a parameter read back within this
    of the value the window wrote is that value, not a change by the host. */
constexpr float kParameterTolerance = 1.0e-3f;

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

    if (hasActiveCurve)
        controls.touchRecentCurve (activeCurveFile);

    refreshChangeFlags();
}

void CurveDocument::commitCurve()
{
    if (! hasActiveCurve)
    {
        controls.offerNewCurveForWorkingValues();
        return;
    }

    // A host change still on its way would otherwise be written over with an older value.
    controls.catchUpWithHost();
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

    controls.catchUpWithHost();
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
    controls.touchRecentCurve (activeCurveFile);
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
        writeBandParameter (band, workingGains[(size_t) band], true);
}

void CurveDocument::writeBandParameter (int band, float gainDb, bool asGesture)
{
    appliedGains[(size_t) band] = gainDb;
    controls.writeBandParameter (band, gainDb, asGesture);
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
        writeBandParameter (band, clamped, false);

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

void CurveDocument::takeWorkingGainsFromControls (const BandGains& parameterValues)
{
    appliedGains = parameterValues;
    takeWorkingGainsFromControls();
}

void CurveDocument::fineTuneSwitched (bool switchedOn, bool byUser)
{
    if (byUser)
        statistics.fineTuneToggled (switchedOn, fineTunePass, workingGains);

    // Calibration edits made before the switch are on screen; from now on they are what the
    // music plays through.
    if (switchedOn)
        applyWorkingCurveToEqualiser();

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
    recomputeMetrics();
    refreshChangeFlags();
}

//==============================================================================
CurveDocument::Memento CurveDocument::keep() const
{
    Memento kept;
    kept.hasActiveCurve = hasActiveCurve;
    kept.files = { activeCurveName, activeCurveFile, autosaveFile };
    kept.workingGains = workingGains;
    kept.appliedGains = appliedGains;
    kept.savedGains = savedGains;
    kept.savedMasterGain = savedMasterGain;
    kept.autosavedGains = autosavedGains;
    kept.autosavedMasterGain = autosavedMasterGain;
    kept.statistics = statistics;
    kept.fineTunePass = fineTunePass;
    return kept;
}

void CurveDocument::restore (const Memento& kept, const BandGains& parameterValues)
{
    hasActiveCurve = kept.hasActiveCurve;
    activeCurveName = kept.files.name;
    activeCurveFile = kept.files.curveFile;
    autosaveFile = kept.files.autosaveFile;
    savedGains = kept.savedGains;
    savedMasterGain = kept.savedMasterGain;
    autosavedGains = kept.autosavedGains;
    autosavedMasterGain = kept.autosavedMasterGain;
    statistics = kept.statistics;
    fineTunePass = kept.fineTunePass;
    appliedGains = kept.appliedGains;

    for (int band = 0; band < kNumBands; ++band)
        controls.setBandValue (band, clampToCorrectionLimit (kept.workingGains[(size_t) band]), false);

    takeWorkingGainsFromControls();
    followBandParameters (parameterValues);
    refreshChangeFlags();
}

void CurveDocument::openCurve (const CurveFiles& files, const CurveValues& permanent, const CurveValues& autosave, const CalibrationStats& autosaveStats)
{
    setActiveCurve (files.name, files.curveFile, files.autosaveFile);
    savedGains = permanent.gains;
    savedMasterGain = permanent.masterGain;
    autosavedGains = autosave.gains;
    autosavedMasterGain = autosave.masterGain;
    statistics.applyRecord (autosaveStats);
}

void CurveDocument::recoverAutosave()
{
    applyCurveValues (autosavedGains, autosavedMasterGain);
}

void CurveDocument::discardAutosave (const CalibrationStats& permanentStats)
{
    statistics.applyRecord (permanentStats);
    autosavedGains = savedGains;
    autosavedMasterGain = savedMasterGain;
    applyCurveValues (savedGains, savedMasterGain);
}

void CurveDocument::startNewCurve (const CurveFiles& files, const BandGains& startingGains)
{
    constexpr float flatMasterGain = 0.75f;

    setActiveCurve (files.name, files.curveFile, files.autosaveFile);
    savedGains = startingGains;
    autosavedGains = startingGains;
    savedMasterGain = flatMasterGain;
    autosavedMasterGain = flatMasterGain;
    statistics.clearForNewCurve();

    for (int band = 0; band < kNumBands; ++band)
        controls.setBandValue (band, startingGains[(size_t) band], true);

    controls.setMasterGain (flatMasterGain, true);
    takeWorkingGainsFromControls();

    commitCurve();
    controls.touchRecentCurve (activeCurveFile);
}

void CurveDocument::savedUnderNewName (const CurveFiles& files, float masterGain)
{
    setActiveCurve (files.name, files.curveFile, files.autosaveFile);
    savedGains = workingGains;
    savedMasterGain = masterGain;
    commitCurve();
    controls.touchRecentCurve (activeCurveFile);
}

bool CurveDocument::closeCurve()
{
    if (! hasActiveCurve)
        return true;

    refreshChangeFlags();

    if (hasUnsavedChanges)
        return false;

    detach();
    return true;
}

void CurveDocument::detach()
{
    hasActiveCurve = false;
    activeCurveName = {};
    activeCurveFile = juce::File();
    autosaveFile = juce::File();
    savedGains.fill (0.0f);
    autosavedGains.fill (0.0f);
    savedMasterGain = 0.75f;
    autosavedMasterGain = 0.75f;
    hasUnsavedChanges = false;
    statistics.clearForClose (fineTunePass);

    // A project that still named the closed curve would reopen it with the next window and
    // let its recovery prompt replace whatever is on screen by then.
    controls.storeOpenCurveInProject ({}, {});

    refreshCommitStatus();
    controls.documentChanged();
}

void CurveDocument::curveFilesMoved (const juce::File& oldFile, const CurveFiles& files)
{
    if (hasActiveCurve && activeCurveFile == oldFile)
        setActiveCurve (files.name, files.curveFile, files.autosaveFile);
}

bool CurveDocument::followBandParameters (const BandGains& parameterValues)
{
    bool changed = false;

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto value = parameterValues[(size_t) band];

        if (std::abs (value - appliedGains[(size_t) band]) <= kParameterTolerance)
            continue;

        // What the host set is what plays, so it is what the window shows; it also becomes
        // what the next commit writes.
        appliedGains[(size_t) band] = value;
        controls.setBandValue (band, value, true);
        changed = true;
    }

    return changed;
}

void CurveDocument::correctionLimitChanged()
{
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto value = controls.getBandValue (band);
        const auto limited = clampToCorrectionLimit (value);

        if (std::abs (limited - value) > kClampTolerance)
            controls.setBandValue (band, limited, false);
    }

    takeWorkingGainsFromControls();

    if (controls.isFineTuneModeOn())
        applyWorkingCurveToEqualiser();

    // A curve pulled in by the limit no longer matches its saved file; the window must say
    // so, or Save stays disabled and the user believes the file holds what they see.
    refreshChangeFlags();
}

void CurveDocument::applyWorkingCurveToEqualiser()
{
    controls.catchUpWithHost();

    for (int band = 0; band < kNumBands; ++band)
        if (isBandAwaitingCommit (band))
            writeBandParameter (band, workingGains[(size_t) band], true);
}

bool CurveDocument::isBandAwaitingCommit (int band) const noexcept
{
    if (band < 0 || band >= kNumBands)
        return false;

    return std::abs (workingGains[(size_t) band] - appliedGains[(size_t) band]) > kParameterTolerance;
}
