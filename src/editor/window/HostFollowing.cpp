#include "editor/window/HostFollowing.h"

#include "editor/window/ProcessorParameters.h"
#include "engine/ParameterIds.h"

HostFollowing::HostFollowing (ZadaruzorOvovadidedAudioProcessor& audioProcessor,
                              CurveDocument& curveDocument,
                              EditSteps& steps,
                              PreferenceStore& preferenceStore,
                              MasterGainControl& masterGainControl,
                              TransportControls& transportControls,
                              SelectedBandInfoComponent& selectedBandInfo,
                              GuidedSessionControl& guidedSession,
                              Window windowHooks)
    : processor (audioProcessor)
    , document (curveDocument)
    , editSteps (steps)
    , preferences (preferenceStore)
    , masterGain (masterGainControl)
    , transport (transportControls)
    , bandPanel (selectedBandInfo)
    , guided (guidedSession)
    , window (std::move (windowHooks))
{
}

void HostFollowing::start()
{
    changes.onHostChange = [this] (bool stateRestored) { followHostChanges (stateRestored); };
}

void HostFollowing::masterGainChanged()
{
    const auto previous = masterGain.takePreviousValue();

    // A change outside a gesture and not made by the window itself came from the host or the
    // text box: it is an edit step of its own, joined by the band changes that arrive with it.
    if (! masterGain.isSetByWindow() && editSteps.externalChangeStarted (previous))
        changes.changeArrived();

    document.handleMasterChange();
}

void HostFollowing::followHostChanges (bool stateRestored)
{
    const auto before = editSteps.takeExternalStart();

    // The bands first: a restore that also turns fine-tune on must find the restored curve on
    // screen, since switching on puts the screen's curve into the equaliser.
    document.followBandParameters (ProcessorParameters::readBands (processor, document.getAppliedGains()));

    if (stateRestored)
        document.followEarOffsets (ProcessorParameters::readEarOffsets (processor));

    // Inside a user's gesture the host's change becomes part of that gesture's step.
    editSteps.recordUnlessInGesture (before);

    if (stateRestored)
        followRestoredState();

    followFineTuneParameter();
}

void HostFollowing::followRestoredState()
{
    // The restored tree brings its own preferences and its own curve reference. The window
    // keeps the curve it has open (now holding the restored values, marked changed), so the
    // project names that curve again.
    if (document.hasActiveCurve())
        window.storeOpenCurve (document.getActiveCurveName(), document.getActiveCurveFile().getFileName());

    preferences.handAuditionPreferencesToProcessor();
    document.correctionLimitChanged();
    transport.setCompareFlat (transport.isCompareFlat());
    window.preferencesRestored();
}

void HostFollowing::fineTuneToggleClicked()
{
    ProcessorParameters::setWithGesture (processor, ParameterIds::fineTuneMode, transport.fineTuneToggle.getToggleState() ? 1.0f : 0.0f);
    fineTuneSwitched (true);
}

void HostFollowing::followFineTuneParameter()
{
    const auto on = ProcessorParameters::readFineTuneMode (processor);

    if (! on.has_value() || *on == transport.fineTuneToggle.getToggleState())
        return;

    transport.fineTuneToggle.setToggleState (*on, juce::dontSendNotification);
    fineTuneSwitched (false);
}

void HostFollowing::fineTuneSwitched (bool byUser)
{
    const auto fineTune = transport.isFineTuneModeOn();

    if (fineTune)
        transport.stopNoise();

    document.fineTuneSwitched (fineTune, byUser);
    transport.setCompareFlat (false);

    bandPanel.getAuditionButton().setVisible (fineTune);

    if (! fineTune)
        processor.setAuditionActive (false);

    guided.updateControls();
    transport.updateButtons();
    document.recomputeMetrics();
    window.fineTuneShown();
}
