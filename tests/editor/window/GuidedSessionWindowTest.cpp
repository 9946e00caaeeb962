#include "curve/GuidedMatching.h"
#include "curve/MatchableBands.h"
#include "editor/EditorFixture.h"
#include "engine/NoiseMode.h"
#include "storage/CurveFile.h"

// A guided session in the real window, from the keyboard alone: Tab to Precise, Return, then
// for every match the arrow keys and Return, keys delivered through the window's peer.

class GuidedWindow : public EditorFixture
{
protected:
    void press (const juce::KeyPress& key)
    {
        ASSERT_NE (editor->getPeer(), nullptr);
        editor->getPeer()->handleKeyPress (key);
        testutils::pumpPendingMessages();
    }

    juce::Component* panelChild (const juce::String& id) { return widget<juce::Component> ("selectedBandInfo").findChildWithID (id); }
};

TEST_F (GuidedWindow, AWholePreciseSessionFromTheKeyboardMatchesEveryBandThreeTimesBlind)
{
    openCurve ("Guided", {});
    auto& session = editor->getCalibrationSession();

    // The window's first ticks settle the band levels it plays; the session must start after
    // them, or which bands it guides depends on how fast the machine is.
    testutils::pumpMessagesFor (300);
    const int width = bandNoiseWidthIndex (harness->getControlBlock().bandNoiseWidth.load());
    const auto matchable = MatchableBands::matchedByEar (harness->getCalibrationBalance(), width, 0, 0.75f);
    auto* precise = panelChild ("guidedPreciseButton");
    ASSERT_NE (precise, nullptr);
    ASSERT_TRUE (precise->isShowing());

    // Tab until the Precise button has the focus, then Return.
    editor->grabKeyboardFocus();

    for (int i = 0; i < 30 && juce::Component::getCurrentlyFocusedComponent() != precise; ++i)
        press (juce::KeyPress (juce::KeyPress::tabKey));

    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), precise);
    press (juce::KeyPress (juce::KeyPress::returnKey));
    testutils::pumpMessagesUntil ([&] { return session.isGuided(); }, 2000);
    ASSERT_TRUE (session.isGuided());

    // A listener who hears each band as loud as the reference 2 dB above 0 on odd bands and
    // 1.5 dB below on even ones, and gets there from the start with the arrow keys.
    BandGains truth {};

    for (int band = 0; band < kNumBands; ++band)
        truth[(size_t) band] = band % 2 == 1 ? 2.0f : -1.5f;

    int matches = 0;

    while (session.isGuided() && matches < 200)
    {
        SCOPED_TRACE (matches);
        const auto band = session.getGuidedBand();
        auto& info = widget<SelectedBandInfoComponent> ("selectedBandInfo");
        EXPECT_TRUE (info.isShowingGuidedMatch());
        EXPECT_EQ (info.getBandIndex(), band);
        EXPECT_EQ (harness->getControlBlock().requestedNoiseMode.load(), NoiseMode::alternate);
        EXPECT_EQ (harness->getControlBlock().noiseBand.load(), band);

        const auto offset = truth[(size_t) band] - session.getStartGain();
        const auto coarse = (int) std::trunc (offset / 0.5f);

        for (int s = 0; s < std::abs (coarse); ++s)
            press (juce::KeyPress (coarse > 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey));

        const auto fine = (int) std::lround ((offset - 0.5f * (float) coarse) / 0.1f);

        for (int s = 0; s < std::abs (fine); ++s)
            press (juce::KeyPress (fine > 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));

        EXPECT_NEAR (session.getTrialGain(), truth[(size_t) band], 0.051f);
        EXPECT_NEAR (harness->getControlBlock().noiseBandGains[(size_t) band].load(), truth[(size_t) band], 0.051f);
        press (juce::KeyPress (juce::KeyPress::returnKey));
        ++matches;
    }

    EXPECT_FALSE (session.isGuided());
    EXPECT_EQ (matches, 3 * MatchableBands::count (matchable));
    EXPECT_EQ (harness->getControlBlock().requestedNoiseMode.load(), NoiseMode::off);

    // Every guided band took the mean of its matches, and the session is in the autosave file.
    const auto stored = readCurveStats (autosaveFile ("Guided"));

    for (int band = 0; band < kNumBands; ++band)
    {
        if (! matchable[(size_t) band])
        {
            EXPECT_EQ (stored.guided.getNumMatches (band), 0) << band;
            continue;
        }

        EXPECT_NEAR (document().getWorkingGains()[(size_t) band], truth[(size_t) band], 0.051f) << band;
        EXPECT_EQ (stored.guided.getNumMatches (band), 3) << band;
        EXPECT_TRUE (document().getStatistics().bandCalibrated[(size_t) band]);
    }

    EXPECT_FALSE (stored.guided.isUnfinished());
    EXPECT_GE (stored.guided.overallConfidence(), 0.0f);
    EXPECT_TRUE (widget<HeaderMetricsComponent> ("headerMetrics").getShownLines()[1].startsWith ("Guided Confidence: "));
}

// The Guided button beside Play, at the minimum width and at the default: whole, clear of every
// other control, and from the keyboard its menu starts a Precise session (at 760) and resumes
// it once left (at 980). The menu's keys go through the window's peer, as a user's would.
TEST_F (GuidedWindow, TheGuidedButtonBesidePlayFitsAndItsMenuStartsAndResumesASessionFromTheKeyboard)
{
    openCurve ("Menu", {});
    auto& session = editor->getCalibrationSession();
    auto& guided = button ("guidedButton");

    const struct
    {
        int width, height, downs;
    } sizes[] = { { 760, 520, 1 }, { 980, 560, 3 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        editor->setSize (size.width, size.height);
        testutils::pumpPendingMessages();

        ASSERT_TRUE (guided.isShowing());
        ASSERT_TRUE (guided.isEnabled());
        const auto bounds = guided.getBoundsInParent();
        EXPECT_TRUE (editor->getLocalBounds().contains (bounds));
        EXPECT_EQ (editor->getComponentAt (bounds.getCentre()), &guided);
        EXPECT_EQ (bounds.getX() - widget<juce::Component> ("playReferenceButton").getBoundsInParent().getRight(), 6) << "beside Play";

        for (const auto* id : { "playReferenceButton", "stopButton", "noiseBox", "bandWidthBox", "fineTuneToggle", "flatButton", "currentButton", "commitButton", "graph", "masterGainSlider", "earBox", "selectedBandInfo" })
        {
            if (auto& other = widget<juce::Component> (id); other.isVisible())
            {
                EXPECT_FALSE (bounds.intersects (other.getBoundsInParent())) << id;
            }
        }

        editor->grabKeyboardFocus();

        for (int i = 0; i < 30 && juce::Component::getCurrentlyFocusedComponent() != &guided; ++i)
            press (juce::KeyPress (juce::KeyPress::tabKey));

        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &guided);
        press (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (testutils::pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 2000)) << "the menu opens";

        // Down to Precise (the first item), or past Quick to Resume, then Return.
        for (int i = 0; i < size.downs; ++i)
            press (juce::KeyPress (juce::KeyPress::downKey));

        press (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (testutils::pumpMessagesUntil ([&] { return session.isGuided(); }, 2000));
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ (document().getStatistics().guided.repeats, GuidedRecord::Repeats::precise);
        EXPECT_FALSE (guided.isEnabled()) << "a match waits for its answer; Stop leaves it";
        EXPECT_TRUE (widget<juce::Component> ("graph").hasKeyboardFocus (true)) << "the arrow keys move the band";

        // One match, then Esc leaves the session with the rest still planned.
        const auto left = session.getMatchesLeft();
        press (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (session.getMatchesLeft(), left - 1);
        press (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_FALSE (session.isGuided());
        EXPECT_TRUE (document().getStatistics().guided.isUnfinished());
    }

    EXPECT_EQ (document().getStatistics().guided.getNumMatches (GuidedMatching::firstPassOrder (GuidedMatching::allBands())[1]), 1) << "the resumed session went on from the second band";
}

TEST_F (GuidedWindow, EscapeLeavesTheSessionAndResumeCarriesOnFromTheFile)
{
    openCurve ("Paused", {});
    auto& session = editor->getCalibrationSession();
    auto* quick = dynamic_cast<juce::Button*> (panelChild ("guidedQuickButton"));
    ASSERT_NE (quick, nullptr);
    quick->triggerClick();
    testutils::pumpMessagesUntil ([&] { return session.isGuided(); }, 2000);
    ASSERT_TRUE (session.isGuided());

    press (juce::KeyPress (juce::KeyPress::returnKey));
    press (juce::KeyPress (juce::KeyPress::returnKey));
    const auto next = session.getGuidedBand();
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (session.isGuided());

    // Left: the plan is in the autosave file, and a new window over it can resume.
    const auto stored = readCurveStats (autosaveFile ("Paused"));
    EXPECT_EQ (stored.guided.planLength, kNumBands - 2);
    EXPECT_EQ (stored.guided.nextBand(), next);

    auto* resume = dynamic_cast<juce::Button*> (panelChild ("guidedResumeButton"));
    ASSERT_NE (resume, nullptr);
    EXPECT_TRUE (resume->isVisible());
    closeEditor();
    openEditor();
    openCurve ("Paused", {}, 0.75f, stored);
    ASSERT_TRUE (editor->getCalibrationSession().resumeGuided());
    EXPECT_EQ (editor->getCalibrationSession().getGuidedBand(), next);
}

// Balanced bands at the moderate level: the bands nobody can match by ear here are left out of
// the session, the window says so, and when the session ends they follow their neighbours as
// a commit of the free calibration fills them.
TEST_F (GuidedWindow, BandsThatCannotBeMatchedByEarAreNotGuidedAndFollowTheirNeighbours)
{
    const auto file = curveFile ("Grey");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    BandGains start {};
    start.fill (4.0f);
    ASSERT_TRUE (writeCurveEars (file, "Grey", EarGains::linked (start), 0.75f, {}, {}, CalibrationChoice::forNewCurve (true, HeadphoneTarget::kHarmanOverEar2018, ListeningLevel::kModerate)));
    editor->getCurveCommands().openCurveFile (file);
    testutils::pumpMessagesUntil ([&] { return harness->getCalibrationBalance().balanced; }, 2000);
    ASSERT_TRUE (harness->getCalibrationBalance().balanced);

    const int width = bandNoiseWidthIndex (harness->getControlBlock().bandNoiseWidth.load());
    const auto matchable = MatchableBands::matchedByEar (harness->getCalibrationBalance(), width, 0, 0.75f);
    const int guided = MatchableBands::count (matchable);
    ASSERT_GT (guided, 0);
    ASSERT_LT (guided, kNumBands);

    auto* quick = dynamic_cast<juce::Button*> (panelChild ("guidedQuickButton"));
    ASSERT_NE (quick, nullptr);
    quick->triggerClick();
    auto& session = editor->getCalibrationSession();
    testutils::pumpMessagesUntil ([&] { return session.isGuided(); }, 2000);
    ASSERT_TRUE (session.isGuided());
    EXPECT_EQ (session.getMatchesLeft(), guided);
    EXPECT_EQ (editor->getSmoothnessNotice().getTitle(), "Not Matchable By Ear");
    const int left = kNumBands - guided;
    EXPECT_TRUE (editor->getSmoothnessNotice().getMessage().startsWith (juce::String (left) + (left == 1 ? " band is" : " bands are") + " not guided"));

    // Every guided band is matched at 1 dB; none of the others is ever played in the session.
    int matches = 0;

    while (session.isGuided() && matches < 100)
    {
        EXPECT_TRUE (matchable[(size_t) session.getGuidedBand()]) << session.getGuidedBand();
        session.adjustGuided (1.0f - session.getTrialGain());
        press (juce::KeyPress (juce::KeyPress::returnKey));
        ++matches;
    }

    EXPECT_EQ (matches, guided);

    for (int band = 0; band < kNumBands; ++band)
        EXPECT_NEAR (document().getWorkingGains()[(size_t) band], 1.0f, 0.051f) << band;

    const auto stored = readCurveStats (autosaveFile ("Grey"));

    // The record keeps what each band was matched against, for its confidence.
    for (int band = 0; band < kNumBands; ++band)
    {
        EXPECT_EQ (stored.guided.getNumMatches (band), matchable[(size_t) band] ? 1 : 0) << band;
        EXPECT_EQ (stored.guided.comparisonOf (band), harness->getCalibrationBalance().comparisonBand (band, width, 0)) << band;
    }

    EXPECT_TRUE (stored.guided.hasChainedBands());
}

// The verification from the keyboard: Tab to Verify, then every band through the correction,
// answered with the arrow keys and Return; the last band is off by 2 dB, fails, shows its
// residual and is matched again at once from its Re-match button.
TEST_F (GuidedWindow, AVerificationFromTheKeyboardShowsTheResidualAndRematchesAFailedBand)
{
    BandGains curve {};
    curve.fill (2.0f);
    openCurve ("Checked", curve);
    auto& session = editor->getCalibrationSession();
    auto* verify = panelChild ("guidedVerifyButton");
    ASSERT_NE (verify, nullptr);
    ASSERT_TRUE (verify->isShowing());

    editor->grabKeyboardFocus();

    for (int i = 0; i < 40 && juce::Component::getCurrentlyFocusedComponent() != verify; ++i)
        press (juce::KeyPress (juce::KeyPress::tabKey));

    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), verify);
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (session.isVerifying());

    const auto order = GuidedMatching::firstPassOrder (GuidedMatching::allBands());
    const int failing = order.back();
    int checks = 0;

    while (session.isVerifying() && checks < 100)
    {
        const auto band = session.getVerifiedBand();
        auto& info = widget<SelectedBandInfoComponent> ("selectedBandInfo");
        EXPECT_TRUE (info.isShowingVerification());
        EXPECT_EQ (info.getBandIndex(), band);
        EXPECT_EQ (harness->getControlBlock().requestedNoiseMode.load(), NoiseMode::verify);
        EXPECT_EQ (harness->getControlBlock().noiseBand.load(), band);
        // The correction carries the curve; the node plays at 0 dB.
        EXPECT_EQ (harness->getControlBlock().noiseBandGains[(size_t) band].load(), 0.0f);

        if (band == failing)
            for (int s = 0; s < 4; ++s)
                press (juce::KeyPress (juce::KeyPress::upKey));

        press (juce::KeyPress (juce::KeyPress::returnKey));
        ++checks;
    }

    EXPECT_EQ (checks, kNumBands);
    EXPECT_EQ (harness->getControlBlock().requestedNoiseMode.load(), NoiseMode::off);
    EXPECT_FLOAT_EQ (session.getResidual (failing), 2.0f);
    EXPECT_TRUE (session.hasFailed (failing));
    EXPECT_FALSE (session.hasFailed (order.front()));
    // Nothing in the curve moved.
    EXPECT_EQ (document().getWorkingGains(), curve);

    auto* rematch = panelChild ("guidedRematchButton");
    ASSERT_NE (rematch, nullptr);
    ASSERT_TRUE (rematch->isShowing());

    for (int i = 0; i < 40 && juce::Component::getCurrentlyFocusedComponent() != rematch; ++i)
        press (juce::KeyPress (juce::KeyPress::tabKey));

    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), rematch);
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (session.isGuided());
    EXPECT_EQ (session.getGuidedBand(), failing);

    // Matched at 4 dB from its blind start, in 0.1 dB steps.
    const auto steps = (int) std::lround ((4.0f - session.getStartGain()) / 0.1f);

    for (int s = 0; s < std::abs (steps); ++s)
        press (juce::KeyPress (steps > 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));

    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (session.isMatching());
    EXPECT_NEAR (document().getWorkingGains()[(size_t) failing], 4.0f, 0.051f);
    EXPECT_FALSE (session.hasFailed (failing));
    EXPECT_EQ (readCurveStats (autosaveFile ("Checked")).guided.getNumMatches (failing), 1);
}

// A host saves the project after a guided session and reloads it into a new instance: the
// window opens the project's curve with every match and the same confidence.
TEST_F (GuidedWindow, AGuidedCurveSurvivesAHostProjectRoundTripWithItsMatchesAndConfidence)
{
    const auto file = curveFile ("Trip");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeCurveFile (file, "Trip", {}, 0.75f, {}));
    editor->getCurveCommands().openCurveFile (file);
    auto& session = editor->getCalibrationSession();
    dynamic_cast<juce::Button*> (panelChild ("guidedPreciseButton"))->triggerClick();
    testutils::pumpMessagesUntil ([&] { return session.isGuided(); }, 2000);
    ASSERT_TRUE (session.isGuided());

    // Matches that spread a little, so every band gets a confidence.
    for (int match = 0; session.isGuided() && match < 200; ++match)
    {
        session.adjustGuided ((float) (match % 3) * 0.4f + (session.getGuidedBand() % 2 == 0 ? 1.0f : -2.0f) - session.getTrialGain());
        press (juce::KeyPress (juce::KeyPress::returnKey));
    }

    ASSERT_FALSE (session.isGuided());
    editor->getDocument().saveCurve();
    const auto before = document().getStatistics().guided;
    const auto header = widget<HeaderMetricsComponent> ("headerMetrics").getShownLines();
    ASSERT_GE (before.overallConfidence(), 0.0f);

    juce::MemoryBlock project;
    harness->getStateInformation (project);
    closeEditor();

    // The project reloaded into a new instance in the old one's place.
    harness.processor.reset();
    harness.processor = std::make_unique<ZadaruzorOvovadidedAudioProcessor>();
    harness->prepareToPlay (44100.0, 512);
    harness->setStateInformation (project.getData(), (int) project.getSize());
    openEditor();

    ASSERT_EQ (document().getActiveCurveFile(), file);
    const auto& after = document().getStatistics().guided;
    EXPECT_FALSE (after.isUnfinished());

    for (int band = 0; band < kNumBands; ++band)
    {
        EXPECT_EQ (after.getNumMatches (band), before.getNumMatches (band)) << band;
        EXPECT_NEAR (after.mean (band), before.mean (band), 1.0e-4f) << band;
        EXPECT_NEAR (after.confidence (band), before.confidence (band), 1.0e-4f) << band;
    }

    EXPECT_EQ (widget<HeaderMetricsComponent> ("headerMetrics").getShownLines(), header);
}
