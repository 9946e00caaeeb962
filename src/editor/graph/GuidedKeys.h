#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CalibrationSession;

/** The keys of a guided match, wherever the focus is in the window: Up and Down move the band
    by 0.5 dB (0.1 dB with Shift), Return confirms, Escape leaves the session. */
namespace GuidedKeys
{
constexpr float stepDb = 0.5f;
constexpr float fineStepDb = 0.1f;

/** Whether the key belonged to the match. Nothing happens outside a guided match or a
    verification step, which take the same keys. */
bool apply (CalibrationSession& session, const juce::KeyPress& key);

/** One notch of the wheel, up or down, as one key step. */
void applyWheel (CalibrationSession& session, float deltaY, bool fine);
} // namespace GuidedKeys
