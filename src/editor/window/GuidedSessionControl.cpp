/*
 * Turns button presses and menu choices into calls on the calibration session, and carries the
 * results back to the document, the band panel and the window. A start, a resume or a check gives
 * the graph the focus only when the session accepts it. Progress returns through
 * sessionStateChanged, which compares the session with the remembered wasGuided to find the moment
 * a guided run stops, and commits the curve then. Filling the unmatchable bands comes before a
 * commit, so the filled values are part of what is committed.
 */
#include "editor/window/GuidedSessionControl.h"

#include "curve/MatchableBands.h"
#include "editor/graph/GuidedKeys.h"
#include "editor/window/GuidedMenu.h"

GuidedSessionControl::GuidedSessionControl (CalibrationSession& calibrationSession,
                                            CurveDocument& curveDocument,
                                            EditSteps& steps,
                                            const CalibrationBalanceControl& calibrationBalance,
                                            WindowNotices& windowNotices,
                                            SelectedBandInfoComponent& selectedBandInfo,
                                            Window windowHooks)
    : session (calibrationSession)
    , document (curveDocument)
    , editSteps (steps)
    , balance (calibrationBalance)
    , notices (windowNotices)
    , bandPanel (selectedBandInfo)
    , window (std::move (windowHooks))
{
    bandPanel.onGuidedStart = [this] (bool precise) { startGuided (precise); };
    bandPanel.onGuidedResume = [this] { resume(); };
    bandPanel.onVerify = [this] { startVerification(); };
    bandPanel.onRematch = [this] {
        if (session.rematchBand (window.getSelectedBand()))
            window.focusGraph();
    };
    bandPanel.onGuidedAnswer = [this] (int answer) {
        // Answer 0 means louder and 1 means softer; any other number, not just 2, counts as the
        // same.
        session.answerGuided (answer == 0 ? CalibrationSession::Answer::louder : (answer == 1 ? CalibrationSession::Answer::softer : CalibrationSession::Answer::same),
                              GuidedKeys::stepDb);
    };
}

void GuidedSessionControl::setMatchedBandValue (int band, float gainDb)
{
    // The gesture opens before the value is written and closes after the band is marked, so both
    // changes fall inside it.
    editSteps.beginGesture();
    document.setEarBandValue (band, gainDb);

    if (document.markBandCalibrated (band))
        window.calibrationChanged();

    window.endEditGesture();
}

void GuidedSessionControl::sessionStateChanged()
{
    // The led band is selected first because updateControls() reads the window's selected band for
    // the residual and the confidence; refreshed earlier, the panel would show the figures of the
    // band just left.
    const auto guided = session.isGuided();

    if (guided)
        window.selectBand (session.getGuidedBand());
    else if (session.isVerifying())
        window.selectBand (session.getVerifiedBand());

    // Only the call that sees guided turn from true to false commits; later calls find wasGuided
    // already false. A session left unfinished is committed without the fill, so its remaining
    // bands keep their own values.
    if (wasGuided && ! guided && document.hasActiveCurve())
    {
        // As a commit of the free calibration does: the bands the session left out follow
        // the ones it matched.
        if (! document.activeStatistics().guided.isUnfinished())
            fillUnmatchableBands();

        document.commitCurve();
    }

    wasGuided = guided;
    updateControls();
    window.sessionShown();
}

void GuidedSessionControl::updateControls()
{
    const auto& record = document.activeStatistics().guided;
    const auto fineTune = window.isFineTuneModeOn();
    const auto band = window.getSelectedBand();

    bandPanel.showGuided (! fineTune, record.isUnfinished(), session.isGuided(), record.planLength);
    bandPanel.showVerification (! fineTune && ! record.isUnfinished(), session.isVerifying(), session.getChecksLeft(), session.getResidual (band), session.hasFailed (band));
    bandPanel.setConfidence (record.confidence (band));
}

void GuidedSessionControl::showComparison (int band)
{
    const auto comparison = balance.comparisonFor (band, window.getMasterGain());
    bandPanel.setComparison (comparison.band, comparison.chainErrorDb);
}

void GuidedSessionControl::fillUnmatchableBands()
{
    // The state is taken before the fill because the undo step must lead back to it. When the fill
    // reports false, no step is recorded and no notice appears.
    const auto before = editSteps.current();

    if (! balance.fillUnmatchableBands (document, window.getMasterGain()))
        return;

    editSteps.record (before);
    notices.showUnmatchableBandsFilled();
    window.repaintGraph();
}

void GuidedSessionControl::startGuided (bool precise)
{
    // nextInt yields 0 to 0x7ffffffe, so the key is never negative and the cast to unsigned keeps
    // its value.
    const auto randomKey = (uint32_t) juce::Random::getSystemRandom().nextInt (0x7fffffff);
    const auto guided = balance.bandsMatchedByEar (window.getMasterGain());

    if (! session.startGuided (precise ? GuidedRecord::Repeats::precise : GuidedRecord::Repeats::quick, randomKey, guided, balance.comparisonBands()))
        return;

    window.focusGraph();

    // Counted only once the session has started, so a refused start shows no notice; when every
    // band can be matched, left is 0 and nothing is said.
    if (const int left = kNumBands - MatchableBands::count (guided); left > 0)
        notices.showBandsLeftOutOfGuidedSession (left);
}

void GuidedSessionControl::resume()
{
    if (session.resumeGuided())
        window.focusGraph();
}

void GuidedSessionControl::showMenu (juce::Component& button)
{
    const auto& record = document.activeStatistics().guided;
    GuidedMenu::Offer offer;
    // Resume and Verify read the same flag with opposite sense, so at most one of the two is
    // enabled.
    offer.start = ! window.isFineTuneModeOn() && ! session.isMatching();
    offer.resume = record.isUnfinished();
    offer.verify = ! record.isUnfinished();

    // The button goes with the window, and this with it: a choice made after either has gone
    // does nothing.
    GuidedMenu::build (offer).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                                             [this, safe = juce::Component::SafePointer<juce::Component> (&button)] (int item) {
                                                 if (safe != nullptr)
                                                     menuItemChosen (item);
                                             });
}

void GuidedSessionControl::menuItemChosen (int item)
{
    // The state may have moved on while the menu was open (the host, a timer): each way in
    // checks again, as its button in the band panel does.
    const bool free = ! window.isFineTuneModeOn() && ! session.isMatching();

    // A menu dismissed without a choice reports 0, which no item uses as the items start at 1, so
    // it ends in the default case.
    switch (item)
    {
        case GuidedMenu::preciseItem:
        case GuidedMenu::quickItem:
            if (free)
                startGuided (item == GuidedMenu::preciseItem);
            return;
        case GuidedMenu::resumeItem:
            if (! window.isFineTuneModeOn())
                resume();
            return;
        case GuidedMenu::verifyItem:
            if (free)
                startVerification();
            return;
        default:
            return;
    }
}

void GuidedSessionControl::startVerification()
{
    // The check plays the bands through the correction the processor applies, so that must
    // be the curve on screen: an edit not yet committed is committed first, as Commit does.
    bool awaiting = false;

    // One band awaiting commit is enough; with none, the curve is neither filled nor committed
    // again before the check.
    for (int band = 0; band < kNumBands; ++band)
        awaiting = awaiting || document.isBandAwaitingCommit (band);

    if (awaiting && document.hasActiveCurve())
    {
        fillUnmatchableBands();
        document.commitCurve();
    }

    if (session.startVerification (balance.bandsMatchedByEar (window.getMasterGain())))
        window.focusGraph();
}
