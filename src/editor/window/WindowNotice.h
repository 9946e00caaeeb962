#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A notice drawn inside the plug-in window: an amber-edged panel with a bold title and a line
    or two of text. It never takes the mouse, so a notice lying over the graph cannot swallow
    a click or the second click of a double-click meant for a node beneath it; the window
    decides where it goes and how long it stays. */
class WindowNotice : public juce::Component
{
public:
    WindowNotice();

    void setNotice (const juce::String& title, const juce::String& message);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }

    /** Height that shows the title and the message at `width` without cutting either. */
    int getPreferredHeight (int width) const;

    void paint (juce::Graphics&) override;

    static constexpr int padding = 8;
    static constexpr int markerWidth = 4;

private:
    juce::String title, message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowNotice)
};
