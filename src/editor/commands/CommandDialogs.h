#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** Small pieces the curve commands' dialogs share across the files of the commands. */
namespace CommandDialogs
{
inline const juce::KeyPress returnKey (juce::KeyPress::returnKey);
inline const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);

inline juce::Button* findButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

template <typename Callback>
juce::ModalComponentManager::Callback* modalCallback (Callback&& callback)
{
    return juce::ModalCallbackFunction::create (std::forward<Callback> (callback));
}
} // namespace CommandDialogs
