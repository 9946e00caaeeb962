/*
 * Creates the splash and the About card when asked for, owns them and adds them to the window as
 * children. The placeCover callback sizes each one, and the splash is kept in front of the card.
 * The splash leaves through its own end callback, which leads to onSplashEnd.
 */
#include "editor/window/WindowOverlays.h"

#include "editor/look/DisplayTexts.h"

WindowOverlays::WindowOverlays (juce::Component& parent, std::function<void (juce::Component&)> place, std::function<void()> splashEnd)
    : window (parent)
    , placeCover (std::move (place))
    , onSplashEnd (std::move (splashEnd))
{
}

void WindowOverlays::showSplash()
{
    splashShowing = true;
    // The flag makes a repeated end report do nothing, so onSplashEnd runs once for each splash
    // shown.
    splash = std::make_unique<SplashComponent> ([this] {
        if (splashShowing)
            splashFinished();
    });
    splash->setComponentID ("splash");
    window.addAndMakeVisible (*splash);
    placeCover (*splash);
    splash->toFront (false);
}

void WindowOverlays::skipSplash()
{
    if (splash != nullptr)
        splash->skip();
}

void WindowOverlays::splashFinished()
{
    // Cleared before onSplashEnd runs, so a handler that asks isSplashShowing gets false and does
    // not put its work off again.
    splashShowing = false;

    if (splash != nullptr)
    {
        window.removeChildComponent (splash.get());
        splash.reset();
    }

    window.repaint();

    if (onSplashEnd != nullptr)
        onSplashEnd();
}

void WindowOverlays::toggleAbout()
{
    if (aboutOverlay != nullptr && aboutOverlay->isVisible())
    {
        closeAbout();
        return;
    }

    // The card lives no longer than the window, and this object lives exactly as long.
    const auto close = [this, safeWindow = juce::Component::SafePointer<juce::Component> (&window)] {
        if (safeWindow != nullptr)
            closeAbout();
    };

    // Reached with a card only when it exists but is hidden; it leaves the window before its
    // replacement is made.
    if (aboutOverlay != nullptr)
        window.removeChildComponent (aboutOverlay.get());

    aboutOverlay = std::make_unique<AboutOverlayComponent> (displayVersion (JucePlugin_VersionString), close);
    aboutOverlay->setComponentID ("aboutOverlay");
    window.addAndMakeVisible (*aboutOverlay);
    placeCover (*aboutOverlay);
    aboutOverlay->toFront (true);

    // The start-up cover, while it shows, stays above everything.
    if (splash != nullptr)
        splash->toFront (false);
}

void WindowOverlays::showAbout()
{
    if (aboutOverlay == nullptr || ! aboutOverlay->isVisible())
        toggleAbout();
}

void WindowOverlays::closeAbout()
{
    if (aboutOverlay == nullptr)
        return;

    window.removeChildComponent (aboutOverlay.get());
    aboutOverlay.reset();
    window.repaint();
}

void WindowOverlays::raise (bool fillWindow)
{
    // The order matters: the splash is raised last and so ends up above the card.
    for (auto* overlay : std::initializer_list<juce::Component*> { aboutOverlay.get(), splash.get() })
    {
        if (overlay != nullptr)
        {
            if (fillWindow)
                placeCover (*overlay);

            overlay->toFront (false);
        }
    }
}
