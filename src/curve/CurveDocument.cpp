#include "curve/CurveDocument.h"

#include "curve/CurveMetrics.h"
#include "engine/ParameterIds.h"

#include <cmath>
#include <utility>

namespace
{
/** Curve values closer than this are the same value: the file format keeps six decimals, so
    a curve read back from its own file must not count as changed. */
constexpr float kChangeTolerance = 1.0e-5f;

/** A band already within this of the limit is left alone rather than nudged. */
constexpr float kClampTolerance = 1.0e-4f;

/** Band parameters and working values both sit on a 0.1 dB grid; a parameter read back within this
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

bool differs (const EarGains::Offsets& a, const EarGains::Offsets& b) noexcept
{
    // The perEar flag counts by itself: separated ears with zero offsets differ from a linked
    // curve.
    return a.perEar != b.perEar || differs (a.left, b.left) || differs (a.right, b.right);
}
} // namespace

CurveDocument::CurveValues CurveDocument::CurveValues::of (const EarGains& curve, float masterGain)
{
    const auto parts = curve.split();
    return { parts.shared, masterGain, parts.offsets };
}

CurveDocument::CurveDocument (Controls& controlsToUse)
    : controls (controlsToUse)
{
}

//==============================================================================
CurveDocument::Subscription::Subscription (const std::shared_ptr<List>& listenerList, Listener& listenerToAdd)
    : list (listenerList)
    , listener (&listenerToAdd)
{
    listenerList->add (listener);
}

CurveDocument::Subscription::Subscription (Subscription&& other) noexcept
    : list (std::move (other.list))
    , listener (std::exchange (other.listener, nullptr))
{
}

CurveDocument::Subscription& CurveDocument::Subscription::operator= (Subscription&& other) noexcept
{
    if (this != &other)
    {
        reset();
        list = std::move (other.list);
        listener = std::exchange (other.listener, nullptr);
    }

    return *this;
}

CurveDocument::Subscription::~Subscription()
{
    reset();
}

void CurveDocument::Subscription::reset()
{
    if (auto alive = list.lock(); alive != nullptr && listener != nullptr)
        alive->remove (listener);

    list.reset();
    listener = nullptr;
}

CurveDocument::Subscription CurveDocument::subscribe (Listener& listener) const
{
    return { listeners, listener };
}

//==============================================================================
void CurveDocument::setActiveCurve (const juce::String& name, const juce::File& curveFile, const juce::File& newAutosaveFile)
{
    activeCurveName = name;
    activeCurveFile = curveFile;
    autosaveFile = newAutosaveFile;
    curveOpen = true;

    controls.storeOpenCurveInProject (name, curveFile.getFileName());
    controls.rememberLastActiveCurve (curveFile);
    refreshCommitStatus();
}

void CurveDocument::applyCurveValues (const BandGains& gains, float masterGain, const EarGains::Offsets& ears)
{
    workingEars = ears;

    for (int band = 0; band < kNumBands; ++band)
        putBandValue (band, gains[(size_t) band], true);

    controls.setMasterGain (masterGain, true);

    controls.sendNoiseBandGains (noiseBandGains());
    recomputeMetrics();
    pushGainsToParameters();

    if (curveOpen)
        controls.touchRecentCurve (activeCurveFile);

    refreshChangeFlags();
}

void CurveDocument::commitCurve()
{
    if (! curveOpen)
    {
        controls.offerNewCurveForWorkingValues();
        return;
    }

    // A host change still on its way would otherwise be written over with an older value.
    controls.catchUpWithHost();
    pushGainsToParameters();

    if (statistics.isNewCommit (workingGains))
        statistics.recordCommit (workingGains);

    if (workingEars.perEar)
    {
        const auto ears = workingCurve();

        for (int channel : { 0, 1 })
            if (earStatistics[(size_t) channel].isNewCommit (ears.channel (channel)))
                earStatistics[(size_t) channel].recordCommit (ears.channel (channel));
    }

    recomputeMetrics();

    const auto masterGain = controls.getMasterGain();

    if (controls.writeCurve (autosaveFile, activeCurveName, workingCurve(), masterGain, statistics, earStatistics))
    {
        autosavedGains = workingGains;
        autosavedEars = workingEars;
        autosavedMasterGain = masterGain;
        lastCommitAutosaved = true;
        autosaveNoticeTicks = autosaveNoticeLength;
        refreshCommitStatus();
        listeners->call (&Listener::documentChanged);
    }
    else
    {
        controls.curveWriteFailed (autosaveFile, false);
    }

    refreshChangeFlags();
}

void CurveDocument::saveCurve()
{
    if (! curveOpen)
        return;

    controls.catchUpWithHost();
    recomputeMetrics();

    const auto masterGain = controls.getMasterGain();

    // The permanent file first: if the autosave were written first and the permanent write
    // then failed, the curve would reopen from an autosave that claims to be newer work.
    if (! controls.writeCurve (activeCurveFile, activeCurveName, workingCurve(), masterGain, statistics, earStatistics))
    {
        controls.curveWriteFailed (activeCurveFile, true);
        return;
    }

    savedGains = workingGains;
    savedEars = workingEars;
    savedMasterGain = masterGain;
    commitCurve();
    controls.touchRecentCurve (activeCurveFile);
    refreshChangeFlags();
}

void CurveDocument::refreshChangeFlags()
{
    if (! curveOpen)
        unsavedChanges = false;
    else
        unsavedChanges = differs (controls.getMasterGain(), savedMasterGain) || differs (workingGains, savedGains) || differs (workingEars, savedEars);

    refreshCommitStatus();
    listeners->call (&Listener::documentChanged);
}

void CurveDocument::refreshCommitStatus()
{
    listeners->call (&Listener::commitStatusChanged);
}

juce::String CurveDocument::getCommitCaption() const
{
    return curveOpen && autosaveNoticeTicks > 0 && lastCommitAutosaved ? "Autosaved" : "Commit";
}

void CurveDocument::recomputeMetrics()
{
    statistics.curveQuality = computeCurveQuality (workingGains);
    statistics.calibrationConfidence = computeCalibrationConfidence (statistics, workingGains);

    if (! workingEars.perEar)
        return;

    const auto ears = workingCurve();

    for (int channel : { 0, 1 })
    {
        auto& record = earStatistics[(size_t) channel];
        record.curveQuality = computeCurveQuality (ears.channel (channel));
        record.calibrationConfidence = computeCalibrationConfidence (record, ears.channel (channel));
    }
}

CalibrationStats& CurveDocument::activeStatistics() noexcept
{
    return workingEars.perEar && selectedEar != Ear::both ? earStatistics[(size_t) outputChannel (selectedEar)] : statistics;
}

const CalibrationStats& CurveDocument::activeStatistics() const noexcept
{
    return workingEars.perEar && selectedEar != Ear::both ? earStatistics[(size_t) outputChannel (selectedEar)] : statistics;
}

void CurveDocument::pushGainsToParameters()
{
    // Every band is written, changed or not, and noted in appliedGains;
    // applyWorkingCurveToEqualiser is the variant that skips bands already in place.
    for (int band = 0; band < kNumBands; ++band)
        writeBandParameter (band, workingGains[(size_t) band], true);

    writeEarOffsets();
}

void CurveDocument::writeEarOffsets()
{
    appliedEars = workingEars;
    controls.writeEarOffsets (workingEars);
}

void CurveDocument::writeBandParameter (int band, float gainDb, bool asGesture)
{
    // Noted before the write, so that if the parameter reports back during the call,
    // followBandParameters recognises the value as the window's own.
    appliedGains[(size_t) band] = gainDb;
    controls.writeBandParameter (band, gainDb, asGesture);
}

//==============================================================================
float CurveDocument::clampToCorrectionLimit (float gainDb) const
{
    const auto limit = controls.getCorrectionLimit();
    // The limit is symmetric and must not be negative: at 6, a gain of 7.5 becomes 6 and -9
    // becomes -6.
    return juce::jlimit (-limit, limit, gainDb);
}

void CurveDocument::handleBandChange (int band)
{
    if (band < 0 || band >= kNumBands)
        return;

    const auto value = workingGains[(size_t) band];
    const auto clamped = clampToCorrectionLimit (value);
    workingGains[(size_t) band] = clamped;
    controls.sendNoiseBandGains (noiseBandGains());
    recomputeMetrics();
    listeners->call (&Listener::bandValueChanged, band);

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

    listeners->call (&Listener::documentChanged);
}

void CurveDocument::workingGainsSettled()
{
    controls.sendNoiseBandGains (noiseBandGains());
    recomputeMetrics();
}

void CurveDocument::takeStoredBands (const BandGains& stored)
{
    // The band parameters keep what the project stored, so the equaliser goes on playing the
    // committed curve until the user edits or loads one, even under a tighter limit.
    for (int band = 0; band < kNumBands; ++band)
    {
        putBandValue (band, stored[(size_t) band], false);

        const auto value = workingGains[(size_t) band];
        const auto limited = clampToCorrectionLimit (value);

        if (std::abs (value - limited) > kClampTolerance)
            putBandValue (band, limited, false);
    }

    appliedGains = stored;
    workingGainsSettled();
}

float CurveDocument::onBandGrid (float gainDb) noexcept
{
    // The grid and range the band parameters have, computed as a 0.1 dB step range does
    // (from its lower end, in double), so a value read back from a parameter or a file lands
    // on the very same number.
    constexpr double step = 0.1;
    constexpr double limit = ParameterIds::kBandGainLimitDb;
    const auto snapped = -limit + step * std::floor (((double) gainDb + limit) / step + 0.5);
    return (float) juce::jlimit (-limit, limit, snapped);
}

void CurveDocument::putBandValue (int band, float gainDb, bool runChangeHandler)
{
    if (band < 0 || band >= kNumBands || ! std::isfinite (gainDb))
        return;

    const auto value = onBandGrid (gainDb);

    // Setting a band to the value it has is no change, and runs nothing.
    if (value == workingGains[(size_t) band])
        return;

    workingGains[(size_t) band] = value;

    if (runChangeHandler)
        handleBandChange (band);
}

void CurveDocument::setBandValue (int band, float gainDb)
{
    putBandValue (band, gainDb, true);
}

float CurveDocument::getBandValue (int band) const noexcept
{
    return workingGains[(size_t) clampBand (band)];
}

void CurveDocument::fineTuneSwitched (bool switchedOn, bool byUser)
{
    // A switch made by the program neither starts nor ends a pass. The shared record takes the
    // user's pass even while one ear is selected.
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
    earStatistics = {};

    for (int band = 0; band < kNumBands; ++band)
        putBandValue (band, 0.0f, false);

    workingGains.fill (0.0f);
    workingEars = {};
    selectedEar = Ear::both;
    controls.sendNoiseBandGains (noiseBandGains());
    pushGainsToParameters();
    recomputeMetrics();
    refreshChangeFlags();
}

void CurveDocument::restoreCalibration (const EditSnapshot::Calibration& kept)
{
    statistics = kept.curve;
    earStatistics = kept.ears;
    recomputeMetrics();
    listeners->call (&Listener::documentChanged);
}

//==============================================================================
CurveDocument::Memento CurveDocument::keep() const
{
    Memento kept;
    kept.hasActiveCurve = curveOpen;
    kept.files = { activeCurveName, activeCurveFile, autosaveFile };
    kept.workingGains = workingGains;
    kept.appliedGains = appliedGains;
    kept.savedGains = savedGains;
    kept.savedMasterGain = savedMasterGain;
    kept.autosavedGains = autosavedGains;
    kept.autosavedMasterGain = autosavedMasterGain;
    kept.workingEars = workingEars;
    kept.appliedEars = appliedEars;
    kept.savedEars = savedEars;
    kept.autosavedEars = autosavedEars;
    kept.selectedEar = selectedEar;
    kept.statistics = statistics;
    kept.earStatistics = earStatistics;
    kept.fineTunePass = fineTunePass;
    return kept;
}

void CurveDocument::restore (const Memento& kept, const BandGains& parameterValues)
{
    curveOpen = kept.hasActiveCurve;
    activeCurveName = kept.files.name;
    activeCurveFile = kept.files.curveFile;
    autosaveFile = kept.files.autosaveFile;
    savedGains = kept.savedGains;
    savedMasterGain = kept.savedMasterGain;
    autosavedGains = kept.autosavedGains;
    autosavedMasterGain = kept.autosavedMasterGain;
    statistics = kept.statistics;
    earStatistics = kept.earStatistics;
    fineTunePass = kept.fineTunePass;
    appliedGains = kept.appliedGains;
    workingEars = kept.workingEars;
    appliedEars = kept.appliedEars;
    savedEars = kept.savedEars;
    autosavedEars = kept.autosavedEars;
    selectedEar = kept.selectedEar;

    for (int band = 0; band < kNumBands; ++band)
        putBandValue (band, clampToCorrectionLimit (kept.workingGains[(size_t) band]), false);

    workingGainsSettled();
    followBandParameters (parameterValues);
    refreshChangeFlags();
}

void CurveDocument::openCurve (const CurveFiles& files,
                               const CurveValues& permanent,
                               const CurveValues& autosave,
                               const CalibrationStats& autosaveStats,
                               const EarStatistics& autosaveEarStats)
{
    // Sliders and working gains stay untouched here; recoverAutosave or discardAutosave can then
    // apply one of the two stored versions.
    setActiveCurve (files.name, files.curveFile, files.autosaveFile);
    savedGains = permanent.gains;
    savedMasterGain = permanent.masterGain;
    savedEars = permanent.ears;
    autosavedGains = autosave.gains;
    autosavedMasterGain = autosave.masterGain;
    autosavedEars = autosave.ears;
    statistics.applyRecord (autosaveStats);

    for (size_t ear = 0; ear < earStatistics.size(); ++ear)
    {
        // applyRecord keeps the old curveQuality, so the record is emptied first to drop the
        // previous curve's value.
        earStatistics[ear] = {};
        earStatistics[ear].applyRecord (autosaveEarStats[ear]);
    }
}

void CurveDocument::recoverAutosave()
{
    // The saved copies stay those of the permanent file, so a recovered curve that differs from it
    // shows as unsaved.
    applyCurveValues (autosavedGains, autosavedMasterGain, autosavedEars);
}

void CurveDocument::discardAutosave (const CalibrationStats& permanentStats, const EarStatistics& permanentEarStats)
{
    statistics.applyRecord (permanentStats);

    for (size_t ear = 0; ear < earStatistics.size(); ++ear)
    {
        earStatistics[ear] = {};
        earStatistics[ear].applyRecord (permanentEarStats[ear]);
    }
    // The autosaved copies are levelled with the saved ones in memory; the autosave file itself is
    // not written here.
    autosavedGains = savedGains;
    autosavedMasterGain = savedMasterGain;
    autosavedEars = savedEars;
    applyCurveValues (savedGains, savedMasterGain, savedEars);
}

void CurveDocument::startNewCurve (const CurveFiles& files, const EarGains& startingCurve)
{
    constexpr float flatMasterGain = 0.75f;
    const auto starting = startingCurve.split();
    const auto& startingGains = starting.shared;

    setActiveCurve (files.name, files.curveFile, files.autosaveFile);
    savedGains = startingGains;
    autosavedGains = startingGains;
    savedEars = autosavedEars = workingEars = starting.offsets;
    savedMasterGain = flatMasterGain;
    autosavedMasterGain = flatMasterGain;
    statistics.clearForNewCurve();
    earStatistics = {};

    for (int band = 0; band < kNumBands; ++band)
        putBandValue (band, startingGains[(size_t) band], true);

    controls.setMasterGain (flatMasterGain, true);
    workingGainsSettled();

    commitCurve();
    controls.touchRecentCurve (activeCurveFile);
}

void CurveDocument::savedUnderNewName (const CurveFiles& files, float masterGain)
{
    // The caller must already have written the permanent file with this master gain, since the
    // working values are recorded as saved without a write. Switching the files first sends the
    // autosave of the commit below to its new path.
    setActiveCurve (files.name, files.curveFile, files.autosaveFile);
    savedGains = workingGains;
    savedEars = workingEars;
    savedMasterGain = masterGain;
    commitCurve();
    controls.touchRecentCurve (activeCurveFile);
}

bool CurveDocument::closeCurve()
{
    if (! curveOpen)
        return true;

    refreshChangeFlags();

    if (unsavedChanges)
        return false;

    detach();
    return true;
}

void CurveDocument::detach()
{
    curveOpen = false;
    activeCurveName = {};
    activeCurveFile = juce::File();
    autosaveFile = juce::File();
    savedGains.fill (0.0f);
    autosavedGains.fill (0.0f);
    savedEars = autosavedEars = {};
    savedMasterGain = 0.75f;
    autosavedMasterGain = 0.75f;
    unsavedChanges = false;
    statistics.clearForClose (fineTunePass);
    earStatistics = {};

    // A project that still named the closed curve would reopen it with the next window and
    // let its recovery prompt replace whatever is on screen by then.
    controls.storeOpenCurveInProject ({}, {});

    refreshCommitStatus();
    listeners->call (&Listener::documentChanged);
}

void CurveDocument::curveFilesMoved (const juce::File& oldFile, const CurveFiles& files)
{
    if (curveOpen && activeCurveFile == oldFile)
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
        putBandValue (band, value, true);
        changed = true;
    }

    return changed;
}

std::vector<CurveDocument::LimitedBand> CurveDocument::correctionLimitChanged()
{
    std::vector<LimitedBand> pulledIn;
    const auto earsBefore = workingCurve();

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto i = (size_t) band;

        if (workingEars.perEar)
        {
            // Each ear plays its offset on top of the band parameter, so the limit binds each
            // ear's own value; the parameter then holds their mean again, the offsets the rest.
            const auto left = clampToCorrectionLimit (earsBefore.left[i]);
            const auto right = clampToCorrectionLimit (earsBefore.right[i]);
            const auto leftMoved = std::abs (left - earsBefore.left[i]);
            const auto rightMoved = std::abs (right - earsBefore.right[i]);

            if (juce::jmax (leftMoved, rightMoved) <= kClampTolerance)
                continue;

            const auto shared = EarGains::onParameterGrid (0.5f * (left + right));
            putBandValue (band, shared, false);
            const auto held = getBandValue (band);
            workingEars.left[i] = left - held;
            workingEars.right[i] = right - held;

            const auto rightFurther = rightMoved > leftMoved;
            pulledIn.push_back ({ band, rightFurther ? earsBefore.right[i] : earsBefore.left[i], rightFurther ? right : left });
            continue;
        }

        const auto value = getBandValue (band);
        const auto limited = clampToCorrectionLimit (value);

        if (std::abs (limited - value) > kClampTolerance)
        {
            putBandValue (band, limited, false);
            pulledIn.push_back ({ band, value, getBandValue (band) });
        }
    }

    workingGainsSettled();

    if (controls.isFineTuneModeOn())
        applyWorkingCurveToEqualiser();

    // A curve pulled in by the limit no longer matches its saved file; the window must say
    // so, or Save stays disabled and the user believes the file holds what they see.
    refreshChangeFlags();
    return pulledIn;
}

void CurveDocument::applyWorkingCurveToEqualiser()
{
    controls.catchUpWithHost();

    for (int band = 0; band < kNumBands; ++band)
        if (std::abs (workingGains[(size_t) band] - appliedGains[(size_t) band]) > kParameterTolerance)
            writeBandParameter (band, workingGains[(size_t) band], true);

    if (differs (workingEars, appliedEars))
        writeEarOffsets();
}

bool CurveDocument::isBandAwaitingCommit (int band) const noexcept
{
    if (band < 0 || band >= kNumBands)
        return false;

    const auto i = (size_t) band;
    // A switch between linked and separate ears leaves every band waiting, even where both offsets
    // are zero.
    return std::abs (workingGains[i] - appliedGains[i]) > kParameterTolerance
           || workingEars.perEar != appliedEars.perEar
           || differs (workingEars.left[i], appliedEars.left[i])
           || differs (workingEars.right[i], appliedEars.right[i]);
}

//==============================================================================
BandGains CurveDocument::noiseBandGains() const noexcept
{
    if (! workingEars.perEar || selectedEar == Ear::both)
        return workingGains;

    return workingCurve().ear (selectedEar);
}

float CurveDocument::shownBandValue (int band) const
{
    const auto b = (size_t) clampBand (band);
    const auto value = getBandValue ((int) b);

    if (! workingEars.perEar || selectedEar == Ear::both)
        return value;

    return value + (selectedEar == Ear::right ? workingEars.right[b] : workingEars.left[b]);
}

void CurveDocument::earValuesChanged (int band)
{
    controls.sendNoiseBandGains (noiseBandGains());
    recomputeMetrics();

    if (band >= 0)
        listeners->call (&Listener::bandValueChanged, band);

    if (controls.isFineTuneModeOn())
        writeEarOffsets();

    if (! applyingSnapshot)
        refreshChangeFlags();
    else
        listeners->call (&Listener::documentChanged);
}

void CurveDocument::selectEar (Ear ear)
{
    selectedEar = ear;

    // The first look at one ear separates them; both start where the linked curve was, with
    // the evidence gathered so far.
    if (selectedEar != Ear::both && ! workingEars.perEar)
    {
        workingEars = { true, {}, {} };
        earStatistics = { statistics, statistics };
    }

    earValuesChanged (-1);
}

void CurveDocument::setEarBandValue (int band, float gainDb)
{
    if (band < 0 || band >= kNumBands || ! std::isfinite (gainDb))
        return;

    const auto value = EarGains::onParameterGrid (clampToCorrectionLimit (gainDb));

    if (selectedEar == Ear::both || ! workingEars.perEar)
    {
        putBandValue (band, value, true);
        return;
    }

    // The band parameter holds the mean of the ears on its grid; each ear's offset the rest.
    const auto i = (size_t) band;
    const auto ears = workingCurve();
    const float left = selectedEar == Ear::left ? value : ears.left[i];
    const float right = selectedEar == Ear::right ? value : ears.right[i];
    const float shared = EarGains::onParameterGrid (0.5f * (left + right));

    workingEars.left[i] = left - shared;
    workingEars.right[i] = right - shared;
    putBandValue (band, shared, true);
    workingGains[i] = getBandValue (band);
    earValuesChanged (band);
}

void CurveDocument::linkEars (EarJoin join)
{
    if (! workingEars.perEar)
        return;

    const auto ears = workingCurve();
    BandGains joined {};

    for (size_t i = 0; i < joined.size(); ++i)
    {
        const float value = join == EarJoin::left ? ears.left[i] : (join == EarJoin::right ? ears.right[i] : 0.5f * (ears.left[i] + ears.right[i]));
        joined[i] = EarGains::onParameterGrid (clampToCorrectionLimit (value));
    }

    workingEars = {};
    selectedEar = Ear::both;
    earStatistics = {};

    for (int band = 0; band < kNumBands; ++band)
        putBandValue (band, joined[(size_t) band], true);

    workingGainsSettled();
    earValuesChanged (-1);
}

bool CurveDocument::followEarOffsets (const EarGains::Offsets& ears)
{
    // Offsets equal to those last applied bring no news from the host; ignoring them keeps ear
    // edits that still await a commit.
    if (! differs (ears, appliedEars))
        return false;

    appliedEars = ears;
    takeEarOffsets (ears);
    return true;
}

void CurveDocument::takeEarOffsets (const EarGains::Offsets& ears)
{
    workingEars = ears;

    if (! ears.perEar)
        selectedEar = Ear::both;

    earValuesChanged (-1);
}

bool CurveDocument::markBandCalibrated (int band, bool calibrated)
{
    auto& mark = activeStatistics().bandCalibrated[(size_t) clampBand (band)];

    if (mark == calibrated)
        return false;

    mark = calibrated;
    return true;
}

CalibrationStats::DragStart CurveDocument::beginBandDrag (int band) const
{
    return activeStatistics().beginBandDrag (band, shownBandValue (band));
}

bool CurveDocument::endBandDrag (int band, const CalibrationStats::DragStart& start)
{
    const auto changed = activeStatistics().endBandDrag (band, start, shownBandValue (band), noiseBandGains());
    recomputeMetrics();
    listeners->call (&Listener::documentChanged);
    return changed;
}

bool CurveDocument::resetBandCalibration (int band)
{
    const auto changed = activeStatistics().resetBand (band);
    recomputeMetrics();
    listeners->call (&Listener::documentChanged);
    return changed;
}

void CurveDocument::endApplyingSnapshot()
{
    applyingSnapshot = false;
    refreshChangeFlags();
}

void CurveDocument::restoreSnapshotValues (const BandGains& gains, const EarGains::Offsets& ears)
{
    takeEarOffsets (ears);

    for (int band = 0; band < kNumBands; ++band)
        putBandValue (band, gains[(size_t) band], true);

    workingGainsSettled();
}
