#pragma once

#include "curve/CalibrationStats.h"
#include "curve/EarGains.h"
#include "curve/EditSnapshot.h"
#include "engine/BandLayout.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The curve being worked on in the window: the working values, the permanent and autosave
    snapshots, the change flag, the commit notice and the live calibration statistics.

    The document holds the working band values (each ear's), on the band parameters' 0.1 dB
    grid; the master gain stays in its window control, which it reaches through `Controls`.
    It knows nothing about windows, files or the processor beyond that interface, so every
    rule here can be exercised with plain values.

    Every transition of the open curve (open, recover or discard, new, save as, close, rename,
    commit, save, factory reset, a change made by the host) is an operation here; the command
    code asks the user, does the file work and then calls one of them. What it holds is read
    through its accessors; only its operations change it.

    Message thread only. */
class CurveDocument
{
public:
    /** Everything the document reads from or hands to the window, the processor and the
        library. The editor implements it. */
    class Controls
    {
    public:
        virtual ~Controls() = default;

        virtual float getMasterGain() const = 0;
        virtual void setMasterGain (float value, bool notify) = 0;

        /** The current correction limit R in dB, read from the preferences at each call. */
        virtual float getCorrectionLimit() const = 0;
        virtual bool isFineTuneModeOn() const = 0;

        virtual void sendNoiseBandGains (const BandGains& gains) = 0;

        /** Hands each ear's offsets to the equaliser (and so to the host project). */
        virtual void writeEarOffsets (const EarGains::Offsets& offsets) = 0;

        /** Writes `band<i>`; as a gesture brackets the change with begin and end calls. */
        virtual void writeBandParameter (int band, float gainDb, bool asGesture) = 0;

        /** Takes in band parameter changes the host made that have not reached the window yet,
            so that a commit or push never writes back a value older than the host's. */
        virtual void catchUpWithHost() = 0;

        /** Records the open curve in the host project ("activeCurveName", "activeCurveFile");
            an empty name removes the record. */
        virtual void storeOpenCurveInProject (const juce::String& name, const juce::String& fileName) = 0;

        virtual bool writeCurve (const juce::File& file,
                                 const juce::String& name,
                                 const EarGains& gains,
                                 float masterGain,
                                 const CalibrationStats& stats,
                                 const EarStatistics& earStats) = 0;

        /** Puts the curve stored in `curveFile` first in the recent list. */
        virtual void touchRecentCurve (const juce::File& curveFile) = 0;
        virtual void rememberLastActiveCurve (const juce::File& curveFile) = 0;

        /** Commit with no curve open: offers to keep the working values as a new curve. */
        virtual void offerNewCurveForWorkingValues() = 0;

        /** A save or commit could not write `file`. The user must hear about it: someone who
            believes the curve was saved and closes the window would lose it. */
        virtual void curveWriteFailed (const juce::File& file, bool wasPermanentSave) = 0;
    };

    explicit CurveDocument (Controls& controlsToUse);

    /** What the views of the document hear, on the message thread, once the document has
        changed. Each view reads what it shows from the document itself. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A band's working value changed (of either ear). */
        virtual void bandValueChanged (int band) { juce::ignoreUnused (band); }

        /** The Commit caption (`getCommitCaption`) or the open curve's name or change mark may
            have changed. */
        virtual void commitStatusChanged() {}

        /** Anything else a view may show: the selected ear, the change flag, the scores, the
            open curve. */
        virtual void documentChanged() {}
    };

    /** A listener's registration, ended when this object goes. A view keeps it as a member,
        so it is never called once it is destroyed; it may also outlive the document. */
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription (Subscription&& other) noexcept;
        Subscription& operator= (Subscription&& other) noexcept;
        ~Subscription();

        void reset();

    private:
        friend class CurveDocument;
        using List = juce::ListenerList<Listener>;
        Subscription (const std::shared_ptr<List>& list, Listener& listener);

        std::weak_ptr<List> list;
        Listener* listener = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Subscription)
    };

    /** `listener` hears every change until the returned subscription goes. */
    [[nodiscard]] Subscription subscribe (Listener& listener) const;

    /** Which files a library curve lives in, and its display name. */
    struct CurveFiles
    {
        juce::String name;
        juce::File curveFile;
        juce::File autosaveFile;
    };

    /** One stored version of a curve: its shared band gains, each ear's offsets from them and
        its master gain. */
    struct CurveValues
    {
        BandGains gains {};
        float masterGain = 0.75f;
        EarGains::Offsets ears {};

        /** The values of a curve as its file holds them. */
        static CurveValues of (const EarGains& curve, float masterGain);
    };

    /** Everything the document holds, for the next window of the same plug-in instance:
        closing a window must not drop edits that were never committed. */
    struct Memento
    {
        bool hasActiveCurve = false;
        CurveFiles files;
        BandGains workingGains {};
        BandGains appliedGains {};
        BandGains savedGains {};
        float savedMasterGain = 0.75f;
        BandGains autosavedGains {};
        float autosavedMasterGain = 0.75f;
        EarGains::Offsets workingEars, appliedEars, savedEars, autosavedEars;
        Ear selectedEar = Ear::both;
        CalibrationStats statistics;
        EarStatistics earStatistics;
        CalibrationStats::FineTunePass fineTunePass;
    };

    Memento keep() const;

    /** Takes over what an earlier window kept: its open curve, snapshots, statistics and
        working curve (limited to the correction limit). Band parameters the host changed
        since then win over the kept working values. */
    void restore (const Memento& kept, const BandGains& parameterValues);

    //==============================================================================
    // Transitions of the open curve.

    /** A library curve becomes the open one: its files, both snapshots and the statistics of
        its autosave. The working curve stays as it is until the caller applies one of the
        two versions (`applyCurveValues`, `recoverAutosave`, `discardAutosave`), which may
        wait for the user's answer to the recovery prompt. */
    void openCurve (const CurveFiles& files,
                    const CurveValues& permanent,
                    const CurveValues& autosave,
                    const CalibrationStats& autosaveStats,
                    const EarStatistics& autosaveEarStats = {});

    /** Recovery prompt, "Recover": the autosave's values become the working curve. */
    void recoverAutosave();

    /** Recovery prompt, "Discard" (or recovery switched off): the permanent save's values and
        statistics win; the caller has put them back into the autosave file. */
    void discardAutosave (const CalibrationStats& permanentStats, const EarStatistics& permanentEarStats = {});

    /** A new curve whose files were just written with `startingGains` (flat, or the values of
        an imported equaliser): it opens with them, master gain 0.75, no statistics and its
        first commit. */
    void startNewCurve (const CurveFiles& files, const EarGains& startingGains = {});

    /** The working curve was just written as a new library curve (save as, or a commit with
        no curve open): that curve is now open, clean, and committed. */
    void savedUnderNewName (const CurveFiles& files, float masterGain);

    /** Close: a curve without unsaved changes is detached at once and true is returned. One
        with unsaved changes stays open and false is returned, so the caller can ask. */
    bool closeCurve();

    /** Detaches the open curve whatever its changes (close, "Don't Save"): no curve is open
        afterwards, the host project no longer names one, and the working curve stays on
        screen. */
    void detach();

    /** Rename or a move of the open curve's files; nothing when `oldFile` is not the open
        curve's. The snapshots and the working curve stay. */
    void curveFilesMoved (const juce::File& oldFile, const CurveFiles& files);

    /** Band parameter values as the host holds them now. Bands that differ from what the
        window last wrote or accepted were changed by the host (automation, undo in the host,
        a preset, a restored state): they become the working values of those bands and the
        change flag follows. Returns whether any band changed. */
    bool followBandParameters (const BandGains& parameterValues);

    /** A band the correction limit pulled in, with its value before. */
    struct LimitedBand
    {
        int band = 0;
        float from = 0.0f;
        float to = 0.0f;
    };

    /** The correction limit may have changed: bands outside it are pulled in, the working
        curve and the noise follow, in fine-tune mode the equaliser too, and the change flag
        is refreshed. Returns the bands it pulled in, so the window can say so and keep the
        change as an undo step. */
    std::vector<LimitedBand> correctionLimitChanged();

    /** In fine-tune mode the equaliser plays the curve on screen: writes every band parameter
        that differs from the working curve. */
    void applyWorkingCurveToEqualiser();

    /** Whether the equaliser applies something other than the working value of `band` (the
        graph marks such a band while calibrating). */
    bool isBandAwaitingCommit (int band) const noexcept;

    //==============================================================================
    //==============================================================================
    void setActiveCurve (const juce::String& name, const juce::File& curveFile, const juce::File& autosaveFile);
    void applyCurveValues (const BandGains& gains, float masterGain, const EarGains::Offsets& ears = {});

    //==============================================================================
    // Each ear.

    /** The working curve with each ear's values. */
    EarGains workingCurve() const noexcept { return EarGains::join (workingGains, workingEars); }

    /** The ear being calibrated and edited. Choosing one ear of a linked curve separates the
        ears (both start on the linked values), as an edit. */
    void selectEar (Ear ear);

    /** Sets `band` of the selected ear (of both, when both are selected) to `gainDb`,
        limited to the correction limit; the other ear keeps its value. */
    void setEarBandValue (int band, float gainDb);

    enum class EarJoin
    {
        left,
        right,
        mean
    };

    /** A per-ear curve becomes linked on the values of one ear or their mean (on the band
        grid); both ears are selected afterwards. */
    void linkEars (EarJoin join);

    /** Offsets as the equaliser holds them (a window opening over a project, or a restored
        state): offsets that differ from what the window last wrote become the working ones.
        Returns whether they differed. */
    bool followEarOffsets (const EarGains::Offsets& ears);

    /** The ears of an undo or redo snapshot, or a restored project's (with the band values,
        which the caller puts into the controls). */
    void takeEarOffsets (const EarGains::Offsets& ears);

    /** The values the band noise plays each band at: the selected ear's. */
    BandGains noiseBandGains() const noexcept;

    /** The band's value as the graph shows and edits it: the selected ear's on a per-ear
        curve, the band control's otherwise. */
    float shownBandValue (int band) const;

    void commitCurve();
    void saveCurve();
    void refreshChangeFlags();
    void refreshCommitStatus();
    void recomputeMetrics();
    void pushGainsToParameters();

    /** The working value of `band` (its shared value on a per-ear curve), on the 0.1 dB grid. */
    float getBandValue (int band) const noexcept;

    /** Sets the shared value of `band` (on the grid): when that changes it, the value is
        limited to the correction limit and carried to the band noise, the metrics and, in
        fine-tune mode, the band's parameter. The ears' offsets stay. */
    void setBandValue (int band, float gainDb);

    void handleMasterChange();

    /** The window's 10 Hz tick: counts down the "Autosaved" notice. */
    void timerTick();

    /** A window opens over band parameters set before: `stored` becomes the working curve, with
        any band outside the correction limit pulled inside it, and what the equaliser is known
        to apply. */
    void takeStoredBands (const BandGains& stored);

    /** An undo or redo step puts its bands and ears back (inside `beginApplyingSnapshot`). */
    void restoreSnapshotValues (const BandGains& gains, const EarGains::Offsets& ears);

    /** The Fine-Tune With Music switch changed to `switchedOn`. Only the user's own click
        (`byUser`) starts or ends a fine-tune pass of the statistics; a change made by the
        host or a reset does not. Switching on puts the working curve into the equaliser. */
    void fineTuneSwitched (bool switchedOn, bool byUser);

    /** Reset to factory defaults: every band to 0 dB in the working curve, the band noise and the band parameters; no band counts
        as calibrated any more. The open curve and its snapshots stay, and the change flag
        says whether the flat curve still matches the saved one. */
    void resetWorkingCurveToFlat();

    /** The calibration marks and statistics of the curve and of each ear, for an undo step
        that changes them (the reset), and putting them back. */
    EditSnapshot::Calibration keepCalibration() const { return { statistics, earStatistics }; }
    void restoreCalibration (const EditSnapshot::Calibration& kept);

    float clampToCorrectionLimit (float gainDb) const;

    /** The scores of what the window works on: the selected ear's of a per-ear curve, the
        curve's own otherwise. */
    float getCurveQuality() const noexcept { return activeStatistics().curveQuality; }
    float getCalibrationConfidence() const noexcept { return activeStatistics().calibrationConfidence; }

    /** The record a band edit counts in and the displays show: the selected ear's on a
        per-ear curve (each ear keeps its own calibration marks), the curve's otherwise. */
    CalibrationStats& activeStatistics() noexcept;
    const CalibrationStats& activeStatistics() const noexcept;

    /** "Autosaved" for a second after a successful commit, "Commit" otherwise. */
    juce::String getCommitCaption() const;

    static constexpr int autosaveNoticeLength = 10;

    /** A band counts as calibrated in the record the displays show (a guided match is a
        judgement of the band, whatever value it lands on), or no longer counts. Returns
        whether that changed anything. */
    bool markBandCalibrated (int band, bool calibrated = true);

    /** A press on `band` in the graph: what its release needs to judge the gesture, from the
        value shown now. */
    CalibrationStats::DragStart beginBandDrag (int band) const;

    /** The release of that press: the band counts as calibrated when the gesture moved it
        (and as revisited when it already was); the scores are recomputed and the views told.
        Returns whether the band's calibration mark changed. */
    bool endBandDrag (int band, const CalibrationStats::DragStart& start);

    /** A band set to 0 dB by a reset of its node: a deliberate judgement of the band even
        when it was already at 0 dB, never a revisit. The scores and the views follow. Returns
        whether the band's calibration mark changed. */
    bool resetBandCalibration (int band);

    /** Whether the equaliser plays the working curve as it is edited (Fine-Tune With Music). */
    bool isFineTuneModeOn() const { return controls.isFineTuneModeOn(); }

    /** An undo or redo snapshot is being put back: the band changes it makes leave the change
        flag to the single refresh at the end, rather than 25 refreshes on half-restored
        values. `endApplyingSnapshot` makes that refresh. */
    void beginApplyingSnapshot() noexcept { applyingSnapshot = true; }
    void endApplyingSnapshot();
    bool isApplyingSnapshot() const noexcept { return applyingSnapshot; }

    //==============================================================================
    // What the document holds, for the displays and the tests.
    bool hasActiveCurve() const noexcept { return curveOpen; }
    const juce::String& getActiveCurveName() const noexcept { return activeCurveName; }
    const juce::File& getActiveCurveFile() const noexcept { return activeCurveFile; }
    const juce::File& getAutosaveFile() const noexcept { return autosaveFile; }

    /** The working curve's shared band values, as the band-change handler last accepted them. */
    const BandGains& getWorkingGains() const noexcept { return workingGains; }
    const BandGains& getSavedGains() const noexcept { return savedGains; }
    float getSavedMasterGain() const noexcept { return savedMasterGain; }
    const BandGains& getAutosavedGains() const noexcept { return autosavedGains; }
    float getAutosavedMasterGain() const noexcept { return autosavedMasterGain; }

    /** The band parameters as the window last wrote them or accepted them from the host:
        what the equaliser applies. */
    const BandGains& getAppliedGains() const noexcept { return appliedGains; }

    bool hasUnsavedChanges() const noexcept { return unsavedChanges; }
    int getAutosaveNoticeTicks() const noexcept { return autosaveNoticeTicks; }
    bool didLastCommitAutosave() const noexcept { return lastCommitAutosaved; }

    /** Each ear's difference from the working gains (a per-ear curve), as the window holds it,
        as the equaliser applies it and in the two files. */
    const EarGains::Offsets& getWorkingEars() const noexcept { return workingEars; }
    const EarGains::Offsets& getAppliedEars() const noexcept { return appliedEars; }
    const EarGains::Offsets& getSavedEars() const noexcept { return savedEars; }
    const EarGains::Offsets& getAutosavedEars() const noexcept { return autosavedEars; }
    Ear getSelectedEar() const noexcept { return selectedEar; }

    /** The curve's record; its `curveQuality` and `calibrationConfidence` are the metrics. */
    const CalibrationStats& getStatistics() const noexcept { return statistics; }

    /** Each ear's record of a per-ear curve, left first. */
    const EarStatistics& getEarStatistics() const noexcept { return earStatistics; }
    const CalibrationStats::FineTunePass& getFineTunePass() const noexcept { return fineTunePass; }

private:
    bool curveOpen = false;
    juce::String activeCurveName;
    juce::File activeCurveFile;
    juce::File autosaveFile;

    BandGains workingGains {};
    BandGains savedGains {};
    float savedMasterGain = 0.75f;
    BandGains autosavedGains {};
    float autosavedMasterGain = 0.75f;
    BandGains appliedGains {};

    bool unsavedChanges = false;
    int autosaveNoticeTicks = 0;
    bool lastCommitAutosaved = false;

    EarGains::Offsets workingEars, appliedEars, savedEars, autosavedEars;
    Ear selectedEar = Ear::both;

    CalibrationStats statistics;

    /** Started from the curve's record when the ears separate, kept beside it in both files. */
    EarStatistics earStatistics;
    CalibrationStats::FineTunePass fineTunePass;

    bool applyingSnapshot = false;

    /** The 0.1 dB grid and the range of the band parameters. */
    static float onBandGrid (float gainDb) noexcept;

    /** Puts `gainDb` (on the grid) into the working curve; when it changes the band and
        `runChangeHandler` is set, `handleBandChange` follows. */
    void putBandValue (int band, float gainDb, bool runChangeHandler);

    /** Limits the band to the correction limit and carries it to the band noise, the metrics
        and, in fine-tune mode, the band's parameter. */
    void handleBandChange (int band);

    /** The band values changed without their handler: the noise and the metrics follow. */
    void workingGainsSettled();

    void writeBandParameter (int band, float gainDb, bool asGesture);
    void writeEarOffsets();
    void earValuesChanged (int band);

    Controls& controls;

    // Shared with the subscriptions, so that one outliving the document finds it gone.
    std::shared_ptr<Subscription::List> listeners = std::make_shared<Subscription::List>();

    JUCE_DECLARE_NON_COPYABLE (CurveDocument)
};
