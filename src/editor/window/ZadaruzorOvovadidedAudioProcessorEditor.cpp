#include "editor/window/ZadaruzorOvovadidedAudioProcessorEditor.h"

#include "curve/SmoothnessCheck.h"
#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/look/AccentLine.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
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
    setUpBandSliders();
    createAttachments();

    masterGainLabel.setText ("Master Gain", juce::dontSendNotification);
    masterGainLabel.setColour (juce::Label::textColourId, Palette::text);
    masterGainLabel.setJustificationType (juce::Justification::centredLeft);
    masterGainLabel.setTooltip (masterGainLabelTooltip);
    addAndMakeVisible (masterGainLabel);

    masterGainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    masterGainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 18);
    masterGainSlider.setColour (juce::Slider::trackColourId, Palette::accentAmber);
    masterGainSlider.setColour (juce::Slider::thumbColourId, Palette::text);
    masterGainSlider.setColour (juce::Slider::textBoxTextColourId, Palette::text);
    masterGainSlider.setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
    masterGainSlider.setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    masterGainSlider.setTooltip (masterGainSliderTooltip);
    addAndMakeVisible (masterGainSlider);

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
    // never arrives, and the music would stay ducked under the band.
    audioProcessor.setAuditionActive (false);

    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::setUpControls()
{
    titleLabel.setComponentID ("titleLabel");
    titleLabel.setText ("SONVEL", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    titleLabel.setFont (makeFont (18.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setTooltip ("Sonvel");
    addAndMakeVisible (titleLabel);

    aboutHotspot.setComponentID ("aboutHotspot");
    addAndMakeVisible (aboutHotspot);

    subtitleLabel.setComponentID ("subtitleLabel");
    subtitleLabel.setText ("Personal Headphone Calibration", juce::dontSendNotification);
    subtitleLabel.setColour (juce::Label::textColourId, Palette::textDim);
    subtitleLabel.setFont (makeFont (12.0f));
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    subtitleLabel.setTooltip ("Personal headphone calibration by ear (no measurement hardware required).");
    addAndMakeVisible (subtitleLabel);

    curvePicker.setComponentID ("curvePicker");
    curvePicker.setTooltip ("Curve actions: New / Open / Save / Save As / Close.");
    addAndMakeVisible (curvePicker);

    menuButton.setComponentID ("menuButton");
    menuButton.setButtonText (juce::String::fromUTF8 ("\xe2\x98\xb0"));
    menuButton.setTooltip ("Open saved curves menu");

    TransportControls::styleTextButton (menuButton);
    addAndMakeVisible (menuButton);
    transport.addTo (*this);

    graph.setComponentID ("graph");
    graph.setMouseCursor (juce::MouseCursor::CrosshairCursor);
    graph.setRepaintsOnMouseActivity (true);
    graph.setTooltip (preferences.readPreferences().prefShowNodeTooltips ? FrequencyGraphComponent::defaultTooltip : "");
    addAndMakeVisible (graph);

    headerMetrics.setComponentID ("headerMetrics");
    addAndMakeVisible (headerMetrics);

    calibrationProgress.setComponentID ("calibrationProgress");
    addAndMakeVisible (calibrationProgress);

    selectedBandInfo.setComponentID ("selectedBandInfo");
    addAndMakeVisible (selectedBandInfo);

    // The processor decided at its construction; a muted instance stays muted for its life.
    mutedBanner.setComponentID ("mutedBanner");
    mutedBanner.setNotice ({}, mutedInstanceText);
    addChildComponent (mutedBanner);
    mutedBanner.setVisible (! audioProcessor.holdsSingleInstance());

    smoothnessNotice.setComponentID ("smoothnessNotice");
    addChildComponent (smoothnessNotice);

    masterGainLabel.setComponentID ("masterGainLabel");
    masterGainSlider.setComponentID ("masterGainSlider");
    masterGainSlider.setRange (0.0, 1.0, 0.001);
}

void ZadaruzorOvovadidedAudioProcessorEditor::setUpBandSliders()
{
    const auto stored = ProcessorParameters::readStoredBands (audioProcessor);

    for (int band = 0; band < kNumBands; ++band)
    {
        auto& slider = bandSliders[(size_t) band];
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setRange (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, 0.1);
        slider.setValue (stored[(size_t) band], juce::dontSendNotification);
    }

    // The band parameters keep what the project stored: the equaliser goes on playing the
    // committed curve until the user edits or loads one, even under a tighter limit.
    const auto limit = getCorrectionLimit();

    for (auto& slider : bandSliders)
    {
        const auto value = slider.getValue();
        const auto clamped = juce::jlimit ((double) -limit, (double) limit, value);

        if (std::abs (value - clamped) > 1.0e-4)
            slider.setValue (clamped, juce::dontSendNotification);
    }

    document.takeWorkingGainsFromControls (stored);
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

    if (tree.getParameter (ParameterIds::masterGain) != nullptr)
        masterGainAttachment = std::make_unique<Tree::SliderAttachment> (tree, ParameterIds::masterGain, masterGainSlider);

    // The switch is followed by hand rather than through an attachment: a fine-tune pass
    // counts only the user's own clicks, and an attachment reports the host's changes as
    // clicks too.
    if (const auto on = ProcessorParameters::readFineTuneMode (audioProcessor))
        transport.fineTuneToggle.setToggleState (*on, juce::dontSendNotification);

    lastMasterGain = (float) masterGainSlider.getValue();

    if (tree.getParameter (ParameterIds::noiseColor) != nullptr)
        noiseColourAttachment = std::make_unique<Tree::ComboBoxAttachment> (tree, ParameterIds::noiseColor, transport.noiseBox);
}

void ZadaruzorOvovadidedAudioProcessorEditor::wireCallbacks()
{
    aboutHotspot.onClick = [this] { toggleAboutOverlay(); };
    curvePicker.onClick = [this] { showCurvePicker(); };
    menuButton.onClick = [this] { showFileMenu(); };
    transport.commitButton.onClick = [this] { document.commitCurve(); };
    transport.fineTuneToggle.onClick = [this] { fineTuneToggleClicked(); };

    masterGainSlider.onDragStart = [this] { beginEditGesture(); };
    masterGainSlider.onValueChange = [this] { masterGainChanged(); };
    masterGainSlider.onDragEnd = [this] { endEditGesture(); };

    for (int band = 0; band < kNumBands; ++band)
        bandSliders[(size_t) band].onValueChange = [this, band] { document.handleBandChange (band); };

    selectedBandInfo.onAuditionStart = [this] (int band) { startAudition (band); };
    selectedBandInfo.onAuditionEnd = [this] { audioProcessor.setAuditionActive (false); };
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const juce::Rectangle<float> header (12.0f, 12.0f, std::max (0.0f, width - 24.0f), std::min (std::max (0.0f, height - 24.0f), 56.0f));

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (header, 8.0f);

    const juce::Rectangle<float> outline (header.getX() + 0.5f,
                                          header.getY() + 0.5f,
                                          std::max (0.0f, header.getWidth() - 1.0f),
                                          std::max (0.0f, header.getHeight() - 1.0f));
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (outline, 8.0f, 1.0f);

    if (! overlays.isSplashShowing() && ! accentStripBounds.isEmpty())
        drawAccentLine (g, accentStripBounds.toFloat(), 1.0f);
}

void ZadaruzorOvovadidedAudioProcessorEditor::resized()
{
    const auto fineTune = isFineTuneModeOn();
    const auto layout = EditorLayout::compute (getLocalBounds(), fineTune, mutedBanner.isVisible());

    headerMetrics.setBounds (layout.headerMetrics);
    calibrationProgress.setBounds (layout.calibrationProgress);

    accentStripBounds = layout.accentStrip;
    subtitleLabel.setBounds (layout.subtitleLabel);
    titleLabel.setBounds (layout.titleLabel);
    aboutHotspot.setBounds (layout.aboutHotspot);
    aboutHotspot.toFront (false);

    menuButton.setBounds (layout.menuButton);
    curvePicker.setBounds (layout.curvePicker);

    graph.setBounds (layout.graph);

    transport.layOut (layout);

    masterGainLabel.setBounds (layout.masterGainLabel);
    masterGainSlider.setBounds (layout.masterGainSlider);
    selectedBandInfo.setBounds (layout.selectedBandInfo);
    selectedBandInfo.toFront (false);

    mutedBanner.setBounds (layout.mutedBanner);
    placeSmoothnessNotice();

    // The layout above raises the title hotspot and the band panel; the overlays must stay
    // above them, or a resize would leave the panel drawn over the dimmed About card.
    overlays.raise (true);
}

void ZadaruzorOvovadidedAudioProcessorEditor::timerCallback()
{
    const auto fineTune = isFineTuneModeOn();

    document.timerTick();

    if (smoothnessNoticeTicks > 0 && --smoothnessNoticeTicks == 0)
        hideSmoothnessNotice();

    // The host, a commit or a restore may have changed what the equaliser applies.
    if (graph.refreshAppliedResponse())
        graph.repaint();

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
bool ZadaruzorOvovadidedAudioProcessorEditor::isFineTuneModeOn() const
{
    return transport.isFineTuneModeOn();
}

float ZadaruzorOvovadidedAudioProcessorEditor::getCorrectionLimit() const
{
    return correctionLimitDb (preferences.readPreferences());
}

float ZadaruzorOvovadidedAudioProcessorEditor::clampToCorrectionLimit (float gainDb) const
{
    return ::clampToCorrectionLimit (gainDb, preferences.readPreferences());
}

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

    updateTransportButtons();
    document.recomputeMetrics();
    calibrationProgress.repaint();
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::applyFactoryDefaults()
{
    transport.stopNoise();

    {
        const juce::ScopedValueSetter<bool> resetting (windowSetsMaster, true);
        ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::masterGain, ParameterIds::kMasterGainDefault);
    }

    ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::fineTuneMode, 0.0f);
    ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::instructionsVisible, 1.0f);
    ProcessorParameters::setWithGesture (audioProcessor, ParameterIds::noiseColor, 0.0f);

    // The reset is not the user's fine-tune click, so it neither ends nor starts a pass.
    followFineTuneParameter();

    transport.resetNoiseControls();

    editHistory.clear();
    externalEditStart.reset();
    document.resetWorkingCurveToFlat();

    selectBand (0);
    updateTransportButtons();
    resized();
    repaint();
    calibrationProgress.repaint();
    graph.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::selectBand (int band)
{
    selectedBand = clampBand (band);
    audioProcessor.setNoiseBand (selectedBand);
    selectedBandInfo.setBandInfo (selectedBand, bandCentreFrequency (selectedBand), document.workingGains[(size_t) selectedBand]);
    graph.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::startAudition (int band)
{
    if (! isFineTuneModeOn())
        return;

    audioProcessor.setAuditionBand (clampBand (band));
    audioProcessor.setAuditionActive (true);
}

//==============================================================================
EditSnapshot ZadaruzorOvovadidedAudioProcessorEditor::currentSnapshot() const
{
    return { document.workingGains, (float) masterGainSlider.getValue(), selectedBand };
}

void ZadaruzorOvovadidedAudioProcessorEditor::applySnapshot (const EditSnapshot& snapshot)
{
    // Each slider runs the band-change handler, which limits the value to the current
    // correction limit and, in fine-tune mode, writes the band parameter; the change flag is
    // refreshed once at the end rather than 25 times on half-restored values.
    document.applyingSnapshot = true;

    for (int band = 0; band < kNumBands; ++band)
        bandSliders[(size_t) band].setValue (snapshot.gains[(size_t) band], juce::sendNotificationSync);

    masterGainSlider.setValue (snapshot.masterGain, juce::sendNotificationSync);

    selectBand (snapshot.selectedBand);
    document.takeWorkingGainsFromControls();
    graph.repaint();
    calibrationProgress.repaint();

    document.applyingSnapshot = false;
    document.refreshChangeFlags();
}

void ZadaruzorOvovadidedAudioProcessorEditor::beginEditGesture()
{
    editHistory.beginEditGesture (currentSnapshot());
}

void ZadaruzorOvovadidedAudioProcessorEditor::endEditGesture()
{
    const auto entriesBefore = editHistory.getUndoStack().size();

    if (! editHistory.endEditGesture (currentSnapshot()))
        return;

    // A press that changed nothing is not an edit: a plain click on a node of a jagged curve,
    // or the first click of a double-click, must not bring the warning back.
    if (editHistory.getUndoStack().size() == entriesBefore)
        return;

    if (const auto warning = checkCurveSmoothness (document.workingGains, preferences.readPreferences().prefCurveSmoothnessWarn))
        showSmoothnessNotice (*warning);
    else
        hideSmoothnessNotice();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showSmoothnessNotice (const juce::String& message)
{
    smoothnessNotice.setNotice (kSmoothnessWarningTitle, message.replace ("\n\n", "\n"));
    smoothnessNotice.setVisible (true);
    smoothnessNoticeTicks = smoothnessNoticeSeconds * timerHz;
    placeSmoothnessNotice();
}

void ZadaruzorOvovadidedAudioProcessorEditor::hideSmoothnessNotice()
{
    smoothnessNoticeTicks = 0;
    smoothnessNotice.setVisible (false);
}

void ZadaruzorOvovadidedAudioProcessorEditor::placeSmoothnessNotice()
{
    // Over the top of the plot, clear of the gain labels on the left, where a jagged curve's
    // nodes are least likely to be; it never takes a click, so anything beneath stays usable.
    const auto plot = graph.getBounds().reduced (56, 20);
    const auto width = juce::jmin (440, plot.getWidth());
    const auto height = juce::jmin (smoothnessNotice.getPreferredHeight (width), plot.getHeight());

    smoothnessNotice.setBounds (plot.getX() + (plot.getWidth() - width) / 2, plot.getY(), width, height);
    smoothnessNotice.toFront (false);

    overlays.raise (false);
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::runStartupLogic()
{
    if (overlays.isSplashShowing())
    {
        startupChooserPending = true;
        return;
    }

    if (document.hasActiveCurve)
        return;

    curveCommands.reopenCurveOrOfferChooser();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showFileMenu()
{
    curveCommands.showFileMenu();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showCurvePicker()
{
    curveCommands.showCurvePicker();
}

bool ZadaruzorOvovadidedAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return curveCommands.keyPressed (key);
}

void ZadaruzorOvovadidedAudioProcessorEditor::promptOpenCurve()
{
    if (curveLibraryWindow != nullptr)
    {
        curveLibraryWindow->toFront (true);
        return;
    }

    CurveBrowserComponent::Context context {
        dataRootFolder,
        [this] { return readPreferences().prefShowNodeTooltips; },
        [this] (const juce::File& file) { curveCommands.openCurveFile (file); },
        [this] (const juce::String& name, const BandGains& gains) { showEQExportDialogForCurveData (name, gains); },
        [this] (CurveEntryList& list, int row) { curveCommands.renameCurve (list, row); },
        [this] (CurveEntryList& list, int row) { curveCommands.duplicateCurve (list, row); },
        [this] (CurveEntryList& list, int row) { curveCommands.deleteCurve (list, row); }
    };

    auto* browser = new CurveBrowserComponent (std::move (context));
    auto* window = new CurveLibraryDialogWindow (browser, this);

    // The window owns the browser, so the browser never outlives this pointer.
    browser->onClose = [window] { window->exitModalState (0); };

    curveLibraryWindow = window;
    window->enterModalState (true, nullptr, true);
}

void ZadaruzorOvovadidedAudioProcessorEditor::showSettingsDialog()
{
    windowSlots.showSettingsDialog();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showEQExportDialogForCurrentCurve()
{
    windowSlots.showEQExportDialogForCurrentCurve();
}

void ZadaruzorOvovadidedAudioProcessorEditor::showEQExportDialogForCurveData (const juce::String& curveName, const BandGains& gains)
{
    windowSlots.showEQExportDialogForCurveData (curveName, gains);
}

void ZadaruzorOvovadidedAudioProcessorEditor::showEQExportDialogForFile (const juce::File& exportFile)
{
    windowSlots.showEQExportDialogForFile (exportFile);
}

void ZadaruzorOvovadidedAudioProcessorEditor::applyPreferences (const Preferences& chosen)
{
    // The tree, settings.xml, the processor's A/B bypass and its audition settings.
    preferences.applyPreferences (chosen);

    // A lowered limit pulls the bands inside it at once. Outside fine-tune mode the band
    // parameters keep their values until the next commit, as after a window opens over a
    // curve outside the limit; in fine-tune mode the equaliser follows the screen.
    document.correctionLimitChanged();
    selectedBandInfo.setBandInfo (selectedBand, bandCentreFrequency (selectedBand), document.workingGains[(size_t) selectedBand]);

    setCompareFlat (transport.isCompareFlat());
    graph.setTooltip (readPreferences().prefShowNodeTooltips ? FrequencyGraphComponent::defaultTooltip : "");

    updateTransportButtons();
    resized();
    repaint();
    graph.repaint();
    calibrationProgress.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::masterGainChanged()
{
    const auto value = (float) masterGainSlider.getValue();

    // A change outside a gesture and not made by the window itself came from the host or the
    // text box: it is an edit step of its own, joined by the band changes that arrive with it.
    if (! windowSetsMaster && ! document.applyingSnapshot && ! editHistory.isGesturePending() && ! externalEditStart.has_value())
    {
        auto before = currentSnapshot();
        before.masterGain = lastMasterGain;
        externalEditStart = before;
        hostChanges.changeArrived();
    }

    lastMasterGain = value;
    document.handleMasterChange();
}

void ZadaruzorOvovadidedAudioProcessorEditor::followHostChanges (bool stateRestored)
{
    const auto before = externalEditStart.value_or (currentSnapshot());
    externalEditStart.reset();

    // The bands first: a restore that also turns fine-tune on must find the restored curve on
    // screen, since switching on puts the screen's curve into the equaliser.
    document.followBandParameters (readBandParameters());

    // Inside a user's gesture the host's change becomes part of that gesture's step.
    if (! editHistory.isGesturePending())
        editHistory.recordEdit (before, currentSnapshot());

    if (stateRestored)
        followRestoredState();

    followFineTuneParameter();
}

void ZadaruzorOvovadidedAudioProcessorEditor::followRestoredState()
{
    // The restored tree brings its own preferences and its own curve reference. The window
    // keeps the curve it has open (now holding the restored values, marked changed), so the
    // project names that curve again.
    if (document.hasActiveCurve)
        storeOpenCurveInProject (document.activeCurveName, document.activeCurveFile.getFileName());

    preferences.handAuditionPreferencesToProcessor();
    document.correctionLimitChanged();
    setCompareFlat (transport.isCompareFlat());
    graph.setTooltip (readPreferences().prefShowNodeTooltips ? FrequencyGraphComponent::defaultTooltip : "");
    updateTransportButtons();
    resized();
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::undoEdit()
{
    if (const auto snapshot = editHistory.undoEdit (currentSnapshot()))
        applySnapshot (*snapshot);
}

void ZadaruzorOvovadidedAudioProcessorEditor::redoEdit()
{
    if (const auto snapshot = editHistory.redoEdit (currentSnapshot()))
        applySnapshot (*snapshot);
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

float ZadaruzorOvovadidedAudioProcessorEditor::getBandGain (int band) const
{
    return (float) bandSliders[(size_t) clampBand (band)].getValue();
}

void ZadaruzorOvovadidedAudioProcessorEditor::setBandGain (int band, float gainDb)
{
    bandSliders[(size_t) clampBand (band)].setValue (gainDb, juce::sendNotificationSync);
}

float ZadaruzorOvovadidedAudioProcessorEditor::getBandValue (int band) const
{
    return (float) bandSliders[(size_t) clampBand (band)].getValue();
}

void ZadaruzorOvovadidedAudioProcessorEditor::setBandValue (int band, float gainDb, bool notify)
{
    bandSliders[(size_t) clampBand (band)].setValue (gainDb, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

float ZadaruzorOvovadidedAudioProcessorEditor::getMasterGain() const
{
    return (float) masterGainSlider.getValue();
}

void ZadaruzorOvovadidedAudioProcessorEditor::setMasterGain (float value, bool notify)
{
    const juce::ScopedValueSetter<bool> windowWrites (windowSetsMaster, true);
    masterGainSlider.setValue (value, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

bool ZadaruzorOvovadidedAudioProcessorEditor::writeCurve (const juce::File& file,
                                                          const juce::String& name,
                                                          const BandGains& gains,
                                                          float masterGain,
                                                          const CalibrationStats& stats)
{
    const OpenCurveFiles openCurve { document.hasActiveCurve, document.activeCurveFile, document.autosaveFile };
    return writeCurveWithStats (file, name, gains, masterGain, openCurve, stats);
}

void ZadaruzorOvovadidedAudioProcessorEditor::touchRecentCurve (const juce::File& curveFile)
{
    // An older list names this curve by its display name when that name maps to this file.
    const auto legacyName = library.curveFileForName (document.activeCurveName) == curveFile ? document.activeCurveName : juce::String();
    recentCurves.touchCurveFile (curveFile.getFileName(), legacyName);
}

void ZadaruzorOvovadidedAudioProcessorEditor::bandValueChanged (int band)
{
    if (band == selectedBand)
        selectedBandInfo.setBandInfo (band, bandCentreFrequency (band), document.workingGains[(size_t) clampBand (band)]);

    graph.repaint();
    calibrationProgress.repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::commitStatusChanged (const juce::String& commitCaption)
{
    curvePicker.repaint();
    transport.commitButton.setButtonText (commitCaption);
}
