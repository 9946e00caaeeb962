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

/** Band width box item IDs, in the order of the processor's width indices. */
int widthIndexForItem (int itemId)
{
    return itemId == 3 ? 2 : (itemId == 2 ? 1 : 0);
}

void styleTextButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, Palette::panel);
    button.setColour (juce::TextButton::textColourOffId, Palette::text);
}

void styleComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::textColourId, Palette::text);
    box.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    box.setColour (juce::ComboBox::outlineColourId, Palette::outline);
}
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

    splashShowing = preferences.readPreferences().prefShowStartupAnim;

    if (splashShowing)
    {
        splash = std::make_unique<SplashComponent> ([this] {
            if (splashShowing)
                splashFinished();
        });
        splash->setComponentID ("splash");
        addAndMakeVisible (*splash);
        splash->toFront (false);
    }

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
    takeNoiseStateFromProcessor();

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

    if (splash != nullptr)
    {
        splash->setBounds (getLocalBounds());
        splash->toFront (false);
    }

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

    playReferenceButton.setComponentID ("playReferenceButton");
    playReferenceButton.setTooltip ("Plays full-band noise (pink or white) at a fixed RMS level.");

    stopButton.setComponentID ("stopButton");
    stopButton.setTooltip ("Stops the test noise.");

    commitButton.setComponentID ("commitButton");
    commitButton.setTooltip ("Commit = Autosave your working copy (safe; does not overwrite the permanent saved curve).");

    flatButton.setComponentID ("flatButton");
    flatButton.setClickingTogglesState (true);
    flatButton.setTooltip ("Fine Tune: bypass corrections (all bands treated as 0 dB).");

    currentButton.setComponentID ("currentButton");
    currentButton.setClickingTogglesState (true);
    currentButton.setToggleState (true, juce::dontSendNotification);
    currentButton.setTooltip ("Fine Tune: use the current correction curve.");

    for (auto* button : { &menuButton, &playReferenceButton, &stopButton, &commitButton, &flatButton, &currentButton })
    {
        styleTextButton (*button);
        addAndMakeVisible (button);
    }

    // The one of the pair that is playing must be told apart at a glance: a filled accent
    // against the plain panel of the other.
    for (auto* button : { &flatButton, &currentButton })
    {
        button->setColour (juce::TextButton::buttonOnColourId, Palette::accentAmber);
        button->setColour (juce::TextButton::textColourOnId, Palette::background);
    }

    fineTuneToggle.setComponentID ("fineTuneToggle");
    fineTuneToggle.setColour (juce::ToggleButton::textColourId, Palette::text);
    fineTuneToggle.setTooltip ("Fine Tune mode: disables test noise so you can adjust while listening to your own music.");
    addAndMakeVisible (fineTuneToggle);

    noiseBox.setComponentID ("noiseBox");
    noiseBox.addItemWithCaption ("Pink", 1, "Pink");
    noiseBox.addItemWithCaption ("White", 2, "White");
    noiseBox.setSelectedId (1, juce::dontSendNotification);
    noiseBox.setTooltip ("Noise type for reference/band preview.");
    styleComboBox (noiseBox);
    addAndMakeVisible (noiseBox);

    bandWidthBox.setComponentID ("bandWidthBox");
    bandWidthBox.addItemWithCaption ("Calibration (Q=1.2)", 1, "Q 1.2");
    bandWidthBox.addItemWithCaption ("Octave", 2, "1 oct");
    bandWidthBox.addItemWithCaption ("1/3 Octave", 3, "1/3 oct");
    bandWidthBox.setSelectedId (1, juce::dontSendNotification);
    bandWidthBox.setTooltip ("Band noise width (band-pass filter bandwidth).");
    styleComboBox (bandWidthBox);
    addAndMakeVisible (bandWidthBox);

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
    auto& tree = audioProcessor.getValueTreeState();

    for (int band = 0; band < kNumBands; ++band)
    {
        auto& slider = bandSliders[(size_t) band];
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setRange (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, 0.1);
        slider.setValue (0.0, juce::dontSendNotification);

        if (auto* value = tree.getRawParameterValue (ParameterIds::band (band)))
            slider.setValue (value->load(), juce::dontSendNotification);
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

    BandGains parameterValues {};

    for (int band = 0; band < kNumBands; ++band)
        if (auto* value = tree.getRawParameterValue (ParameterIds::band (band)))
            parameterValues[(size_t) band] = value->load();

    document.takeWorkingGainsFromControls (parameterValues);
}

BandGains ZadaruzorOvovadidedAudioProcessorEditor::readBandParameters() const
{
    BandGains values = document.appliedGains;
    auto& tree = audioProcessor.getValueTreeState();

    for (int band = 0; band < kNumBands; ++band)
        if (auto* value = tree.getRawParameterValue (ParameterIds::band (band)))
            values[(size_t) band] = juce::jlimit (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, SampleChecks::finiteOr (value->load(), 0.0f));

    return values;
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
    if (auto* value = tree.getRawParameterValue (ParameterIds::fineTuneMode))
        fineTuneToggle.setToggleState (value->load() > 0.5f, juce::dontSendNotification);

    lastMasterGain = (float) masterGainSlider.getValue();

    if (tree.getParameter (ParameterIds::noiseColor) != nullptr)
        noiseColourAttachment = std::make_unique<Tree::ComboBoxAttachment> (tree, ParameterIds::noiseColor, noiseBox);
}

void ZadaruzorOvovadidedAudioProcessorEditor::wireCallbacks()
{
    aboutHotspot.onClick = [this] { toggleAboutOverlay(); };
    curvePicker.onClick = [this] { showCurvePicker(); };
    menuButton.onClick = [this] { showFileMenu(); };
    playReferenceButton.onClick = [this] { startReference(); };
    stopButton.onClick = [this] { stopNoise(); };
    commitButton.onClick = [this] { document.commitCurve(); };
    flatButton.onClick = [this] { abButtonClicked (flatButton, true); };
    currentButton.onClick = [this] { abButtonClicked (currentButton, false); };
    fineTuneToggle.onClick = [this] { fineTuneToggleClicked(); };
    bandWidthBox.onChange = [this] { bandWidthChanged(); };

    masterGainSlider.onDragStart = [this] { beginEditGesture(); };
    masterGainSlider.onValueChange = [this] { masterGainChanged(); };
    masterGainSlider.onDragEnd = [this] { endEditGesture(); };

    for (int band = 0; band < kNumBands; ++band)
        bandSliders[(size_t) band].onValueChange = [this, band] { document.handleBandChange (band); };

    selectedBandInfo.onAuditionStart = [this] (int band) { startAudition (band); };
    selectedBandInfo.onAuditionEnd = [this] { audioProcessor.setAuditionActive (false); };
}

void ZadaruzorOvovadidedAudioProcessorEditor::takeNoiseStateFromProcessor()
{
    // A window closed while the noise played leaves it playing; the new window must offer
    // Stop for it and show the width that is actually in use.
    const auto& control = audioProcessor.getControlBlock();
    const auto requestedMode = control.requestedNoiseMode.load (std::memory_order_relaxed);

    if (requestedMode != noiseOff)
    {
        if (isFineTuneModeOn())
        {
            audioProcessor.setNoiseMode (noiseOff);
        }
        else
        {
            referencePlaying = true;

            // No node can be held in a window that has just opened.
            if (requestedMode != noiseReference)
                audioProcessor.setNoiseMode (noiseReference);
        }
    }

    const auto width = clampWidthIndex (control.bandNoiseWidth.load (std::memory_order_relaxed));
    bandWidthBox.setSelectedId (width + 1, juce::dontSendNotification);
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

    if (! splashShowing && ! accentStripBounds.isEmpty())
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

    const auto abEnabled = fineTune && preferences.readPreferences().prefEnableFineTuneAB;

    for (auto* button : { &flatButton, &currentButton })
    {
        button->setVisible (true);
        button->setEnabled (abEnabled);
    }

    commitButton.setBounds (layout.commitButton);
    flatButton.setBounds (layout.flatButton);
    currentButton.setBounds (layout.currentButton);
    fineTuneToggle.setBounds (layout.fineTuneToggle);

    playReferenceButton.setBounds (layout.playReferenceButton);
    stopButton.setBounds (layout.stopButton);
    noiseBox.setBounds (layout.noiseBox);
    bandWidthBox.setBounds (layout.bandWidthBox);

    for (auto* component : std::initializer_list<juce::Component*> { &playReferenceButton, &stopButton, &noiseBox, &bandWidthBox })
        component->setVisible (! fineTune);

    masterGainLabel.setBounds (layout.masterGainLabel);
    masterGainSlider.setBounds (layout.masterGainSlider);
    selectedBandInfo.setBounds (layout.selectedBandInfo);
    selectedBandInfo.toFront (false);

    mutedBanner.setBounds (layout.mutedBanner);
    placeSmoothnessNotice();

    // The layout above raises the title hotspot and the band panel; the overlays must stay
    // above them, or a resize would leave the panel drawn over the dimmed About card.
    for (auto* overlay : std::initializer_list<juce::Component*> { aboutOverlay.get(), splash.get() })
    {
        if (overlay != nullptr)
        {
            overlay->setBounds (getLocalBounds());
            overlay->toFront (false);
        }
    }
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
    {
        referencePlaying = false;
        audioProcessor.setNoiseMode (noiseOff);
        updateTransportButtons();
    }

    lastSeenFineTune = fineTune;
    updateTransportButtons();
    resized();
    repaint();
}

//==============================================================================
bool ZadaruzorOvovadidedAudioProcessorEditor::isFineTuneModeOn() const
{
    return fineTuneToggle.getToggleState();
}

float ZadaruzorOvovadidedAudioProcessorEditor::getCorrectionLimit() const
{
    return correctionLimitDb (preferences.readPreferences());
}

float ZadaruzorOvovadidedAudioProcessorEditor::clampToCorrectionLimit (float gainDb) const
{
    return ::clampToCorrectionLimit (gainDb, preferences.readPreferences());
}

void ZadaruzorOvovadidedAudioProcessorEditor::updateTransportButtons()
{
    const auto fineTune = isFineTuneModeOn();
    const auto abEnabled = fineTune && preferences.readPreferences().prefEnableFineTuneAB;

    playReferenceButton.setEnabled (! fineTune && ! referencePlaying);
    stopButton.setEnabled (referencePlaying);
    commitButton.setEnabled (! referencePlaying);
    flatButton.setEnabled (abEnabled);
    currentButton.setEnabled (abEnabled);
}

void ZadaruzorOvovadidedAudioProcessorEditor::setCompareFlat (bool flat)
{
    const auto effective = flat && isFineTuneModeOn() && preferences.readPreferences().prefEnableFineTuneAB;

    compareFlat = effective;
    flatButton.setToggleState (effective, juce::dontSendNotification);
    currentButton.setToggleState (! effective, juce::dontSendNotification);
    audioProcessor.setBypassCorrections (effective);
}

void ZadaruzorOvovadidedAudioProcessorEditor::fineTuneToggleClicked()
{
    setParameterWithGesture (ParameterIds::fineTuneMode, fineTuneToggle.getToggleState() ? 1.0f : 0.0f);
    handleFineTuneSwitch (true);
}

void ZadaruzorOvovadidedAudioProcessorEditor::followFineTuneParameter()
{
    const auto* value = audioProcessor.getValueTreeState().getRawParameterValue (ParameterIds::fineTuneMode);

    if (value == nullptr)
        return;

    const bool on = value->load() > 0.5f;

    if (on == fineTuneToggle.getToggleState())
        return;

    fineTuneToggle.setToggleState (on, juce::dontSendNotification);
    handleFineTuneSwitch (false);
}

void ZadaruzorOvovadidedAudioProcessorEditor::handleFineTuneSwitch (bool byUser)
{
    const auto fineTune = isFineTuneModeOn();

    if (fineTune)
        stopNoise();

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
    stopNoise();

    {
        const juce::ScopedValueSetter<bool> resetting (windowSetsMaster, true);
        setParameterWithGesture (ParameterIds::masterGain, ParameterIds::kMasterGainDefault);
    }

    setParameterWithGesture (ParameterIds::fineTuneMode, 0.0f);
    setParameterWithGesture (ParameterIds::instructionsVisible, 1.0f);
    setParameterWithGesture (ParameterIds::noiseColor, 0.0f);

    // The reset is not the user's fine-tune click, so it neither ends nor starts a pass.
    followFineTuneParameter();

    bandWidthBox.setSelectedId (1, juce::dontSendNotification);
    noiseBox.setSelectedId (1, juce::dontSendNotification);

    // The box now reads "Calibration (Q=1.2)"; the next Play must use that width too.
    audioProcessor.setBandNoiseWidth (0);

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
void ZadaruzorOvovadidedAudioProcessorEditor::startReference()
{
    if (isFineTuneModeOn())
        return;

    referencePlaying = true;
    audioProcessor.setNoiseMode (noiseReference);
    updateTransportButtons();
}

void ZadaruzorOvovadidedAudioProcessorEditor::stopNoise()
{
    referencePlaying = false;
    audioProcessor.setNoiseMode (noiseOff);
    updateTransportButtons();
}

void ZadaruzorOvovadidedAudioProcessorEditor::bandWidthChanged()
{
    if (referencePlaying)
        stopNoise();

    audioProcessor.setBandNoiseWidth (widthIndexForItem (bandWidthBox.getSelectedId()));
    updateTransportButtons();
}

void ZadaruzorOvovadidedAudioProcessorEditor::abButtonClicked (juce::TextButton& button, bool flat)
{
    if (! isFineTuneModeOn())
    {
        setCompareFlat (compareFlat);
        return;
    }

    // The pair acts as radio buttons that cannot both be off: clicking the lit one keeps it lit.
    if (! button.getToggleState())
        button.setToggleState (true, juce::dontSendNotification);

    setCompareFlat (flat);
}

void ZadaruzorOvovadidedAudioProcessorEditor::setParameterWithGesture (const juce::String& parameterId, float value)
{
    if (auto* parameter = audioProcessor.getValueTreeState().getParameter (parameterId))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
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

    for (auto* overlay : std::initializer_list<juce::Component*> { aboutOverlay.get(), splash.get() })
        if (overlay != nullptr)
            overlay->toFront (false);
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessorEditor::runStartupLogic()
{
    if (splashShowing)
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

int ZadaruzorOvovadidedAudioProcessorEditor::getBandNoiseWidth() const
{
    return widthIndexForItem (bandWidthBox.getSelectedId());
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

    setCompareFlat (compareFlat);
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
    setCompareFlat (compareFlat);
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

void ZadaruzorOvovadidedAudioProcessorEditor::toggleAboutOverlay()
{
    if (aboutOverlay != nullptr && aboutOverlay->isVisible())
    {
        closeAboutOverlay();
        return;
    }

    const auto close = [safeThis = juce::Component::SafePointer<ZadaruzorOvovadidedAudioProcessorEditor> (this)] {
        if (safeThis != nullptr)
            safeThis->closeAboutOverlay();
    };

    if (aboutOverlay != nullptr)
        removeChildComponent (aboutOverlay.get());

    aboutOverlay = std::make_unique<AboutOverlayComponent> (displayVersion (JucePlugin_VersionString), close);
    aboutOverlay->setComponentID ("aboutOverlay");
    addAndMakeVisible (*aboutOverlay);
    aboutOverlay->setBounds (getLocalBounds());
    aboutOverlay->toFront (true);

    // The start-up cover, while it shows, stays above everything.
    if (splash != nullptr)
        splash->toFront (false);
}

void ZadaruzorOvovadidedAudioProcessorEditor::closeAboutOverlay()
{
    if (aboutOverlay == nullptr)
        return;

    removeChildComponent (aboutOverlay.get());
    aboutOverlay.reset();
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::splashFinished()
{
    splashShowing = false;

    if (splash != nullptr)
    {
        removeChildComponent (splash.get());
        splash.reset();
    }

    repaint();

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

void ZadaruzorOvovadidedAudioProcessorEditor::sendNoiseBandGains (const BandGains& gains)
{
    audioProcessor.setNoiseBandGains (gains);
}

void ZadaruzorOvovadidedAudioProcessorEditor::writeBandParameter (int band, float gainDb, bool asGesture)
{
    auto* parameter = audioProcessor.getValueTreeState().getParameter (ParameterIds::band (band));

    if (parameter == nullptr)
        return;

    if (asGesture)
        parameter->beginChangeGesture();

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (gainDb));

    if (asGesture)
        parameter->endChangeGesture();
}

void ZadaruzorOvovadidedAudioProcessorEditor::storeOpenCurveInProject (const juce::String& name, const juce::String& fileName)
{
    if (name.isEmpty())
    {
        audioProcessor.removeStateProperty (CurveLibrary::kActiveCurveNameProperty);
        audioProcessor.removeStateProperty (CurveLibrary::kActiveCurveFileProperty);
        return;
    }

    audioProcessor.setStateProperty (CurveLibrary::kActiveCurveNameProperty, name);
    audioProcessor.setStateProperty (CurveLibrary::kActiveCurveFileProperty, fileName);
}

void ZadaruzorOvovadidedAudioProcessorEditor::catchUpWithHost()
{
    hostChanges.deliverPendingChange();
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

void ZadaruzorOvovadidedAudioProcessorEditor::rememberLastActiveCurve (const juce::File& curveFile)
{
    library.writeLastActiveCurve (curveFile);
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
    commitButton.setButtonText (commitCaption);
}

void ZadaruzorOvovadidedAudioProcessorEditor::documentChanged()
{
    repaint();
}

void ZadaruzorOvovadidedAudioProcessorEditor::offerNewCurveForWorkingValues()
{
    curveCommands.offerNewCurveForWorkingValues();
}

void ZadaruzorOvovadidedAudioProcessorEditor::curveWriteFailed (const juce::File& file, bool wasPermanentSave)
{
    const auto where = fileTextForMessage (file);

    if (wasPermanentSave)
    {
        SonvelAlertWindow::showMessage (this,
                                        juce::MessageBoxIconType::WarningIcon,
                                        "Curve Not Saved",
                                        "The curve could not be written to:\n" + where
                                            + "\n\nThe saved curve is unchanged. Check that the folder exists and can be written to, then save again.");
    }
    else
    {
        SonvelAlertWindow::showMessage (this,
                                        juce::MessageBoxIconType::WarningIcon,
                                        "Autosave Failed",
                                        "The working copy could not be autosaved to:\n" + where
                                            + "\n\nYour changes are still in the window but not in the autosave file.");
    }
}
