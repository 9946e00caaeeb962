#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The ring that shows which control of the window has the keyboard focus. It covers the
    window, takes no clicks, and draws an accent frame around the focused control only while
    the user is moving through the window with the keyboard: a key that moves the focus turns
    it on, any click in the window turns it off again, as in careful desktop applications. */
class FocusOutline : public juce::Component,
                     private juce::FocusChangeListener
{
public:
    /** Follows the focus among the children of `window`, which this is then one of. */
    explicit FocusOutline (juce::Component& window);
    ~FocusOutline() override;

    /** Called when a key moved (or is about to move) the focus. */
    void keyboardNavigationStarted();

    /** Tab or Shift+Tab reached the window: the ring turns on, and when nothing inside the
        window has the focus, the first (or, `backwards`, the last) control takes it. Returns
        whether this moved the focus; otherwise the framework moves it on. */
    bool tabPressed (bool backwards);

    bool isShowingFocus() const;

    /** The control the ring is drawn around, if it is drawn. */
    juce::Component* getOutlinedControl() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> focusedControl;
    bool keyboardNavigation = false;

    JUCE_DECLARE_NON_COPYABLE (FocusOutline)
};
