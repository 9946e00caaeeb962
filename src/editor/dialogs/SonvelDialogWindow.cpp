#include "editor/dialogs/SonvelDialogWindow.h"

#include "editor/dialogs/WindowModality.h"
#include "editor/look/Palette.h"

namespace
{
/** Below this the buttons and text of either dialog no longer fit side by side. */
constexpr int minimumWidth = 360;
constexpr int minimumHeight = 240;
constexpr int maximumSize = 8192;

float scaleFor (juce::Component* centreAround)
{
    // In a host that scales the plug-in window, the dialog is drawn at the same scale.
    return centreAround != nullptr ? juce::Component::getApproximateScaleFactorForComponent (centreAround) : 1.0f;
}
} // namespace

SonvelDialogWindow::SonvelDialogWindow (const juce::String& title,
                                        const juce::Image& icon,
                                        juce::Component* content,
                                        juce::Component* centreAround,
                                        int width,
                                        int height)
    : juce::DialogWindow (title, Palette::background, true, true, scaleFor (centreAround))
{
    setLookAndFeel (&lookAndFeel);
    setAlwaysOnTop (true);
    setIcon (icon);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
    setContentOwned (content, true);
    setSize (width, height);
    WindowModality::attach (*this, centreAround);
    setVisible (true);
}

SonvelDialogWindow::~SonvelDialogWindow()
{
    // The content and the title bar buttons must let go of the look and feel before it goes.
    clearContentComponent();
    setLookAndFeel (nullptr);
    WindowModality::detach (*this);
}

void SonvelDialogWindow::closeButtonPressed()
{
    exitModalState (0);
}

bool SonvelDialogWindow::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}

bool SonvelDialogWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    return target != nullptr && WindowModality::mayReceiveInput (*target);
}

void SonvelDialogWindow::inputAttemptWhenModal()
{
    WindowModality::raiseDialogOfClickedWindow();
}

void SonvelDialogWindow::visibilityChanged()
{
    // Placed as it appears, so a window the host moved after the dialog was made is still
    // the one it opens over.
    if (isVisible())
        WindowModality::placeInFront (*this);

    refocus.dialogVisibilityChanged();
    juce::DialogWindow::visibilityChanged();
}
