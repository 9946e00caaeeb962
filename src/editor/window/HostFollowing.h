#pragma once

#include "curve/CurveDocument.h"
#include "curve/EditSteps.h"
#include "editor/window/GuidedSessionControl.h"
#include "editor/window/HostChangeFollower.h"
#include "editor/window/MasterGainControl.h"
#include "editor/window/SelectedBandInfoComponent.h"
#include "editor/window/TransportControls.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "storage/PreferenceStore.h"

#include <functional>

/** How the window follows the processor's parameters: what the host changes (band and master
    automation, the host's undo, a preset, a restored state) and the Fine-Tune With Music
    switch, clicked by the user or moved by the host. Each change from outside is one undo step,
    or part of the user's gesture it arrives in. Plain code over the window's parts; it asks the
    window through `Window` for what only the window can do. */
class HostFollowing
{
public:
    struct Window
    {
        /** Names the open curve in the project again (a restore brought its own reference). */
        std::function<void (const juce::String& name, const juce::String& fileName)> storeOpenCurve;

        /** A restored state brought its own preferences: the window follows them. */
        std::function<void()> preferencesRestored;

        /** The switch changed: the progress and the window show the new mode. */
        std::function<void()> fineTuneShown;
    };

    HostFollowing (ZadaruzorOvovadidedAudioProcessor& processor,
                   CurveDocument& document,
                   EditSteps& editSteps,
                   PreferenceStore& preferences,
                   MasterGainControl& masterGain,
                   TransportControls& transport,
                   SelectedBandInfoComponent& bandPanel,
                   GuidedSessionControl& guided,
                   Window window);

    /** From now on the host's changes reach the window. */
    void start();

    /** Delivers a pending change now, before the window writes anything itself. */
    void catchUp() { changes.deliverPendingChange(); }

    /** The master gain slider moved: by the window, the user, the host or its text box. */
    void masterGainChanged();

    /** The user clicked the switch. */
    void fineTuneToggleClicked();

    /** Takes the fine-tune parameter into the switch when it differs (the host or a reset
        moved it); such a change neither ends nor starts a pass. */
    void followFineTuneParameter();

    /** Runs on every change of the switch: `byUser` when the user clicked it, false when the
        host or a reset changed `fineTuneMode`. */
    void fineTuneSwitched (bool byUser);

private:
    void followHostChanges (bool stateRestored);
    void followRestoredState();

    ZadaruzorOvovadidedAudioProcessor& processor;
    CurveDocument& document;
    EditSteps& editSteps;
    PreferenceStore& preferences;
    MasterGainControl& masterGain;
    TransportControls& transport;
    SelectedBandInfoComponent& bandPanel;
    GuidedSessionControl& guided;
    Window window;

    // Last, so that it stops before anything it reports to goes.
    HostChangeFollower changes { processor };

    JUCE_DECLARE_NON_COPYABLE (HostFollowing)
};
