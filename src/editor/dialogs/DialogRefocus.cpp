#include "editor/dialogs/DialogRefocus.h"

#include "editor/dialogs/WindowModality.h"

#include <iterator>

DialogRefocus::DialogRefocus (juce::Component& dialogToFocus, std::function<juce::Component&()> keyboardHome)
    : dialog (dialogToFocus)
    , home (std::move (keyboardHome))
{
}

DialogRefocus::~DialogRefocus()
{
    stopTimer();
}

void DialogRefocus::dialogVisibilityChanged()
{
    if (! dialog.isVisible())
    {
        stopTimer();
        return;
    }

    attempt = 0;
    startTimer (delaysMs[0]);
}

void DialogRefocus::timerCallback()
{
    ++attempt;

    if (attempt < (int) std::size (delaysMs))
        startTimer (delaysMs[attempt] - delaysMs[attempt - 1]);
    else
        stopTimer();

    if (! dialog.isShowing() || ! dialog.isCurrentlyModal (false))
        return;

    // A dialog this one opened (EQ Export from the library, a question) has the keys now, and
    // stays in front.
    if (! WindowModality::mayReceiveInput (dialog))
        return;

    // A press in progress belongs to the user: taking the focus under it would make the
    // button it landed on forget the press, and its click would be lost.
    if (juce::Desktop::getInstance().getNumDraggingMouseSources() > 0)
        return;

    auto& target = home != nullptr ? home() : dialog;

    if (! target.hasKeyboardFocus (true))
    {
        dialog.toFront (true);
        target.grabKeyboardFocus();
    }
}
