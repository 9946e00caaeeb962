/*
 * Sends each parameter's current value to its listeners without changing it.
 */
#include "engine/ParameterAnnouncement.h"

void announceEveryParameterValue (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
