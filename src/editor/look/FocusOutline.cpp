#include "editor/look/FocusOutline.h"

#include "editor/look/Palette.h"

FocusOutline::FocusOutline (juce::Component& parentWindow)
    : window (parentWindow)
{
    setComponentID ("focusOutline");
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);

    // Clicks anywhere in the window, on any control, end keyboard navigation.
    window.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusOutline::~FocusOutline()
{
    // Both registrations refer to this object, so they must end before it does; the window must
    // therefore still exist here.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    window.removeMouseListener (this);
}

void FocusOutline::keyboardNavigationStarted()
{
    keyboardNavigation = true;
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
}

bool FocusOutline::tabPressed (bool backwards)
{
    keyboardNavigationStarted();

    // From a control, the framework moves on to the next one. From the window itself (after
    // a click on the background or the graph) it would not move at all.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != &window && focused != nullptr && window.isParentOf (focused))
        return false;

    const auto controls = window.createKeyboardFocusTraverser()->getAllComponents (&window);

    if (controls.empty())
        return false;

    (backwards ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

bool FocusOutline::isShowingFocus() const
{
    return getOutlinedControl() != nullptr;
}

juce::Component* FocusOutline::getOutlinedControl() const
{
    // The safe pointer turns null when the control is deleted.
    auto* control = focusedControl.getComponent();

    if (! keyboardNavigation || control == nullptr || ! control->isShowing())
        return nullptr;

    return control;
}

void FocusOutline::paint (juce::Graphics& g)
{
    if (auto* control = getOutlinedControl())
    {
        // The control may be nested several levels down, so its bounds are converted to this
        // component's coordinates. The 2-pixel stroke then lies 1.5 to 3.5 pixels outside the
        // control.
        const auto area = getLocalArea (control, control->getLocalBounds()).toFloat().expanded (2.5f);
        g.setColour (Palette::accentCyan);
        g.drawRoundedRectangle (area, 6.0f, 2.0f);
    }
}

void FocusOutline::mouseDown (const juce::MouseEvent&)
{
    if (! keyboardNavigation)
        return;

    keyboardNavigation = false;
    repaint();
}

void FocusOutline::globalFocusChanged (juce::Component* focused)
{
    // Only the window's own controls get the ring; the window itself is no control.
    auto* control = focused != nullptr && focused != &window && window.isParentOf (focused) ? focused : nullptr;

    if (control != focusedControl.getComponent())
    {
        focusedControl = control;
        repaint();
    }
}
