/*
 * Collects parameter and state changes into two atomic flags and hands them to one callback. The
 * asynchronous call and the timer both end in `deliverPendingChange`, where whichever comes first
 * claims the flag and the other finds nothing to do.
 */
#include "editor/window/HostChangeFollower.h"

#include "engine/BandLayout.h"
#include "engine/ParameterIds.h"

namespace
{
/** Fast enough that automation from the audio thread looks live on the graph. */
constexpr int pollIntervalMs = 40;
} // namespace

HostChangeFollower::HostChangeFollower (ZadaruzorOvovadidedAudioProcessor& p)
    : processor (p)
{
    auto& tree = processor.getValueTreeState();

    for (int band = 0; band < kNumBands; ++band)
        if (auto* parameter = tree.getParameter (ParameterIds::band (band)))
            followed.add (parameter);

    if (auto* parameter = tree.getParameter (ParameterIds::fineTuneMode))
        followed.add (parameter);

    for (auto* parameter : followed)
        parameter->addListener (this);

    // Replacing the processor's whole state reassigns this tree, which arrives as
    // `valueTreeRedirected`.
    tree.state.addListener (this);
    startTimer (pollIntervalMs);
}

HostChangeFollower::~HostChangeFollower()
{
    stopTimer();
    processor.getValueTreeState().state.removeListener (this);

    for (auto* parameter : followed)
        parameter->removeListener (this);

    // Comes after the listeners are removed, since until then a change could still queue another
    // update.
    cancelPendingUpdate();
}

void HostChangeFollower::parameterValueChanged (int, float)
{
    changeArrived();
}

void HostChangeFollower::valueTreeRedirected (juce::ValueTree&)
{
    // Raised before `changePending`, so a delivery that claims this change also sees that it was a
    // restore.
    restorePending = true;
    changeArrived();
}

void HostChangeFollower::changeArrived()
{
    changePending = true;

    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

void HostChangeFollower::handleAsyncUpdate()
{
    deliverPendingChange();
}

void HostChangeFollower::timerCallback()
{
    deliverPendingChange();
}

void HostChangeFollower::deliverPendingChange()
{
    // Cleared before the callback runs, so a change arriving meanwhile raises it again and gets
    // its own delivery.
    if (! changePending.exchange (false))
        return;

    const bool restored = restorePending.exchange (false);

    if (onHostChange != nullptr)
        onHostChange (restored);
}
