#pragma once

#include "curve/GuidedRecord.h"
#include "engine/BandLayout.h"
#include "engine/NoiseMode.h"

#include <array>
#include <vector>

/** The one owner of what the calibration plays and why: nothing, the reference, a band held
    over the reference, an audition over the music, or a step of a guided match. The
    transport's buttons, the graph's nodes and the guided controls ask it; it alone drives the
    processor's noise, through `Sound`.

    In a guided match the engine alternates the reference and the band by itself; the session
    holds the band's trial value, which the user moves blind from a random start and confirms.
    The match goes into the guided record of the curve (the selected ear's), and the band's
    working value becomes the mean of its matches. Leaving a guided session keeps its plan in
    the record, so the session can be resumed later, from the curve file too.

    Message thread only; plain values, no window. */
class CalibrationSession
{
public:
    /** The processor's noise and audition controls. */
    class Sound
    {
    public:
        virtual ~Sound() = default;
        virtual void setNoiseMode (NoiseMode mode) = 0;
        virtual void setNoiseBand (int band) = 0;
        virtual void setNoiseBandGains (const BandGains& gains) = 0;

        /** Reference mode plays a chained band's comparison (its matched anchor band) in place of
            the reference, for the band being worked on; off, the reference itself. */
        virtual void setHeldComparison (bool on) = 0;
        virtual void restartAlternation() = 0;
        virtual void setAuditionBand (int band) = 0;
        virtual void setAuditionActive (bool active) = 0;
    };

    /** The curve a guided session reads and writes: the curve document, through the window. */
    class Curve
    {
    public:
        virtual ~Curve() = default;

        /** What the band noise plays each band at: the selected ear's working values. */
        virtual BandGains getNoiseBandGains() const = 0;
        virtual float getCorrectionLimit() const = 0;

        /** The guided record of the curve, or of the selected ear of a per-ear curve. */
        virtual GuidedRecord& guidedRecord() = 0;

        /** A confirmed match moved the band's working value to the mean of its matches: as an
            edit of the user's (one undo step, the band counted as calibrated). */
        virtual void setMatchedBandValue (int band, float gainDb) = 0;

        /** The guided state changed: what shows it repaints. */
        virtual void guidedStateChanged() = 0;
    };

    enum class Playing
    {
        nothing,
        reference,
        heldBand,
        audition,
        guided,
        verifying
    };

    CalibrationSession (Sound& sound, Curve& curve);

    Playing getPlaying() const noexcept { return playing; }

    //==============================================================================
    // Free calibration and fine-tuning.

    /** The reference plays (from nothing, or back from a held band), the reference itself even
        with a chained band selected. A guided session in progress pauses first. */
    void playReference();

    /** Silence; a guided session in progress pauses. */
    void stop();

    /** The reference is playing, alone or under a held band. */
    bool isReferencePlaying() const noexcept { return playing == Playing::reference || playing == Playing::heldBand; }

    /** A node pressed while the reference plays: its band noise plays instead (at the values
        the curve has now). Nothing otherwise. */
    void holdBand (int band);

    /** The press ends: back to the reference, or for a chained band to its comparison, which
        goes on playing in place of the reference while bands are selected and held, until
        the reference is asked for again. */
    void releaseBand();
    int getHeldBand() const noexcept { return playing == Playing::heldBand ? heldBand : -1; }

    /** Fine-tune mode: the band over the music while the gesture lasts. */
    void startAudition (int band);
    void endAudition();

    /** Fine-tune mode took over: the test noise stops (a guided session pauses). */
    void fineTuneModeEntered();

    /** The curve's values changed (an edit, an undo, the host): the band noise follows, except
        for the band of a guided match, which plays its trial value. */
    void curveValuesChanged();

    /** The selected band changed: the band noise follows it, except in a guided match, whose
        band is the session's. */
    void bandSelected (int band);

    /** A window opened while the processor played noise: it plays the reference (nothing can
        be held or guided in a window that has just opened). */
    void takeOverPlayingReference();

    //==============================================================================
    // Guided calibration.

    /** Starts a new guided session over `bands` (every band by default), replacing the
        record's plan and matches of earlier sessions, or continues the record's unfinished one
        with `resume`. False when there is nothing to match. */
    bool startGuided (GuidedRecord::Repeats repeats, uint32_t seed, const std::array<bool, kNumBands>& bands);

    /** As above, with what each band is matched against (-1 for the reference, or a chained
        band's comparison band), which the record keeps for the bands' confidence. */
    bool startGuided (GuidedRecord::Repeats repeats, uint32_t seed, const std::array<bool, kNumBands>& bands, const std::array<int, kNumBands>& comparisons);
    bool resumeGuided();

    /** Leaves the session: silence; the record keeps its plan for a later resume. Leaves a
        verification too, keeping the residuals found so far. */
    void pauseGuided();

    bool isGuided() const noexcept { return playing == Playing::guided; }

    /** The band being matched, -1 outside a guided match. */
    int getGuidedBand() const noexcept { return isGuided() ? guidedBand : -1; }

    /** The trial value the band plays at now (hidden from the user during the match). */
    float getTrialGain() const noexcept { return trialGain; }

    /** Where the match started, for tests and the verification of the blind start. */
    float getStartGain() const noexcept { return startGain; }

    /** Moves the trial value, inside the node range (in a verification: the residual). */
    void adjustGuided (float deltaDb);

    /** The band sounded louder / softer than the reference: one step down / up; "same"
        confirms. */
    enum class Answer
    {
        louder,
        softer,
        same
    };
    void answerGuided (Answer answer, float stepDb);

    /** Return: the trial value is the match. The next band's match starts (after a gap the
        alternation begins again with the reference), or the session ends when the plan is
        done. Returns whether a next match started. */
    bool confirmGuided();

    /** Matches still planned, the current one included. */
    int getMatchesLeft();

    //==============================================================================
    // Verification of a finished calibration.
    //
    // Each band in turn plays through the correction, at 0 dB on its node, against the
    // reference (the engine's verification mode). The user answers as in a match, and the
    // steps taken until the band sounds the same are its residual: what the correction still
    // misses there. The up, down, answer, confirm and leave calls of a guided match work here
    // too; the trial value is the residual.

    /** A band whose residual is larger than this fails: the loudness difference limen at the
        top of its range (1.2-1.6 dB), so a band that passes is as close as the ear can tell. */
    static constexpr float kResidualToleranceDb = 1.5f;

    /** Checks `bands` from the middle outward. The processor's correction must hold the curve
        being checked (the window commits first). False with no band to check, or during an
        unfinished guided session. */
    bool startVerification (const std::array<bool, kNumBands>& bands);

    bool isVerifying() const noexcept { return playing == Playing::verifying; }

    /** A guided match or a verification step is waiting for the user's answer. */
    bool isMatching() const noexcept { return isGuided() || isVerifying(); }

    /** The band being checked, -1 outside a verification. */
    int getVerifiedBand() const noexcept { return isVerifying() ? verifiedBand : -1; }

    /** Bands still to check, the current one included. */
    int getChecksLeft() const noexcept { return isVerifying() ? (int) verifyOrder.size() - verifyPosition : 0; }

    /** The residual found for `band` in the last verification; NaN when it was not checked,
        or when the band's value has changed since (another curve, an edit): the check was of
        a correction no longer there. */
    float getResidual (int band) const noexcept;

    /** The band was checked and its residual is over the tolerance. */
    bool hasFailed (int band) const noexcept;

    /** Matches `band` again at once: one more blind match, the band's value then the mean of
        all its matches (one match for a freely calibrated band), its residual cleared. Leaves
        a verification in progress. False during an unfinished guided session. */
    bool rematchBand (int band);

private:
    void beginGuidedStep();
    void sendGuidedGains();
    void beginVerificationStep();
    void sendVerificationGains();
    void confirmVerification();

    Sound& sound;
    Curve& curve;
    Playing playing = Playing::nothing;
    int heldBand = -1;
    int guidedBand = -1;
    float trialGain = 0.0f;
    float startGain = 0.0f;

    std::vector<int> verifyOrder;
    int verifyPosition = 0;
    int verifiedBand = -1;
    std::array<float, kNumBands> residuals;
    BandGains checkedValues {}; // each band's value when its residual was found
};
