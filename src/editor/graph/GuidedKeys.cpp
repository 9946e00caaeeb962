/*
 * Turns key presses and wheel movement into gain steps, a confirmation or a pause on the session,
 * and does nothing unless it is matching.
 */
#include "editor/graph/GuidedKeys.h"

#include "curve/CalibrationSession.h"

namespace GuidedKeys
{
bool apply (CalibrationSession& session, const juce::KeyPress& key)
{
    using juce::KeyPress;

    if (! session.isMatching())
        return false;

    const auto step = key.getModifiers().isShiftDown() ? fineStepDb : stepDb;

    // isKeyCode compares the key without its modifiers, so Shift+Up still arrives here, with the
    // fine step.
    if (key.isKeyCode (KeyPress::upKey) || key.isKeyCode (KeyPress::downKey))
    {
        session.adjustGuided (key.isKeyCode (KeyPress::upKey) ? step : -step);
        return true;
    }

    if (key.isKeyCode (KeyPress::returnKey))
    {
        session.confirmGuided();
        return true;
    }

    if (key.isKeyCode (KeyPress::escapeKey))
    {
        session.pauseGuided();
        return true;
    }

    // The other keys that move a band or the selection have no meaning in a blind match.
    return key.isKeyCode (KeyPress::leftKey) || key.isKeyCode (KeyPress::rightKey)
           || key.isKeyCode (KeyPress::deleteKey) || key.isKeyCode (KeyPress::backspaceKey);
}

void applyWheel (CalibrationSession& session, float deltaY, bool fine)
{
    // Zero has no direction and would otherwise step down. Beyond that only the sign counts: 0.2
    // and 3.0 both give one step.
    if (! session.isMatching() || deltaY == 0.0f)
        return;

    const auto step = fine ? fineStepDb : stepDb;
    session.adjustGuided (deltaY > 0.0f ? step : -step);
}
} // namespace GuidedKeys
