/*
 * Turns button presses, answers and curve edits into calls on the processor's noise and audition,
 * with `playing` deciding which of them apply. A guided match and a verification share one loop: a
 * begin step picks the band, sets the trial gain and restarts the alternation, adjustments move
 * that gain, and a confirm stores it and either begins the next step or stops. A match ends up in
 * the curve's record and band value, a verification only in the residuals kept here. The begin
 * steps index arrays by the band they pick, so their callers first make sure that something is
 * left to do.
 */
#include "curve/CalibrationSession.h"

#include "curve/GuidedMatching.h"
#include "engine/NoiseMode.h"

#include <algorithm>
#include <cmath>
#include <limits>

CalibrationSession::CalibrationSession (Sound& soundToUse, Curve& curveToUse)
    : sound (soundToUse)
    , curve (curveToUse)
{
    // NaN marks a band without a check. Zero would not do, as it is a real result: the band
    // sounded the same at once.
    residuals.fill (std::numeric_limits<float>::quiet_NaN());
}

void CalibrationSession::playReference()
{
    if (isMatching())
        pauseGuided();

    // Has to come before `playing` is overwritten, which is the only trace here that an audition
    // is on.
    if (playing == Playing::audition)
        endAudition();

    playing = Playing::reference;
    heldBand = -1;
    sound.setHeldComparison (false);
    sound.setNoiseMode (NoiseMode::reference);
}

void CalibrationSession::stop()
{
    // Read before `playing` is reset below, since isMatching() is derived from it. The trial gain
    // and the residuals survive a stop.
    const bool wasGuided = isMatching();

    if (playing == Playing::audition)
        sound.setAuditionActive (false);

    playing = Playing::nothing;
    heldBand = -1;
    guidedBand = -1;
    verifiedBand = -1;
    sound.setNoiseMode (NoiseMode::off);

    if (wasGuided)
        curve.guidedStateChanged();
}

void CalibrationSession::holdBand (int band)
{
    // A band already held passes too, so a second press moves straight to the new band.
    if (! isReferencePlaying())
        return;

    heldBand = clampBand (band);
    playing = Playing::heldBand;
    sound.setHeldComparison (true);
    // Gains and band go out before the mode, so the band noise does not start with the previous
    // band's settings.
    sound.setNoiseBandGains (curve.getNoiseBandGains());
    sound.setNoiseBand (heldBand);
    sound.setNoiseMode (NoiseMode::band);
}

void CalibrationSession::releaseBand()
{
    // A release that arrives after a stop or a new match must not bring the reference back.
    if (playing != Playing::heldBand)
        return;

    heldBand = -1;
    playing = Playing::reference;
    sound.setNoiseMode (NoiseMode::reference);
}

void CalibrationSession::startAudition (int band)
{
    if (isMatching())
        pauseGuided();

    playing = Playing::audition;
    sound.setAuditionBand (clampBand (band));
    sound.setAuditionActive (true);
}

void CalibrationSession::endAudition()
{
    // Always told to the processor: an audition must never be left on by a missed state.
    if (playing == Playing::audition)
        playing = Playing::nothing;

    sound.setAuditionActive (false);
}

void CalibrationSession::bandSelected (int band)
{
    if (! isMatching() && playing != Playing::heldBand)
        sound.setNoiseBand (clampBand (band));
}

void CalibrationSession::fineTuneModeEntered()
{
    if (playing != Playing::audition)
        stop();
}

void CalibrationSession::curveValuesChanged()
{
    // While matching, the trial gain must outlive edits to the curve, so the gains are rebuilt
    // around it rather than sent as they are.
    if (playing == Playing::guided)
        sendGuidedGains();
    else if (playing == Playing::verifying)
        sendVerificationGains();
    else
        sound.setNoiseBandGains (curve.getNoiseBandGains());
}

void CalibrationSession::takeOverPlayingReference()
{
    // Nothing is paused or ended first, so this suits only a session that is playing nothing yet.
    playing = Playing::reference;
    heldBand = -1;
    sound.setHeldComparison (false);
    sound.setNoiseMode (NoiseMode::reference);
}

//==============================================================================
bool CalibrationSession::startGuided (GuidedRecord::Repeats repeats, uint32_t seed, const std::array<bool, kNumBands>& bands)
{
    std::array<int, kNumBands> againstTheReference;
    againstTheReference.fill (-1);
    return startGuided (repeats, seed, bands, againstTheReference);
}

bool CalibrationSession::startGuided (GuidedRecord::Repeats repeats, uint32_t seed, const std::array<bool, kNumBands>& bands, const std::array<int, kNumBands>& comparisons)
{
    auto& record = curve.guidedRecord();
    record = GuidedMatching::startSession (repeats, bands, seed);
    record.setComparisons (comparisons);

    if (! record.isUnfinished())
        return false;

    if (playing == Playing::audition)
        endAudition();

    beginGuidedStep();
    return true;
}

bool CalibrationSession::resumeGuided()
{
    if (! curve.guidedRecord().isUnfinished())
        return false;

    if (playing == Playing::audition)
        endAudition();

    beginGuidedStep();
    return true;
}

void CalibrationSession::pauseGuided()
{
    if (! isMatching())
        return;

    stop();
}

void CalibrationSession::beginGuidedStep()
{
    auto& record = curve.guidedRecord();
    guidedBand = record.nextBand();
    const auto limit = curve.getCorrectionLimit();
    const auto current = curve.getNoiseBandGains()[(size_t) guidedBand];

    // The start becomes the trial gain at once, while the curve keeps its current value until the
    // match is confirmed.
    startGain = GuidedMatching::blindStart (record, guidedBand, current, limit);
    trialGain = startGain;
    playing = Playing::guided;
    heldBand = -1;

    sendGuidedGains();
    sound.setNoiseBand (guidedBand);
    sound.setNoiseMode (NoiseMode::alternate);
    sound.restartAlternation();
    curve.guidedStateChanged();
}

void CalibrationSession::sendGuidedGains()
{
    // Works on a copy: the other bands follow the curve, and only the guided one is replaced.
    auto gains = curve.getNoiseBandGains();
    gains[(size_t) guidedBand] = trialGain;
    sound.setNoiseBandGains (gains);
}

void CalibrationSession::adjustGuided (float deltaDb)
{
    if (! isMatching())
        return;

    const auto limit = curve.getCorrectionLimit();
    // Rounds to 0.01 dB, so repeated steps don't pile up float error: 1.234 + 0.5 gives 1.73.
    // Clamping comes last, so rounding cannot carry the value past the limit.
    trialGain = std::clamp (std::round ((trialGain + deltaDb) * 100.0f) / 100.0f, -limit, limit);

    if (isVerifying())
        sendVerificationGains();
    else
        sendGuidedGains();

    curve.guidedStateChanged();
}

void CalibrationSession::answerGuided (Answer answer, float stepDb)
{
    // The answer describes the band, so the gain moves the opposite way: louder lowers it by one
    // step.
    if (answer == Answer::same)
        confirmGuided();
    else
        adjustGuided (answer == Answer::louder ? -stepDb : stepDb);
}

bool CalibrationSession::confirmGuided()
{
    if (isVerifying())
    {
        confirmVerification();
        return isVerifying();
    }

    if (playing != Playing::guided)
        return false;

    auto& record = curve.guidedRecord();
    const auto band = guidedBand;
    // Recorded before the mean is read, so this match counts in it. Matches of 1.23 and 1.50
    // average 1.365, and the band is set to 1.4.
    GuidedMatching::confirmMatch (record, trialGain);

    // The band's value is the mean of its matches; on the band values' 0.1 dB grid.
    curve.setMatchedBandValue (band, std::round (record.mean (band) * 10.0f) / 10.0f);

    if (! curve.guidedRecord().isUnfinished())
    {
        stop();
        return false;
    }

    beginGuidedStep();
    return true;
}

int CalibrationSession::getMatchesLeft()
{
    // Comes from the record and not from `playing`, so a paused session still has its count.
    return curve.guidedRecord().planLength;
}

//==============================================================================
bool CalibrationSession::startVerification (const std::array<bool, kNumBands>& bands)
{
    if (curve.guidedRecord().isUnfinished())
        return false;

    const auto order = GuidedMatching::firstPassOrder (bands);

    if (order.empty())
        return false;

    // The record has no unfinished plan at this point, so what gets paused is an earlier
    // verification.
    if (isMatching())
        pauseGuided();

    if (playing == Playing::audition)
        endAudition();

    verifyOrder = order;
    verifyPosition = 0;

    // Only the bands about to be checked are cleared; the others keep their earlier residuals.
    for (const int band : verifyOrder)
        residuals[(size_t) band] = std::numeric_limits<float>::quiet_NaN();

    beginVerificationStep();
    return true;
}

void CalibrationSession::beginVerificationStep()
{
    verifiedBand = verifyOrder[(size_t) verifyPosition];
    // The check starts at the correction itself: an answer of "same" at once is a pass.
    trialGain = 0.0f;
    startGain = 0.0f;
    playing = Playing::verifying;
    heldBand = -1;

    sendVerificationGains();
    sound.setNoiseBand (verifiedBand);
    sound.setNoiseMode (NoiseMode::verify);
    sound.restartAlternation();
    curve.guidedStateChanged();
}

void CalibrationSession::sendVerificationGains()
{
    // The correction carries the curve; the nodes play at 0 dB but for the residual being tried.
    BandGains gains {};
    gains[(size_t) verifiedBand] = trialGain;
    sound.setNoiseBandGains (gains);
}

void CalibrationSession::confirmVerification()
{
    residuals[(size_t) verifiedBand] = trialGain;
    // The curve's value is kept beside the residual so that getResidual() can tell when the band
    // has moved since.
    checkedValues[(size_t) verifiedBand] = curve.getNoiseBandGains()[(size_t) verifiedBand];

    // With three bands the position runs 0, 1, 2, and the third confirm makes it 3 and stops.
    if (++verifyPosition >= (int) verifyOrder.size())
    {
        stop();
        return;
    }

    beginVerificationStep();
}

float CalibrationSession::getResidual (int band) const noexcept
{
    // Values sit on a 0.1 dB grid: half a step apart is another value.
    const auto b = (size_t) clampBand (band);
    // A band checked at 2.0 dB and now at 2.1 reads as unchecked; undoing the edit brings its
    // residual back.
    const bool stillChecked = std::abs (curve.getNoiseBandGains()[b] - checkedValues[b]) < 0.05f;
    return stillChecked ? residuals[b] : std::numeric_limits<float>::quiet_NaN();
}

bool CalibrationSession::hasFailed (int band) const noexcept
{
    const auto r = getResidual (band);
    // The small margin keeps float error from failing a residual of exactly 1.5 dB, while 1.51
    // fails. An unchecked band is NaN and never counts as failed.
    return std::isfinite (r) && std::abs (r) > kResidualToleranceDb + 1.0e-4f;
}

bool CalibrationSession::rematchBand (int band)
{
    auto& record = curve.guidedRecord();

    if (record.isUnfinished())
        return false;

    if (isMatching())
        pauseGuided();

    if (playing == Playing::audition)
        endAudition();

    const int b = clampBand (band);
    residuals[(size_t) b] = std::numeric_limits<float>::quiet_NaN();
    // Adds to the existing record instead of starting a new one, so the band's earlier matches
    // still count in its mean.
    record.appendToPlan (&b, 1);
    beginGuidedStep();
    return true;
}
