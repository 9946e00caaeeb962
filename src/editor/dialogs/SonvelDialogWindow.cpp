#include "editor/dialogs/SonvelDialogWindow.h"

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
    centreAroundComponent (centreAround, width, height);
    setVisible (true);
}

SonvelDialogWindow::~SonvelDialogWindow()
{
    // The content and the title bar buttons must let go of the look and feel before it goes.
    clearContentComponent();
    setLookAndFeel (nullptr);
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
