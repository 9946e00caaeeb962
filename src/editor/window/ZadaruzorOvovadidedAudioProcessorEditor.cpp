#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"

#include "curve/SmoothnessCheck.h"
#include "editor/graph/GuidedKeys.h"
#include "editor/look/Palette.h"
#include "engine/ParameterIds.h"
#include "storage/CurveFile.h"

#include <utility>
#include <vector>

namespace
{
constexpr int tooltipDelayMs = 700;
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

    hostFollowing.start();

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

    curveOpening.closeLibrary();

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

    // The views follow the document themselves, and so do the guided buttons.
    transport.followDocument (document);
    selectedBandInfo.followDocument (document);
    guided.followDocument();

    notices.addTo (*this);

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
        guided.fillUnmatchableBands();
        document.commitCurve();
    };
    transport.fineTuneToggle.onClick = [this] { hostFollowing.fineTuneToggleClicked(); };

    masterGain.masterGainSlider.onDragStart = [this] { beginEditGesture(); };
    masterGain.masterGainSlider.onValueChange = [this] { hostFollowing.masterGainChanged(); };
    masterGain.masterGainSlider.onDragEnd = [this] { endEditGesture(); };

    transport.earBox.onChange = [this] { earChosen(); };
    headroom.onSwitch = [this] (bool on) {
        audioProcessor.setSafeHeadroom (on);
        headroom.show (on, audioProcessor.getHeadroomGainDb());
    };
    transport.onNoiseStoppedForWidth = [this] { notices.showWidthChanged(); };

    selectedBandInfo.onAuditionStart = [this] (int band) { startAudition (band); };
    selectedBandInfo.onAuditionEnd = [this] { session.endAudition(); };
    transport.guidedButton.onClick = [this] { guided.showMenu (transport.guidedButton); };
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
    const auto layout = EditorLayout::compute (getContentArea(), fineTune, notices.isBannerShown());

    header.layOut (layout);

    graph.setBounds (layout.graph);

    transport.layOut (layout);

    masterGain.layOut (layout);
    headroom.layOut (layout);
    selectedBandInfo.setBounds (layout.selectedBandInfo);
    selectedBandInfo.toFront (false);

    notices.layOut (layout.mutedBanner);

    placeMagnified (focusOutline, getContentArea());
    focusOutline.toFront (false);
    ContentMagnifier::magnifyChildren (*this, contentScale, tooltipWindow.get());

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

void ZadaruzorOvovadidedAudioProcessorEditor::setAudioOutputCheck (AudioOutputCheck check)
{
    notices.setAudioOutputCheck (check);
    updateBanner();
}

void ZadaruzorOvovadidedAudioProcessorEditor::updateBanner()
{
    if (notices.refreshBanner())
        resized();
}

void ZadaruzorOvovadidedAudioProcessorEditor::timerCallback()
{
    const auto fineTune = isFineTuneModeOn();

    document.timerTick();

    // The graph names the sound the alternation plays.
    if (session.isMatching())
        graph.repaint();

    notices.tick();
    guided.showComparison (selectedBand);

    // The gain follows the curve (and a restore may have switched it): shown as applied.
    headroom.show (audioProcessor.isSafeHeadroomOn(), audioProcessor.getHeadroomGainDb());

    curveOpening.tick();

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
    hostFollowing.followFineTuneParameter();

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

void ZadaruzorOvovadidedAudioProcessorEditor::showSelectedBandInfo (int band)
{
    selectedBandInfo.showBand (band);
    guided.showComparison (clampBand (band));
    guided.updateControls();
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

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::endEditGesture()
{
    // A press that changed nothing must not bring the warning back: a plain click on a node
    // of a jagged curve, or the first click of a double-click.
    if (! editSteps.endGesture())
        return;

    notices.showAfterEdit (checkCurveSmoothness (document.getWorkingGains(), preferences.readPreferences().prefCurveSmoothnessWarn));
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
        curveOpening.showPreferenceProblem ("Preferences Not Saved", preferences.lastSaveProblem());

    // A new target, level or loudness switch applies to the open curve from now on, and its
    // files will say so.
    const auto now = readPreferences();

    if (now.prefEnableEqualLoudness != settingsBefore.prefEnableEqualLoudness || now.prefCalibrationTarget != settingsBefore.prefCalibrationTarget
        || now.prefListeningLevel != settingsBefore.prefListeningLevel)
        useCalibrationChoice (calibrationChoiceForNewCurve (now));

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

        notices.showBandsPulledIn (getCorrectionLimit(), moved);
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

void ZadaruzorOvovadidedAudioProcessorEditor::guidedSessionShown()
{
    updateTransportButtons();
    header.calibrationProgress.repaint();
    graph.repaint();
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::preferencesRestored()
{
    graph.setTooltip (readPreferences().prefShowNodeTooltips ? FrequencyGraphComponent::defaultTooltip : "");
    updateTransportButtons();
    resized();
    repaint();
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
