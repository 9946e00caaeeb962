/*
 * Shows message and question boxes that belong to one plug-in window and never block the caller.
 * The static functions create a box on the heap, add its buttons, tie it to its window and start
 * it modal. After that the box is deleted in one of two ways: by the modal manager once it is
 * dismissed, or by itself when its window is deleted. Which window a box belongs to and which
 * input may pass it is left to WindowModality.
 */
#include "editor/dialogs/SonvelAlertWindow.h"

#include "editor/dialogs/WindowModality.h"
#include "editor/look/Palette.h"

namespace
{
// Shared by the button shortcuts and the focus search, which recognises the default button by this
// very key.
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);

/** The box's default focus: its first text field that takes typing, else the button Return
    presses, else what the framework would choose. */
class FieldFirstTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component* parentComponent) override
    {
        if (parentComponent == nullptr)
            return nullptr;

        for (auto* child : parentComponent->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                if (field->isVisible() && field->isEnabled() && ! field->isReadOnly())
                    return field;

        // In a question this finds "Cancel" or the confirm button, whichever showQuestion gave the
        // Return key.
        for (auto* child : parentComponent->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->isVisible() && button->isEnabled() && button->isRegisteredForShortcut (returnKey))
                    return button;

        return juce::KeyboardFocusTraverser::getDefaultComponent (parentComponent);
    }
};
} // namespace

SonvelAlertWindow::SonvelAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon, juce::Component* over)
    : juce::AlertWindow (title, message, icon, over)
{
    // Text fields typed into in these boxes: dark wells with a visible frame.
    lookAndFeel.setColour (juce::TextEditor::backgroundColourId, Palette::background);
    lookAndFeel.setColour (juce::TextEditor::textColourId, Palette::text);
    lookAndFeel.setColour (juce::TextEditor::outlineColourId, Palette::outline.brighter (0.4f));
    lookAndFeel.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accentCyan);
    lookAndFeel.setColour (juce::TextEditor::highlightColourId, Palette::accentCyan.withAlpha (0.35f));
    lookAndFeel.setColour (juce::TextEditor::highlightedTextColourId, Palette::text);
    lookAndFeel.setColour (juce::CaretComponent::caretColourId, Palette::text);

    setLookAndFeel (&lookAndFeel);
    WindowModality::attach (*this, over);
}

SonvelAlertWindow::~SonvelAlertWindow()
{
    // Reached with a window still set when the box is dismissed normally. Without the removal the
    // living window would later call a deleted listener.
    if (watchedWindow != nullptr)
        watchedWindow->removeComponentListener (this);

    // The box must let go of lookAndFeel before that object is destroyed.
    setLookAndFeel (nullptr);
    WindowModality::detach (*this);
}

// Called after construction and before the box becomes modal. If no window is found, the box
// simply stays until it is answered.
void SonvelAlertWindow::goWithItsWindow()
{
    watchedWindow = WindowModality::windowOf (*this);

    if (watchedWindow != nullptr)
        watchedWindow->addComponentListener (this);
}

// Works only for boxes made with new, as the static functions do, because it ends by deleting the
// box.
void SonvelAlertWindow::componentBeingDeleted (juce::Component& window)
{
    window.removeComponentListener (this);
    // Cleared before the deletion so that the destructor does not reach for a window that is
    // itself being destroyed.
    watchedWindow = nullptr;

    // The modal manager lets go of a deleted box by itself, and its callback then finds the
    // box gone and does not answer.
    delete this;
}

bool SonvelAlertWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    // True lets the event through to `target` although this box is modal.
    return target != nullptr && WindowModality::mayReceiveInput (*target);
}

void SonvelAlertWindow::inputAttemptWhenModal()
{
    WindowModality::raiseDialogOfClickedWindow();
}

void SonvelAlertWindow::visibilityChanged()
{
    if (isVisible())
    {
        WindowModality::placeInFront (*this);
        repaint();
    }

    // Runs on hiding as well as on showing, unlike the placing in front above.
    refocus.dialogVisibilityChanged();
    juce::AlertWindow::visibilityChanged();
}

void SonvelAlertWindow::moved()
{
    juce::AlertWindow::moved();
    repaint();
}

std::unique_ptr<juce::ComponentTraverser> SonvelAlertWindow::createKeyboardFocusTraverser()
{
    return std::make_unique<FieldFirstTraverser>();
}

void SonvelAlertWindow::showMessage (juce::Component* over, juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    auto* box = new SonvelAlertWindow (title, message, icon, over);
    // Return and Escape both press the only button. Its result is not used, as no callback is
    // given below.
    box->addButton ("OK", 0, returnKey, escapeKey);
    box->goWithItsWindow();
    // The last argument makes the modal manager delete the box on dismissal, so the raw pointer
    // needs no owner here.
    box->enterModalState (true, nullptr, true);
}

void SonvelAlertWindow::showQuestion (juce::Component* over,
                                      juce::MessageBoxIconType icon,
                                      const juce::String& title,
                                      const juce::String& message,
                                      const juce::String& confirmText,
                                      std::function<void (bool)> onAnswer,
                                      DefaultAnswer defaultAnswer)
{
    auto* box = new SonvelAlertWindow (title, message, icon, over);

    // Only one button may answer to Return. With cancel as the default, no shortcut is tied to the
    // confirm button; Escape cancels in both cases.
    if (defaultAnswer == DefaultAnswer::cancel)
    {
        box->addButton (confirmText, 1);
        box->addButton ("Cancel", 0, returnKey, escapeKey);
    }
    else
    {
        box->addButton (confirmText, 1, returnKey);
        box->addButton ("Cancel", 0, escapeKey);
    }

    box->goWithItsWindow();

    // The callback comes after the box was answered and before it is deleted; a box that went
    // with its window is gone by then.
    box->enterModalState (true,
                          juce::ModalCallbackFunction::create ([onAnswer = std::move (onAnswer), answered = juce::Component::SafePointer<SonvelAlertWindow> (box)] (int result) {
                                                                   // Only the confirm button returns 1; "Cancel" and
                                                                   // Escape return 0, and any other result also counts
                                                                   // as a no.
                                                                   if (answered != nullptr && onAnswer != nullptr)
                                                                       onAnswer (result == 1); }),
                          true);
}
