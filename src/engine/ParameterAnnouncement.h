#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Tells the processor's listeners (the plug-in wrapper among them) every parameter's current
    value, changed or not.

    JUCE 7's LV2 wrapper describes the parameters as LV2 properties and reports a value to the
    host only when a listener call says it changed, at the end of the next run; a host that
    keeps its own copy of the values learns them no other way. So the LV2 announces every value
    when it is prepared (in instantiation, so the first run reports them all) and after a state
    restore (whose unchanged values would otherwise never be reported). Not on the audio
    thread: listener calls take the framework's listener locks. */
void announceEveryParameterValue (juce::AudioProcessor& processor);
