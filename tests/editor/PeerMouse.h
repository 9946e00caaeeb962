#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testutils
{
/** Drives the mouse through a window's peer, so events take the framework's real path:
    hit-testing, the component under the mouse, modal blocking and double-click counting.
    Positions are in `target`'s own coordinates; the window holding it must be on the
    desktop. */
class PeerMouse
{
public:
    void moveTo (juce::Component& target, juce::Point<int> position)
    {
        send (target, position, {});
    }

    void press (juce::Component& target, juce::Point<int> position)
    {
        send (target, position, juce::ModifierKeys::leftButtonModifier);
    }

    void release (juce::Component& target, juce::Point<int> position)
    {
        send (target, position, {});
    }

    /** A whole click; two of them at the same place in quick succession are a double-click. */
    void click (juce::Component& target, juce::Point<int> position)
    {
        moveTo (target, position);

        // The target may be gone after the press (a press can close what it lands on), so
        // the release is aimed at the same point of the window rather than of the target.
        auto* window = target.getTopLevelComponent();
        const auto inWindow = window->getLocalPoint (&target, position);
        const juce::Component::SafePointer<juce::Component> stillThere (window);
        press (*window, inWindow);

        // The window may be gone too: the press can close it, and so can a release the
        // framework makes up on its own while messages are pumped (it checks a held button
        // against the real pointer, which no button holds). Then nothing is left to release.
        if (stillThere != nullptr && stillThere->getPeer() != nullptr)
            release (*stillThere, inWindow);
    }

    void doubleClick (juce::Component& target, juce::Point<int> position)
    {
        auto* window = target.getTopLevelComponent();
        const auto inWindow = window->getLocalPoint (&target, position);
        const juce::Component::SafePointer<juce::Component> stillThere (window);
        click (*window, inWindow);

        if (stillThere != nullptr && stillThere->getPeer() != nullptr)
            click (*stillThere, inWindow);
    }

private:
    void send (juce::Component& target, juce::Point<int> position, juce::ModifierKeys buttons)
    {
        auto* peer = target.getPeer();

        if (peer == nullptr)
            throw std::runtime_error ("the component is not in a window on the desktop");

        const auto inPeer = peer->getComponent().getLocalPoint (&target, position).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                inPeer,
                                buttons,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis() + (eventTime += 20));
        pumpPendingMessages();
    }

    juce::int64 eventTime = 0;
};
} // namespace testutils
