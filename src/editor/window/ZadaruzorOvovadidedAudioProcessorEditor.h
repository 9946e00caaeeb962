#pragma once

#include "curve/CurveDocument.h"
#include "curve/EditHistory.h"
#include "curve/EditSteps.h"
#include "curve/MatchableBands.h"
#include "editor/commands/CurveCommands.h"
#include "editor/dialogs/EditorWindowSlots.h"
#include "editor/graph/BandEditing.h"
#include "editor/graph/FrequencyGraphComponent.h"
#include "editor/library/CurveLibraryDialogWindow.h"
#include "editor/library/CurvePickerButton.h"
#include "editor/look/AboutHotspotComponent.h"
#include "editor/look/AboutOverlayComponent.h"
#include "editor/look/CompactComboBox.h"
#include "editor/look/FocusOutline.h"
#include "editor/look/SonvelLookAndFeel.h"
#include "editor/look/SplashComponent.h"
#include "editor/window/AudioOutputCheck.h"
#include "editor/window/CalibrationBalanceControl.h"
#include "editor/window/CalibrationProgressComponent.h"
#include "editor/window/EditorLayout.h"
#include "editor/window/HeaderMetricsComponent.h"
#include "editor/window/HeadroomControl.h"
#include "editor/window/HostChangeFollower.h"
#include "editor/window/KeptWindowState.h"
#include "editor/window/MasterGainControl.h"
#include "editor/window/ProcessorParameters.h"
#include "editor/window/ProcessorSound.h"
#include "editor/window/SelectedBandInfoComponent.h"
#include "editor/window/SmoothnessNotice.h"
#include "editor/window/TransportControls.h"
#include "editor/window/WindowHeader.h"
#include "editor/window/WindowNotice.h"
#include "editor/window/WindowOverlays.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "storage/CurveLibrary.h"
#include "storage/DataRoot.h"
#include "storage/PreferenceStore.h"
#include "storage/RecentCurveList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

/** The plug-in window: the header with the scores, the progress and the curve picker, the
    graph, the controls row, the master gain and the selected-band panel.

    It owns the curve document and everything drawn in the window, and drives the processor
    only through its parameters and its control calls, which just store values for the audio
    thread. Every control in it is a direct child with a component ID equal to its member
    name, so tests and tools can find and click the real widgets.

    The components in it are given what they show and edit, never the window: the graph edits
    through BandEditing, the curve commands act through CurveCommands::Window, and the other
    components take the curve document or callbacks. */
class ZadaruzorOvovadidedAudioProcessorEditor : public juce::AudioProcessorEditor,
                                                public BandEditing,
                                                private CurveCommands::Window,
                                                private juce::Timer,
                                                private CurveDocument::Controls,
                                                private CurveDocument::Listener,
                                                private CalibrationSession::Curve
{
public:
    using SonvelLookAndFeel = ::SonvelLookAndFeel;

    /** `dataRoot` is where the library, the list files and settings.xml live; the product
        uses the current user's, tests a temporary folder. */
    explicit ZadaruzorOvovadidedAudioProcessorEditor (ZadaruzorOvovadidedAudioProcessor& processor,
                                                      const DataRoot& dataRoot = DataRoot::forCurrentUser());
    ~ZadaruzorOvovadidedAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The shortcuts: Space / Tab for A/B, Ctrl+Z, Ctrl+Y / Ctrl+Shift+Z, Ctrl+S, Ctrl+Shift+S;
        Escape closes the About card. Tab and Shift+Tab (Ctrl+Tab in fine-tune mode, where Tab
        is the A/B switch) move the keyboard focus through the controls in reading order,
        with a visible ring. */
    bool keyPressed (const juce::KeyPress& key) override;

    FocusOutline& getFocusOutline() noexcept { return focusOutline; }

    //==============================================================================
    /** Enables Play, Stop, Commit, Flat and Current for the current mode and noise state. */
    void updateTransportButtons() { transport.updateButtons(); }
    void noiseModeChanged() override { updateTransportButtons(); }

    /** Sets the fine-tune A/B comparison; only ever Flat in fine-tune mode with the A/B
        preference on. */
    void setCompareFlat (bool flat) override { transport.setCompareFlat (flat); }

    /** Runs on every change of the Fine-Tune With Music switch: `byUser` when the user clicked
        it, false when the host or a reset changed `fineTuneMode`. */
    void handleFineTuneSwitch (bool byUser);

    /** The reset to factory defaults, once the user has confirmed it. */
    void applyFactoryDefaults() override;

    float getCorrectionLimit() const override { return correctionLimitDb (preferences.readPreferences()); }

    /** Selects a band: its noise, the info panel and the graph follow. */
    void selectBand (int band) override;

    /** Starts auditioning `band` over the music; only in fine-tune mode. */
    void startAudition (int band);

    /** The calibrated-band count changed. */
    void calibrationChanged() { header.calibrationProgress.repaint(); }

    //==============================================================================
    // Edit history of the working curve: one entry per gesture.
    void beginEditGesture() override { editSteps.beginGesture(); }
    void endEditGesture() override;

    //==============================================================================
    // Entry points for the commands and overlays built on top of the window.

    /** Reopens the project's or the last curve, or offers the start-up chooser. */
    void runStartupLogic();

    /** The main menu behind the "☰" button. */
    void showFileMenu() { curveCommands.showFileMenu(); }

    /** The curve actions behind the curve picker. */
    void showCurvePicker() { curveCommands.showCurvePicker(); }

    /** The About overlay over the whole window, from a click on the title. */
    void toggleAboutOverlay() { overlays.toggleAbout(); }

    /** Takes the About overlay away; safe to call from the overlay's own mouse handler. */
    void closeAboutOverlay() { overlays.closeAbout(); }

    bool isSplashShowing() const noexcept { return overlays.isSplashShowing(); }
    bool isStartupChooserPending() const noexcept { return startupChooserPending; }
    SplashComponent* getSplash() const noexcept { return overlays.getSplash(); }
    AboutOverlayComponent* getAboutOverlay() const noexcept { return overlays.getAboutOverlay(); }

    /** The curve library browser, from "Open Curve..." in the menus and the chooser. */
    void promptOpenCurve() override;

    /** The "Curve Library" window while it is open. */
    CurveLibraryDialogWindow* getCurveLibraryWindow() const noexcept { return curveLibraryWindow.getComponent(); }

    /** The Settings dialog, from the main menu. */
    void showSettingsDialog() override { windowSlots.showSettingsDialog(); }
    void showAbout() override { overlays.showAbout(); }

    /** The export window for the open curve, for any curve given by name and gains (the
        library browser's rows), or for a saved export file. */
    void showEQExportDialogForCurrentCurve() override { windowSlots.showEQExportDialogForCurrentCurve(); }
    void showEQExportDialogForCurveData (const juce::String& curveName, const EarGains& curve) { windowSlots.showEQExportDialogForCurveData (curveName, curve); }
    void showEQExportDialogForFile (const juce::File& exportFile) override { windowSlots.showEQExportDialogForFile (exportFile); }

    /** The export and Settings windows open over this window, if any. */
    EditorWindowSlots& getWindowSlots() noexcept { return windowSlots; }

    /** Preferences chosen in the Settings window: stored, saved to settings.xml and handed to
        the processor, then followed here at once (band limits, A/B state, graph, layout). */
    void applyPreferences (const Preferences& chosen);

    /** The band-noise width the width box shows. */
    BandNoiseWidth getBandNoiseWidth() const { return transport.getBandNoiseWidth(); }

    /** Steps back or forward through the edit history. */
    void undoEdit() override { editSteps.undo(); }
    void redoEdit() override { editSteps.redo(); }

    /** New, open, save as, close, rename, duplicate, delete and reset, with their dialogs. */
    CurveCommands& getCurveCommands() noexcept { return curveCommands; }

    //==============================================================================
    CurveDocument& getDocument() noexcept override { return document; }
    CalibrationSession& getCalibrationSession() noexcept { return session; }
    const CurveDocument& getDocument() const noexcept { return document; }
    ZadaruzorOvovadidedAudioProcessor& getProcessor() noexcept override { return audioProcessor; }
    EditHistory& getEditHistory() noexcept override { return editHistory; }
    Preferences readPreferences() const override { return preferences.readPreferences(); }
    const DataRoot& getDataRoot() const noexcept override { return dataRootFolder; }
    RecentCurveList& getRecentCurves() noexcept override { return recentCurves; }

    bool isFineTuneModeOn() const override { return transport.isFineTuneModeOn(); }
    bool isReferencePlaying() const noexcept { return transport.isReferencePlaying(); }
    bool isCompareFlat() const noexcept override { return transport.isCompareFlat(); }
    int getSelectedBand() const noexcept override { return selectedBand; }

    /** The smoothness warning after an edit, shown in the window over the top of the graph for
        a few seconds; it never takes a click, so it cannot eat a double-click on a node. */
    const WindowNotice& getSmoothnessNotice() const noexcept { return smoothnessNotice; }

    /** Seconds the smoothness notice stays up (counted by the window's 10 Hz timer). */
    static constexpr int smoothnessNoticeSeconds = 8;

    /** Seconds the notice of bands pulled in by a lowered correction limit stays up. */
    static constexpr int limitNoticeSeconds = 10;

    juce::Slider& getMasterGainSlider() noexcept { return masterGain.masterGainSlider; }

    /** Shown across the top of the window of an instance that lost the single-instance claim. */
    static constexpr const char* mutedInstanceText = "Another Sonvel instance is active: this one is muted. Close the other one to use this one.";

    /** Where the window learns whether what it plays can be heard: the Standalone app's
        device, found by itself; tests give a device manager of their own. */
    void setAudioOutputCheck (AudioOutputCheck check);

    static constexpr int defaultWidth = EditorLayout::designWidth;
    static constexpr int defaultHeight = EditorLayout::designHeight;
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 520;
    static constexpr int maximumWidth = 1800;
    static constexpr int maximumHeight = 1100;

    /** How much larger than designed the window draws its content (see EditorLayout). */
    float getContentScale() const noexcept { return contentScale; }

    /** The window's area in designed units: what its content is laid out in. */
    juce::Rectangle<int> getContentArea() const { return EditorLayout::contentArea (getLocalBounds(), contentScale); }

private:
    //==============================================================================
    void timerCallback() override;

    /** Gives a child of the window `bounds` in designed units, drawn at the content scale. */
    void placeMagnified (juce::Component& child, juce::Rectangle<int> bounds) const;

    /** Draws every one of the window's own children at the content scale. */
    void magnifyChildren();

    /** The banner across the top of the graph: the muted instance's notice, else the notice
        of a Standalone app with no output device, else none. */
    void updateBanner();

    /** Runs the start-up chooser if it was asked for while the splash showed. */
    void splashEnded();

    /** Whether the host has put the window on screen, so a dialog has a place to centre on. */
    bool isOnScreen() const;

    // CurveCommands::Window
    juce::Component& getWindowComponent() override { return *this; }
    void useCalibrationChoice (const CalibrationChoice& choice) override;

public:
    /** What the open curve is matched with, and the balance the noise plays for it. */
    const CalibrationChoice& getCalibrationChoice() const noexcept { return calibrationBalance.getChoice(); }

private:
    /** Bands not matchable by ear at this level take their value from their neighbours (on
        commit), one undo step, and the window says so. */
    void fillUnmatchableBands();

    /** Verify: each band matched by ear checked through the correction. */
    void startVerification();

    // CurveDocument::Controls
    float getMasterGain() const override { return masterGain.getValue(); }
    void setMasterGain (float value, bool notify) override { masterGain.setValueFromWindow (value, notify); }
    void sendNoiseBandGains (const BandGains&) override { session.curveValuesChanged(); }
    void writeBandParameter (int band, float gainDb, bool asGesture) override { ProcessorParameters::writeBand (audioProcessor, band, gainDb, asGesture); }
    void storeOpenCurveInProject (const juce::String& name, const juce::String& fileName) override
    {
        ProcessorParameters::storeOpenCurve (audioProcessor, name, fileName);
        curveCommands.followOpenCurve();
    }
    void writeEarOffsets (const EarGains::Offsets& offsets) override { ProcessorParameters::writeEarOffsets (audioProcessor, offsets); }
    bool writeCurve (const juce::File& file, const juce::String& name, const EarGains& gains, float masterGainValue, const CalibrationStats& stats, const EarStatistics& earStats) override;
    void catchUpWithHost() override { hostChanges.deliverPendingChange(); }
    void touchRecentCurve (const juce::File& curveFile) override;
    void rememberLastActiveCurve (const juce::File& curveFile) override { library.writeLastActiveCurve (curveFile); }
    void offerNewCurveForWorkingValues() override { curveCommands.offerNewCurveForWorkingValues(); }
    void curveWriteFailed (const juce::File& file, bool wasPermanentSave) override { curveCommands.reportCurveWriteFailure (file, wasPermanentSave); }

    // CurveDocument::Listener: each ear keeps its own guided record, so the guided buttons
    // follow an ear chosen by undo, a restored project or linking.
    void documentChanged() override { updateGuidedControls(); }

    // CalibrationSession::Curve
    BandGains getNoiseBandGains() const override { return document.noiseBandGains(); }
    GuidedRecord& guidedRecord() override { return document.activeStatistics().guided; }
    void setMatchedBandValue (int band, float gainDb) override;
    void guidedStateChanged() override;
    void updateGuidedControls();
    void startGuidedSession (bool precise);
    void resumeGuidedSession();

    /** The Guided button's menu, and what its chosen item starts. */
    void showGuidedMenu();
    void guidedMenuChosen (int item);
    bool wasGuided = false;

    //==============================================================================
    void setUpControls();
    void createAttachments();
    void wireCallbacks();

    void placeSmoothnessNotice();
    void fineTuneToggleClicked();
    void followHostChanges (bool stateRestored);
    void followRestoredState();
    void earChosen();
    void linkEars (CurveDocument::EarJoin join) override;
    void showSelectedBandInfo (int band);

    /** Whether the band is compared with the reference or, chained, with a neighbour. */
    void showComparison (int band);
    void followFineTuneParameter();
    void masterGainChanged();
    BandGains readBandParameters() const { return ProcessorParameters::readBands (audioProcessor, document.getAppliedGains()); }

    /** Takes over what the previous window of this processor kept; returns its selected band. */
    int takeKeptWindowState();

    //==============================================================================
    ZadaruzorOvovadidedAudioProcessor& audioProcessor;
    DataRoot dataRootFolder;
    PreferenceStore preferences;
    CurveLibrary library;
    RecentCurveList recentCurves;

    // The open curve's calibration choice and the balance the noise plays for it; a guided
    // session leads the bands matched by ear at that balance, and the others are filled.
    CalibrationBalanceControl calibrationBalance { audioProcessor };

    // Declared before every component so that it outlives them all.
    SonvelLookAndFeel lookAndFeel;

    CurveDocument document { *this };
    EditHistory editHistory;
    CurveDocument::Subscription documentSubscription;

    // What the calibration plays: the transport, the graph and the guided controls ask it.
    ProcessorSound processorSound { audioProcessor };
    CalibrationSession session { processorSound, *this };

    bool lastSeenFineTune = false;
    int selectedBand = 0;
    bool startupChooserPending = false;

    /** Whether this window has told the user that settings.xml is kept unread or that a
        preference could not be saved: once is enough, for a dialog that saves on every change. */
    bool preferenceProblemShown = false;
    void showPreferenceProblem (const juce::String& title, const juce::String& message);
    float contentScale = 1.0f;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    WindowOverlays overlays { *this, [this] (juce::Component& cover) { placeMagnified (cover, getContentArea()); }, [this] { splashEnded(); } };

    // The framework owns the library window and deletes it when it is dismissed; this only
    // watches it, so that closing the plug-in window can take it along.
    juce::Component::SafePointer<CurveLibraryDialogWindow> curveLibraryWindow;

    WindowHeader header { document, [this] { return getCorrectionLimit(); }, [this] { return readPreferences().prefShowCurveMetrics; } };
    TransportControls transport { audioProcessor, session, [this] { return readPreferences(); } };
    FrequencyGraphComponent graph { document, *this, session, audioProcessor };
    SelectedBandInfoComponent selectedBandInfo;
    MasterGainControl masterGain;
    HeadroomControl headroom;

    // Neither takes the mouse: both may lie over the graph.
    WindowNotice mutedBanner;
    AudioOutputCheck outputCheck = AudioOutputCheck::forThisProcess();
    SmoothnessNotice smoothnessNotice;

    FocusOutline focusOutline { *this };

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> noiseColourAttachment;

    EditSteps editSteps { document,
                          editHistory,
                          { [this] { return masterGain.getValue(); },
                            [this] (float value) { masterGain.masterGainSlider.setValue (value, juce::sendNotificationSync); },
                            [this] { return selectedBand; },
                            [this] (int band) { selectBand (band); } } };

    // After the controls it reports to, so it stops before any of them goes.
    HostChangeFollower hostChanges { audioProcessor };

    // Last, so that its dialogs close before anything they use goes.
    CurveCommands curveCommands { *this };

    // After the commands: the export and Settings windows go first, before anything they use.
    EditorWindowSlots windowSlots { { *this,
                                      document,
                                      dataRootFolder,
                                      [this] { return readPreferences(); },
                                      [this] (const Preferences& chosen) { applyPreferences (chosen); },
                                      [this] { return getBandNoiseWidth(); } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZadaruzorOvovadidedAudioProcessorEditor)
};
