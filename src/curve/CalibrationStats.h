#pragma once

#include "curve/GuidedRecord.h"
#include "engine/BandLayout.h"

#include <array>
#include <cstdint>

/** The evidence gathered while a curve is calibrated: which bands the user adjusted, how
    stable each band is across commits, how far bands move when revisited and how much
    fine-tuning over music changed the curve. It travels with the curve in both of its files.

    The two metric fields double as the document's own `curveQuality` and
    `calibrationConfidence`, so the record the document holds can be written as it is.
    All arithmetic is 32-bit float so that a record read back from a file continues exactly
    where the previous session left it. */
struct CalibrationStats
{
    float curveQuality = 100.0f;
    float calibrationConfidence = 0.0f;
    std::array<bool, kNumBands> bandCalibrated {};
    int32_t commitCount = 0;
    std::array<float, kNumBands> bandMean {};
    std::array<float, kNumBands> bandM2 {};
    BandGains lastCommittedGains {};
    int32_t revisitCount = 0;
    float revisitDeltaSum = 0.0f;
    int32_t fineTuneCount = 0;
    float fineTuneAvgAbsDeltaSum = 0.0f;

    /** The guided calibration's matches and what it has left to do; empty for a curve
        calibrated freely. */
    GuidedRecord guided;

    /** What the graph remembers from the press on a node until its release. */
    struct DragStart
    {
        float dragStartGain = 0.0f;
        bool revisitArmed = false;
    };

    /** The fine-tune pass the editor keeps beside the record; never stored. */
    struct FineTunePass
    {
        bool fineTuneInProgress = false;
        BandGains fineTuneStartGains {};
    };

    /** The number of set `bandCalibrated` flags, as the progress display shows it. */
    int getNumCalibratedBands() const noexcept;

    /** A press on the node of `band`, whose working value is `currentValue`. */
    DragStart beginBandDrag (int band, float currentValue) const noexcept;

    /** The release after a press on `band`. Marks the band calibrated when the gesture moved
        it and counts a revisit when the band was already calibrated at the press and a
        commit exists. Returns true when the band's calibrated flag changed. */
    bool endBandDrag (int band, const DragStart& start, float currentValue, const BandGains& workingGains) noexcept;

    /** A double-click that sets `band` to 0 dB: always counts as calibrating it, never as a
        revisit. Returns true when the band's calibrated flag changed. */
    bool resetBand (int band) noexcept;

    /** Whether a commit of `workingGains` is a new sample for the running statistics:
        always before the first commit, afterwards only when some band moved by more than
        1e-5 dB, so committing an unchanged curve again does not skew the variance. */
    bool isNewCommit (const BandGains& workingGains) const noexcept;

    /** Adds one commit to the running per-band mean and variance (Welford). */
    void recordCommit (const BandGains& gains) noexcept;

    /** The Fine-Tune With Music toggle was clicked and is now `switchedOn`. */
    void fineTuneToggled (bool switchedOn, FineTunePass& pass, const BandGains& workingGains) noexcept;

    /** Takes over a record read from a curve file. `curveQuality` is left alone: it is
        recomputed from the curve's gains once they are applied. */
    void applyRecord (const CalibrationStats& stored) noexcept;

    /** A new curve starts with no evidence; its first commit restarts the running statistics. */
    void clearForNewCurve() noexcept;

    /** Closing a curve also ends a fine-tune pass and puts both metrics back to their
        initial values, as for an editor that has not opened a curve yet. */
    void clearForClose (FineTunePass& pass) noexcept;

    /** Reset to factory defaults puts every band back to 0 dB, so no band counts as adjusted
        any more and the guided matches no longer describe the curve; the commit, revisit and
        fine-tune history of the curve stays. */
    void clearForFactoryReset() noexcept;
};

/** The evidence for each ear of a per-ear curve: left first. */
using EarStatistics = std::array<CalibrationStats, 2>;
