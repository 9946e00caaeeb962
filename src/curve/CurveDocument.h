#pragma once

#include "curve/CalibrationStats.h"
#include "engine/BandLayout.h"

#include <juce_core/juce_core.h>

/** The curve being worked on in the window: the working values, the permanent and autosave
    snapshots, the change flag, the commit notice and the live calibration statistics.

    The working band values themselves live in the window's controls (the hidden band sliders
    and the master slider), which reach the document through `Controls`; the document keeps
    `workingGains` equal to what the band-change handler last accepted. It knows nothing
    about windows, files or the processor beyond that interface, so every rule here can be
    exercised with plain values.

    Message thread only. The snapshot fields are public because the curve operations (new,
    open, save as, close) set them directly as part of their own steps. */
class CurveDocument
{
public:
    /** Everything the document reads from or hands to the window, the processor and the
        library. The editor implements it. */
    class Controls
    {
    public:
        virtual ~Controls() = default;

        /** The hidden band slider of `band`, on the slider's 0.1 dB grid. */
        virtual float getBandValue (int band) const = 0;

        /** With `notify`, the slider runs its change handler (and so `handleBandChange`)
            before this returns. */
        virtual void setBandValue (int band, float gainDb, bool notify) = 0;

        virtual float getMasterGain() const = 0;
        virtual void setMasterGain (float value, bool notify) = 0;

        /** The current correction limit R in dB, read from the preferences at each call. */
        virtual float getCorrectionLimit() const = 0;
        virtual bool isFineTuneModeOn() const = 0;

        virtual void sendNoiseBandGains (const BandGains& gains) = 0;

        /** Writes `band<i>`; as a gesture brackets the change with begin and end calls. */
        virtual void writeBandParameter (int band, float gainDb, bool asGesture) = 0;

        /** Records the open curve in the host project ("activeCurveName", "activeCurveFile"). */
        virtual void storeOpenCurveInProject (const juce::String& name, const juce::String& fileName) = 0;

        virtual bool writeCurve (const juce::File& file,
                                 const juce::String& name,
                                 const BandGains& gains,
                                 float masterGain,
                                 const CalibrationStats& stats) = 0;

        virtual void touchRecentCurve (const juce::String& name) = 0;
        virtual void rememberLastActiveCurve (const juce::File& curveFile) = 0;

        /** A band's working value changed: the selected-band panel, the graph and the
            progress display may need to follow. */
        virtual void bandValueChanged (int band) = 0;

        /** The Commit button's caption and the curve picker's name or mark may have changed. */
        virtual void commitStatusChanged (const juce::String& commitCaption) = 0;

        /** Something the window shows may have changed. */
        virtual void documentChanged() = 0;

        /** Commit with no curve open asks the user to pick or create one. */
        virtual void openStartupChooser() = 0;

        /** A save or commit could not write `file`. The user must hear about it: someone who
            believes the curve was saved and closes the window would lose it. */
        virtual void curveWriteFailed (const juce::File& file, bool wasPermanentSave) = 0;
    };

    explicit CurveDocument (Controls& controlsToUse);

    //==============================================================================
    void setActiveCurve (const juce::String& name, const juce::File& curveFile, const juce::File& autosaveFile);
    void applyCurveValues (const BandGains& gains, float masterGain);
    void commitCurve();
    void saveCurve();
    void refreshChangeFlags();
    void refreshCommitStatus();
    void recomputeMetrics();
    void pushGainsToParameters();

    /** Runs on every value change of band slider `band`: limits it to the correction limit
        and carries it to the working curve, the band noise and, in fine-tune mode, the band's
        parameter. */
    void handleBandChange (int band);

    void handleMasterChange();

    /** The window's 10 Hz tick: counts down the "Autosaved" notice. */
    void timerTick();

    /** Takes the band sliders as they are into the working curve, as when a window opens
        over band parameters that were set before. */
    void takeWorkingGainsFromControls();

    /** The Fine-Tune With Music switch changed to `switchedOn`: starts or ends a fine-tune
        pass of the statistics. */
    void fineTuneSwitched (bool switchedOn);

    /** Reset to factory defaults: every band to 0 dB in the sliders (without running their
        handlers), the working curve, the band noise and the band parameters; no band counts
        as calibrated any more. The open curve and its snapshots stay. */
    void resetWorkingCurveToFlat();

    float clampToCorrectionLimit (float gainDb) const;

    float getCurveQuality() const noexcept { return statistics.curveQuality; }
    float getCalibrationConfidence() const noexcept { return statistics.calibrationConfidence; }

    /** "Autosaved" for a second after a successful commit, "Commit" otherwise. */
    juce::String getCommitCaption() const;

    static constexpr int autosaveNoticeLength = 10;

    //==============================================================================
    bool hasActiveCurve = false;
    juce::String activeCurveName;
    juce::File activeCurveFile;
    juce::File autosaveFile;

    BandGains workingGains {};
    BandGains savedGains {};
    float savedMasterGain = 0.75f;
    BandGains autosavedGains {};
    float autosavedMasterGain = 0.75f;

    bool hasUnsavedChanges = false;
    int autosaveNoticeTicks = 0;
    bool lastCommitAutosaved = false;

    /** Live record; its `curveQuality` and `calibrationConfidence` are the document's metrics. */
    CalibrationStats statistics;
    CalibrationStats::FineTunePass fineTunePass;

    /** Set while an undo or redo snapshot is put back into the sliders, so the slider
        handlers leave the change flag to the single refresh at the end. */
    bool applyingSnapshot = false;

private:
    Controls& controls;

    JUCE_DECLARE_NON_COPYABLE (CurveDocument)
};
