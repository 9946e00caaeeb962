#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"

#include "curve/GuidedMatching.h"
#include "curve/MatchableBands.h"
#include "curve/SmoothnessCheck.h"
#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/graph/GuidedKeys.h"
#include "editor/look/AccentLine.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
#include "editor/window/GuidedMenu.h"
#include "engine/NoiseMode.h"
#include "engine/ParameterIds.h"
#include "engine/SampleChecks.h"
#include "storage/CurveFile.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int tooltipDelayMs = 700;
constexpr int timerHz = 10;
} // namespace

//==============================================================================
ZadaruzorOvovadidedAudioProcessorEditor::ZadaruzorOvovadidedAudioProcessorEditor (ZadaruzorOvovadidedAudioProcessor& p,
                                                                                  const DataRoot& dataRoot)
    : juce::AudioProcessorEditor (p)
    , audioProcessor (p)
    , dataRootFolder (dataRoot)
    , preferences (p, dataRoot)
    , library (dataRoot)
    , recentCurves (dataRoot)
{
    setLookAndFeel (&lookAndFeel);

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    // The shortcuts reach the window when it, or a child that passes keys on, has the focus;
    // a click on the graph or the background hands it the focus.
    setWantsKeyboardFocus (true);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);

    preferences.importSettingsFile();

    if (preferences.readPreferences().prefShowStartupAnim)
        overlays.showSplash();

    setUpControls();
    document.takeStoredBands (ProcessorParameters::readStoredBands (audioProcessor));
    document.followEarOffsets (ProcessorParameters::readEarOffsets (audioProcessor));
    createAttachments();

    masterGain.addTo (*this);
    headroom.addTo (*this);
    headroom.show (audioProcessor.isSafeHeadroomOn(), audioProcessor.getHeadroomGainDb());

    wireCallbacks();
    const auto keptBand = takeKeptWindowState();
    transport.takeNoiseStateFromProcessor();

    selectBand (keptBand);
    setCompareFlat (false);
    preferences.handAuditionPreferencesToProcessor();

    const auto fineTune = isFineTuneModeOn();
    selectedBandInfo.getAuditionButton().setVisible (fineTune);

    if (! fineTune)
        audioProcessor.setAuditionActive (false);

    updateTransportButtons();
    lastSeenFineTune = fineTune;

    // In fine-tune mode the music plays what the window shows, also when it opens over bands
    // it has just pulled inside the correction limit.
    if (fineTune)
        document.applyWorkingCurveToEqualiser();

    hostChanges.onHostChange = [this] (bool stateRestored) { followHostChanges (stateRestored); };

    recentCurves.loadRecentCurves();

    setSize (defaultWidth, defaultHeight);

    overlays.raise (true);

    startTimerHz (timerHz);

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ZadaruzorOvovadidedAudioProcessorEditor> (this)] {
        if (safeThis != nullptr)
            safeThis->runStartupLogic();
    });
}

ZadaruzorOvovadidedAudioProcessorEditor::~ZadaruzorOvovadidedAudioProcessorEditor()
{
    // Whatever was not committed stays with the processor for the next window; destroying a
    // window must not be a way to lose work.
    auto kept = std::make_unique<KeptWindowState>();
    kept->document = document.keep();
    kept->history = editHistory;
    kept->history.dropPendingGesture();
    kept->selectedBand = selectedBand;
    audioProcessor.keepEditorMemory (std::move (kept));

    // Its rows act on this window; left open on the desktop they would outlive it.
    delete curveLibraryWindow.getComponent();

    // An audition lasts while a press in this window is held; with the window gone its release
    // never arrives, and the music would stay ducked under the band. A held node's band noise
    // likewise: the hold ends as a release would end it, back to the reference.
    audioProcessor.setAuditionActive (false);

    if (session.getHeldBand() >= 0)
        session.releaseBand();

    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::setUpControls()
{
    header.addControlsTo (*this);
    transport.addTo (*this);

    graph.setComponentID ("graph");
    graph.setMouseCursor (juce::MouseCursor::CrosshairCursor);
    graph.setRepaintsOnMouseActivity (true);
    graph.setTooltip (preferences.readPreferences().prefShowNodeTooltips ? FrequencyGraphComponent::defaultTooltip : "");
    addAndMakeVisible (graph);

    header.addDisplaysTo (*this);

    selectedBandInfo.setComponentID ("selectedBandInfo");
    addAndMakeVisible (selectedBandInfo);

    // The views follow the document themselves; the window only keeps the guided buttons.
    transport.followDocument (document);
    selectedBandInfo.followDocument (document);
    documentSubscription = document.subscribe (*this);

    // The processor decided at its construction; a muted instance stays muted for its life.
    mutedBanner.setComponentID ("mutedBanner");
    mutedBanner.setNotice ({}, mutedInstanceText);
    addChildComponent (mutedBanner);
    mutedBanner.setVisible (! audioProcessor.holdsSingleInstance());

    smoothnessNotice.setComponentID ("smoothnessNotice");
    addChildComponent (smoothnessNotice);

    addAndMakeVisible (focusOutline);
}

int ZadaruzorOvovadidedAudioProcessorEditor::takeKeptWindowState()
{
    auto memory = audioProcessor.takeEditorMemory();
    auto* kept = dynamic_cast<KeptWindowState*> (memory.get());

    if (kept == nullptr)
        return 0;

    document.restore (kept->document, readBandParameters());
    editHistory = kept->history;
    return clampBand (kept->selectedBand);
}

void ZadaruzorOvovadidedAudioProcessorEditor::createAttachments()
{
    using Tree = juce::AudioProcessorValueTreeState;
    auto& tree = audioProcessor.getValueTreeState();

    masterGain.referenceLevelDbfs = [this] (float level) { return audioProcessor.getCalibrationBalance().referenceRmsDbfs (level); };
    masterGain.attach (tree);

    // The switch is followed by hand rather than through an attachment: a fine-tune pass
    // counts only the user's own clicks, and an attachment reports the host's changes as
    // clicks too.
    if (const auto on = ProcessorParameters::readFineTuneMode (audioProcessor))
        transport.fineTuneToggle.setToggleState (*on, juce::dontSendNotification);

    if (tree.getParameter (ParameterIds::noiseColor) != nullptr)
        noiseColourAttachment = std::make_unique<Tree::ComboBoxAttachment> (tree, ParameterIds::noiseColor, transport.noiseBox);
}

void ZadaruzorOvovadidedAudioProcessorEditor::wireCallbacks()
{
    header.aboutHotspot.onClick = [this] { toggleAboutOverlay(); };
    header.curvePicker.onClick = [this] { showCurvePicker(); };
    header.menuButton.onClick = [this] { showFileMenu(); };
    transport.commitButton.onClick = [this] {
        fillUnmatchableBands();
        document.commitCurve();
    };
    transport.fineTuneToggle.onClick = [this] { fineTuneToggleClicked(); };

    masterGain.masterGainSlider.onDragStart = [this] { beginEditGesture(); };
    masterGain.masterGainSlider.onValueChange = [this] { masterGainChanged(); };
    masterGain.masterGainSlider.onDragEnd = [this] { endEditGesture(); };

    transport.earBox.onChange = [this] { earChosen(); };
    headroom.onSwitch = [this] (bool on) {
        audioProcessor.setSafeHeadroom (on);
        headroom.show (on, audioProcessor.getHeadroomGainDb());
    };
    transport.onNoiseStoppedForWidth = [this] {
        smoothnessNotice.show (kWidthChangeNoticeText, limitNoticeSeconds * timerHz, graph.getBounds(), kWidthChangeNoticeTitle);
        overlays.raise (false);
    };

    selectedBandInfo.onAuditionStart = [this] (int band) { startAudition (band); };
    selectedBandInfo.onAuditionEnd = [this] { session.endAudition(); };
    selectedBandInfo.onGuidedStart = [this] (bool precise) { startGuidedSession (precise); };
    selectedBandInfo.onGuidedResume = [this] { resumeGuidedSession(); };
    transport.guidedButton.onClick = [this] { showGuidedMenu(); };
    selectedBandInfo.onVerify = [this] { startVerification(); };
    selectedBandInfo.onRematch = [this] {
        if (session.rematchBand (selectedBand))
            graph.grabKeyboardFocus();
    };
    selectedBandInfo.onGuidedAnswer = [this] (int answer) {
        session.answerGuided (answer == 0 ? CalibrationSession::Answer::louder : (answer == 1 ? CalibrationSession::Answer::softer : CalibrationSession::Answer::same),
                              GuidedKeys::stepDb);
    };
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    g.addTransform (juce::AffineTransform::scale (contentScale));
    header.paintPanel (g, getContentArea(), ! overlays.isSplashShowing());
}

void ZadaruzorOvovadidedAudioProcessorEditor::resized()
{
    const auto fineTune = isFineTuneModeOn();
    contentScale = EditorLayout::contentScale (getLocalBounds());
    const auto layout = EditorLayout::compute (getContentArea(), fineTune, mutedBanner.isVisible());

    header.layOut (layout);

    graph.setBounds (layout.graph);

    transport.layOut (layout);

    masterGain.layOut (layout);
    headroom.layOut (layout);
    selectedBandInfo.setBounds (layout.selectedBandInfo);
    selectedBandInfo.toFront (false);

    mutedBanner.setBounds (layout.mutedBanner);
    placeSmoothnessNotice();

    placeMagnified (focusOutline, getContentArea());
    focusOutline.toFront (false);
    magnifyChildren();

    // The layout above raises the title hotspot and the band panel; the overlays must stay
    // above them, or a resize would leave the panel drawn over the dimmed About card.
    overlays.raise (true);
}

bool ZadaruzorOvovadidedAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && overlays.isSplashShowing())
    {
        overlays.skipSplash();
        return true;
    }

    if (GuidedKeys::apply (session, key))
        return true;

    if (curveCommands.keyPressed (key))
        return true;

    if (key.isKeyCode (juce::KeyPress::escapeKey) && overlays.getAboutOverlay() != nullptr)
    {
        overlays.closeAbout();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::tabKey))
        return focusOutline.tabPressed (key.getModifiers().isShiftDown());

    return false;
}

void ZadaruzorOvovadidedAudioProcessorEditor::placeMagnified (juce::Component& child, juce::Rectangle<int> bounds) const
{
    child.setTransform (juce::AffineTransform::scale (contentScale));
    child.setBounds (bounds);
}

void ZadaruzorOvovadidedAudioProcessorEditor::magnifyChildren()
{
    // The framework's own children (the host resize corner, the tooltip window) place
    // themselves in the window's real pixels and stay unscaled.
    for (auto* child : getChildren())
    {
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr || child == tooltipWindow.get())
            continue;

        child->setTransform (juce::AffineTransform::scale (contentScale));
    }
}

void ZadaruzorOvovadidedAudioProcessorEditor::setAudioOutputCheck (AudioOutputCheck check)
{
    outputCheck = check;
    updateBanner();
}

void ZadaruzorOvovadidedAudioProcessorEditor::updateBanner()
{
    // A muted instance takes over once the playing one has gone, and its notice goes with it.
    // The app's device can be opened or closed in its settings at any time, so it is asked on
    // every tick; the muted notice comes first, as nothing would play even with a device.
    const bool muted = ! audioProcessor.holdsSingleInstance();
    const juce::String text = muted ? juce::String (mutedInstanceText)
                                    : (outputCheck.canBeHeard() ? juce::String() : juce::String (AudioOutputCheck::noticeText));

    if (text == mutedBanner.getMessage() && mutedBanner.isVisible() == text.isNotEmpty())
        return;

    mutedBanner.setNotice ({}, text);
    mutedBanner.setVisible (text.isNotEmpty());
    resized();
}

void ZadaruzorOvovadidedAudioProcessorEditor::timerCallback()
{
    const auto fineTune = isFineTuneModeOn();

    document.timerTick();

    // The graph names the sound the alternation plays.
    if (session.isMatching())
        graph.repaint();

    smoothnessNotice.tick();
    showComparison (selectedBand);

    // The gain follows the curve (and a restore may have switched it): shown as applied.
    headroom.show (audioProcessor.isSafeHeadroomOn(), audioProcessor.getHeadroomGainDb());

    if (startupChooserPending && isOnScreen() && ! overlays.isSplashShowing())
    {
        startupChooserPending = false;
        runStartupLogic();
    }

    if (calibrationBalance.refresh (document, readPreferences()))
        masterGain.refreshLevelText();

    // The host, a commit or a restore may have changed what the equaliser applies.
    if (graph.refreshAppliedResponse())
        graph.repaint();

    updateBanner();

    if (fineTune == lastSeenFineTune)
        return;

    if (fineTune)
        transport.fineTuneModeEntered();

    lastSeenFineTune = fineTune;
    updateTransportButtons();
    resized();
    repaint();
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::fineTuneToggleClicked()
{
    ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::fineTuneMode, transport.fineTuneToggle.getToggleState() ? 1.0f : 0.0f);
    handleFineTuneSwitch (true);
}

void ZadaruzorOvovadidedAudioProcessorEditor::followFineTuneParameter()
{
    const auto on = ProcessorParameters::readFineTuneMode (audioProcessor);

    if (! on.has_value() || *on == transport.fineTuneToggle.getToggleState())
        return;

    transport.fineTuneToggle.setToggleState (*on, juce::dontSendNotification);
    handleFineTuneSwitch (false);
}

void ZadaruzorOvovadidedAudioProcessorEditor::handleFineTuneSwitch (bool byUser)
{
    const auto fineTune = isFineTuneModeOn();

    if (fineTune)
        transport.stopNoise();

    document.fineTuneSwitched (fineTune, byUser);
    setCompareFlat (false);

    selectedBandInfo.getAuditionButton().setVisible (fineTune);

    if (! fineTune)
        audioProcessor.setAuditionActive (false);

    updateGuidedControls();
    updateTransportButtons();
    document.recomputeMetrics();
    header.calibrationProgress.repaint();
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::applyFactoryDefaults()
{
    // One undo step, calibration marks included, so a reset chosen by mistake costs nothing.
    auto before = editSteps.current();
    before.calibration = document.keepCalibration();

    transport.stopNoise();

    masterGain.changeFromWindow ([this] { ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::masterGain, ParameterIds::kMasterGainDefault); });

    ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::fineTuneMode, 0.0f);
    ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::instructionsVisible, 1.0f);
    ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::noiseColor, 0.0f);

    // The reset is not the user's fine-tune click, so it neither ends nor starts a pass.
    followFineTuneParameter();

    transport.resetNoiseControls();

    editSteps.dropPendingSteps();
    document.resetWorkingCurveToFlat();

    selectBand (0);
    auto after = editSteps.current();
    after.calibration = document.keepCalibration();
    editHistory.recordEdit (before, after);
    updateTransportButtons();
    resized();
    repaint();
    header.calibrationProgress.repaint();
    graph.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::selectBand (int band)
{
    selectedBand = clampBand (band);
    session.bandSelected (selectedBand);
    showSelectedBandInfo (selectedBand);
    graph.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::startAudition (int band)
{
    if (! isFineTuneModeOn())
        return;

    session.startAudition (band);
}

void ZadaruzorOvovadidedAudioProcessorEditor::setMatchedBandValue (int band, float gainDb)
{
    beginEditGesture();
    document.setEarBandValue (band, gainDb);

    if (document.markBandCalibrated (band))
        calibrationChanged();

    endEditGesture();
}

void ZadaruzorOvovadidedAudioProcessorEditor::guidedStateChanged()
{
    const auto guided = session.isGuided();

    if (guided)
        selectBand (session.getGuidedBand());
    else if (session.isVerifying())
        selectBand (session.getVerifiedBand());

    // A session left or ended is kept with the curve at once, so it can be resumed from the
    // file even if the window closes now.
    if (wasGuided && ! guided && document.hasActiveCurve())
    {
        // As a commit of the free calibration does: the bands the session left out follow
        // the ones it matched.
        if (! document.activeStatistics().guided.isUnfinished())
            fillUnmatchableBands();

        document.commitCurve();
    }

    wasGuided = guided;
    updateGuidedControls();
    updateTransportButtons();
    header.calibrationProgress.repaint();
    graph.repaint();
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::updateGuidedControls()
{
    const auto& record = document.activeStatistics().guided;
    selectedBandInfo.showGuided (! isFineTuneModeOn(), record.isUnfinished(), session.isGuided(), record.planLength);
    selectedBandInfo.showVerification (! isFineTuneModeOn() && ! record.isUnfinished(),
                                       session.isVerifying(),
                                       session.getChecksLeft(),
                                       session.getResidual (selectedBand),
                                       session.hasFailed (selectedBand));
    selectedBandInfo.setConfidence (record.confidence (selectedBand));
}

void ZadaruzorOvovadidedAudioProcessorEditor::startGuidedSession (bool precise)
{
    const auto seed = (uint32_t) juce::Random::getSystemRandom().nextInt (0x7fffffff);

    const auto guided = calibrationBalance.bandsMatchedByEar (getMasterGain());

    if (! session.startGuided (precise ? GuidedRecord::Repeats::precise : GuidedRecord::Repeats::quick, seed, guided, calibrationBalance.comparisonBands()))
        return;

    graph.grabKeyboardFocus();

    if (const int left = kNumBands - MatchableBands::count (guided); left > 0)
    {
        smoothnessNotice.show (juce::String (left) + (left == 1 ? " band is" : " bands are")
                                   + " not guided: the grey bands cannot be matched by ear at this listening level. When the session ends, their correction follows the bands beside them.",
                               limitNoticeSeconds * timerHz,
                               graph.getBounds(),
                               "Not Matchable By Ear");
        overlays.raise (false);
    }
}

void ZadaruzorOvovadidedAudioProcessorEditor::resumeGuidedSession()
{
    if (session.resumeGuided())
        graph.grabKeyboardFocus();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showGuidedMenu()
{
    const auto& record = document.activeStatistics().guided;
    GuidedMenu::Offer offer;
    offer.start = ! isFineTuneModeOn() && ! session.isMatching();
    offer.resume = record.isUnfinished();
    offer.verify = ! record.isUnfinished();

    GuidedMenu::build (offer).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&transport.guidedButton),
                                             [safe = juce::Component::SafePointer<ZadaruzorOvovadidedAudioProcessorEditor> (this)] (int item) {
                                                 if (safe != nullptr)
                                                     safe->guidedMenuChosen (item);
                                             });
}

void ZadaruzorOvovadidedAudioProcessorEditor::guidedMenuChosen (int item)
{
    // The state may have moved on while the menu was open (the host, a timer): each way in
    // checks again, as its button in the band panel does.
    switch (item)
    {
        case GuidedMenu::preciseItem:
        case GuidedMenu::quickItem:
            if (! isFineTuneModeOn() && ! session.isMatching())
                startGuidedSession (item == GuidedMenu::preciseItem);
            return;
        case GuidedMenu::resumeItem:
            if (! isFineTuneModeOn())
                resumeGuidedSession();
            return;
        case GuidedMenu::verifyItem:
            if (! isFineTuneModeOn() && ! session.isMatching())
                startVerification();
            return;
        default:
            return;
    }
}

void ZadaruzorOvovadidedAudioProcessorEditor::startVerification()
{
    // The check plays the bands through the correction the processor applies, so that must
    // be the curve on screen: an edit not yet committed is committed first, as Commit does.
    bool awaiting = false;

    for (int band = 0; band < kNumBands; ++band)
        awaiting = awaiting || document.isBandAwaitingCommit (band);

    if (awaiting && document.hasActiveCurve())
    {
        fillUnmatchableBands();
        document.commitCurve();
    }

    if (session.startVerification (calibrationBalance.bandsMatchedByEar (getMasterGain())))
        graph.grabKeyboardFocus();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showSelectedBandInfo (int band)
{
    selectedBandInfo.showBand (band);
    showComparison (clampBand (band));
    updateGuidedControls();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showComparison (int band)
{
    const auto& balance = audioProcessor.getCalibrationBalance();
    const int width = bandNoiseWidthIndex (audioProcessor.getControlBlock().bandNoiseWidth.load (std::memory_order_relaxed));
    const auto* colourValue = audioProcessor.getValueTreeState().getRawParameterValue ("noiseColor");
    const int colour = colourValue != nullptr && colourValue->load() > 0.5f ? 1 : 0;
    const bool matchable = MatchableBands::isMatchedByEar (balance, band, width, colour, getMasterGain());
    selectedBandInfo.setComparison (matchable ? balance.comparisonBand (band, width, colour) : -1, balance.chainErrorDb (band, width, colour));
}

void ZadaruzorOvovadidedAudioProcessorEditor::earChosen()
{
    const auto ear = transport.getSelectedEar();

    if (ear == document.getSelectedEar())
        return;

    // Each ear keeps its own guided record: a session goes on only in the ear it began in.
    session.pauseGuided();

    // Choosing one ear of a linked curve separates the ears: an edit, undone like any other.
    const auto before = editSteps.current();
    document.selectEar (ear);
    editSteps.record (before);
}

void ZadaruzorOvovadidedAudioProcessorEditor::linkEars (CurveDocument::EarJoin join)
{
    const auto before = editSteps.current();
    document.linkEars (join);
    editSteps.record (before);
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::endEditGesture()
{
    // A press that changed nothing must not bring the warning back: a plain click on a node
    // of a jagged curve, or the first click of a double-click.
    if (! editSteps.endGesture())
        return;

    if (const auto warning = checkCurveSmoothness (document.getWorkingGains(), preferences.readPreferences().prefCurveSmoothnessWarn))
    {
        smoothnessNotice.show (*warning, smoothnessNoticeSeconds * timerHz, graph.getBounds());
        overlays.raise (false);
    }
    else
    {
        smoothnessNotice.hide();
    }
}

void ZadaruzorOvovadidedAudioProcessorEditor::placeSmoothnessNotice()
{
    smoothnessNotice.placeOver (graph.getBounds());
    overlays.raise (false);
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::runStartupLogic()
{
    // A host may build the window before it puts it on screen. A dialog opened then would
    // have no window to centre on and could land over another instance's window, so it waits
    // (the timer looks again) until the window shows.
    if (overlays.isSplashShowing() || ! isOnScreen())
    {
        startupChooserPending = true;
        return;
    }

    if (preferences.settingsFileProblem().isNotEmpty())
        showPreferenceProblem ("Preferences Not Read",
                               preferences.settingsFileProblem()
                                   + "\n\nThe preferences this project holds apply, and the defaults for the rest. Sonvel leaves the file as it is, so changed preferences are kept in this project only until the file can be read again.");

    if (document.hasActiveCurve())
        return;

    curveCommands.reopenCurveOrOfferChooser();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showPreferenceProblem (const juce::String& title, const juce::String& message)
{
    if (preferenceProblemShown || message.isEmpty())
        return;

    preferenceProblemShown = true;
    SonvelAlertWindow::showMessage (this, juce::MessageBoxIconType::WarningIcon, title, message);
}

bool ZadaruzorOvovadidedAudioProcessorEditor::isOnScreen() const
{
    // In a window of its own (a peer) or inside a host's window that has one; whether the
    // window manager has it minimised does not matter here.
    return isVisible() && getPeer() != nullptr;
}

void ZadaruzorOvovadidedAudioProcessorEditor::promptOpenCurve()
{
    if (curveLibraryWindow != nullptr)
    {
        curveLibraryWindow->toFront (true);
        return;
    }

    curveLibraryWindow = CurveLibraryDialogWindow::open ({ dataRootFolder,
                                                           [this] { return readPreferences().prefShowNodeTooltips; },
                                                           [this] (const juce::File& file) { curveCommands.openCurveFile (file); },
                                                           [this] (const juce::String& name, const EarGains& curve) { showEQExportDialogForCurveData (name, curve); },
                                                           [this] (CurveEntryList& list, int row) { curveCommands.renameCurve (list, row); },
                                                           [this] (CurveEntryList& list, int row) { curveCommands.duplicateCurve (list, row); },
                                                           [this] (CurveEntryList& list, int row) { curveCommands.deleteCurve (list, row); } },
                                                         this);
}

void ZadaruzorOvovadidedAudioProcessorEditor::fillUnmatchableBands()
{
    const auto before = editSteps.current();

    if (! calibrationBalance.fillUnmatchableBands (document, getMasterGain()))
        return;

    editSteps.record (before);
    smoothnessNotice.show ("The grey bands cannot be matched by ear at this listening level: their noise would pass the safety ceiling. Their correction now follows the bands beside them.",
                           limitNoticeSeconds * timerHz,
                           graph.getBounds(),
                           "Not Matchable By Ear");
    overlays.raise (false);
    graph.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::useCalibrationChoice (const CalibrationChoice& choice)
{
    // The level the master gain's text gives depends on the balance.
    if (calibrationBalance.use (choice))
        masterGain.refreshLevelText();

    graph.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::applyPreferences (const Preferences& chosen)
{
    const auto settingsBefore = readPreferences();

    // The tree, settings.xml, the processor's A/B bypass and its audition settings.
    if (! preferences.applyPreferences (chosen))
        showPreferenceProblem ("Preferences Not Saved", preferences.lastSaveProblem());

    // A new target, level or loudness switch applies to the open curve from now on, and its
    // files will say so.
    const auto now = readPreferences();

    if (now.prefEnableEqualLoudness != settingsBefore.prefEnableEqualLoudness || now.prefCalibrationTarget != settingsBefore.prefCalibrationTarget
        || now.prefListeningLevel != settingsBefore.prefListeningLevel)
        useCalibrationChoice (CalibrationChoice::forNewCurve (now.prefEnableEqualLoudness, now.prefCalibrationTarget, now.prefListeningLevel));

    // A lowered limit pulls the bands inside it at once. Outside fine-tune mode the band
    // parameters keep their values until the next commit, as after a window opens over a
    // curve outside the limit; in fine-tune mode the equaliser follows the screen. What it
    // pulled in is one undo step, and the window says which bands it moved.
    const auto before = editSteps.current();
    const auto pulledIn = document.correctionLimitChanged();

    if (! pulledIn.empty())
    {
        editSteps.record (before);
        std::vector<std::pair<int, float>> moved;

        for (const auto& band : pulledIn)
            moved.emplace_back (band.band, band.from);

        smoothnessNotice.show (correctionLimitNotice (getCorrectionLimit(), moved), limitNoticeSeconds * timerHz, graph.getBounds(), kCorrectionLimitNoticeTitle);
        overlays.raise (false);
    }
    showSelectedBandInfo (selectedBand);

    setCompareFlat (transport.isCompareFlat());
    graph.setTooltip (readPreferences().prefShowNodeTooltips ? FrequencyGraphComponent::defaultTooltip : "");

    updateTransportButtons();
    resized();
    repaint();
    graph.repaint();
    header.calibrationProgress.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::masterGainChanged()
{
    const auto previous = masterGain.takePreviousValue();

    // A change outside a gesture and not made by the window itself came from the host or the
    // text box: it is an edit step of its own, joined by the band changes that arrive with it.
    if (! masterGain.isSetByWindow() && editSteps.externalChangeStarted (previous))
        hostChanges.changeArrived();

    document.handleMasterChange();
}

void ZadaruzorOvovadidedAudioProcessorEditor::followHostChanges (bool stateRestored)
{
    const auto before = editSteps.takeExternalStart();

    // The bands first: a restore that also turns fine-tune on must find the restored curve on
    // screen, since switching on puts the screen's curve into the equaliser.
    document.followBandParameters (readBandParameters());

    if (stateRestored)
        document.followEarOffsets (ProcessorParameters::readEarOffsets (audioProcessor));

    // Inside a user's gesture the host's change becomes part of that gesture's step.
    editSteps.recordUnlessInGesture (before);

    if (stateRestored)
        followRestoredState();

    followFineTuneParameter();
}

void ZadaruzorOvovadidedAudioProcessorEditor::followRestoredState()
{
    // The restored tree brings its own preferences and its own curve reference. The window
    // keeps the curve it has open (now holding the restored values, marked changed), so the
    // project names that curve again.
    if (document.hasActiveCurve())
        storeOpenCurveInProject (document.getActiveCurveName(), document.getActiveCurveFile().getFileName());

    preferences.handAuditionPreferencesToProcessor();
    document.correctionLimitChanged();
    setCompareFlat (transport.isCompareFlat());
    graph.setTooltip (readPreferences().prefShowNodeTooltips ? FrequencyGraphComponent::defaultTooltip : "");
    updateTransportButtons();
    resized();
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::splashEnded()
{
    if (startupChooserPending)
    {
        startupChooserPending = false;
        runStartupLogic();
    }
}

//==============================================================================
// CurveDocument::Controls

bool ZadaruzorOvovadidedAudioProcessorEditor::writeCurve (const juce::File& file,
                                                          const juce::String& name,
                                                          const EarGains& gains,
                                                          float masterGainValue,
                                                          const CalibrationStats& stats,
                                                          const EarStatistics& earStats)
{
    const OpenCurveFiles openCurve { document.hasActiveCurve(), document.getActiveCurveFile(), document.getAutosaveFile() };

    // Only the open curve's own files carry its calibration choice; a copy written elsewhere
    // (save as, duplicate) is the same curve and carries it too.
    return writeCurveWithStats (file, name, gains, masterGainValue, openCurve, stats, earStats, calibrationBalance.getChoice());
}

void ZadaruzorOvovadidedAudioProcessorEditor::touchRecentCurve (const juce::File& curveFile)
{
    // An older list names this curve by its display name when that name maps to this file.
    const auto legacyName = library.curveFileForName (document.getActiveCurveName()) == curveFile ? document.getActiveCurveName() : juce::String();
    recentCurves.touchCurveFile (curveFile.getFileName(), legacyName);
}
