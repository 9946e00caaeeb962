#pragma once

#include "curve/CalibrationSession.h"
#include "curve/CurveDocument.h"
#include "editor/look/CompactComboBox.h"
#include "editor/window/EditorLayout.h"
#include "engine/Ear.h"
#include "engine/NoiseMode.h"
#include "storage/Preferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZadaruzorOvovadidedAudioProcessor;

/** The controls row and the state it stands for: Play and Stop of the reference noise, the
    Guided menu's button beside Play, the
    noise colour and band-noise width, Commit, the fine-tune switch and the Flat / Current
    comparison.

    It is not a component: `addTo` makes each control a direct child of the window, with its
    member name as component ID, so tests and tools find the real widgets there. What the
    switch and Commit do to the curve belongs to the window, which sets their onClick. */
class TransportControls : private CurveDocument::Listener
{
public:
    /** What plays is the session's to decide; the row asks it. The processor gives the width,
        the comparison and the state a new window finds. */
    TransportControls (ZadaruzorOvovadidedAudioProcessor& processor, CalibrationSession& session, std::function<Preferences()> readPreferences);

    /** Styles the controls and adds them to `window`, in the row's order. */
    void addTo (juce::Component& window);

    /** Places the row and shows what belongs to the mode: the noise controls outside fine-tune
        mode, the comparison (enabled only with its preference) in it. */
    void layOut (const EditorLayout& layout);

    bool isFineTuneModeOn() const { return fineTuneToggle.getToggleState(); }
    bool isReferencePlaying() const noexcept { return session.isReferencePlaying(); }

    /** The reference, a band held over it, or a guided match: Stop has something to stop. */
    bool isNoisePlaying() const noexcept;
    bool isCompareFlat() const noexcept { return compareFlat; }

    /** Enables Play, Guided, Stop, Commit, Flat and Current for the current mode and noise state. */
    void updateButtons();

    /** Sets the fine-tune A/B comparison; only ever Flat in fine-tune mode with the A/B
        preference on. */
    void setCompareFlat (bool flat);

    void startReference();
    void stopNoise();

    /** The switch turned on under the row (by the host, a restore): the test noise stops. */
    void fineTuneModeEntered();

    /** A window closed while the noise played leaves it playing; a new window offers Stop for
        it and shows the width that is actually in use. */
    void takeNoiseStateFromProcessor();

    /** The band-noise width the width box shows. */
    BandNoiseWidth getBandNoiseWidth() const;

    /** The factory defaults of the noise colour and width, told to the processor too. */
    void resetNoiseControls();

    /** The row's button colours, which the window's menu button shares. */
    static void styleTextButton (juce::TextButton& button);

    juce::TextButton playReferenceButton { "Play Full-Band Reference" };

    /** Opens the guided session's menu; what it offers belongs to the window, which sets its
        onClick. Off in fine-tune mode and while a guided match or a check waits for an answer
        (Stop leaves those). */
    juce::TextButton guidedButton { "Guided" };
    juce::TextButton stopButton { "Stop" };
    juce::TextButton commitButton { "Commit" };
    juce::TextButton flatButton { "Flat" };
    juce::TextButton currentButton { "Current" };
    juce::ToggleButton fineTuneToggle { "Fine-Tune With Music" };
    CompactComboBox noiseBox;
    CompactComboBox bandWidthBox;

    /** Which ear is calibrated and edited. What a choice does to the curve belongs to the window, which sets its onChange. */
    CompactComboBox earBox;

    /** In fine-tune mode, in the row's free left part: how to fine-tune. */
    juce::Label fineTuneHint;

    /** A change of the band width stopped the test noise that was playing: the window says so,
        since the user did not ask for it. */
    std::function<void()> onNoiseStoppedForWidth;

    /** The ear the box shows. */
    Ear getSelectedEar() const;
    void showSelectedEar (Ear ear);

    /** From now on the Commit caption and the ear box (and the ear the processor plays) follow
        `document`. */
    void followDocument (const CurveDocument& document);

private:
    void commitStatusChanged() override;
    void documentChanged() override;

    void bandWidthChanged();
    void abButtonClicked (juce::TextButton& button, bool flat);
    bool isComparisonEnabled() const;

    ZadaruzorOvovadidedAudioProcessor& processor;
    CalibrationSession& session;
    std::function<Preferences()> readPreferences;

    bool compareFlat = false;

    const CurveDocument* followedDocument = nullptr;
    CurveDocument::Subscription documentSubscription;

    JUCE_DECLARE_NON_COPYABLE (TransportControls)
};
