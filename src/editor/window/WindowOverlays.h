#pragma once

#include "editor/look/AboutOverlayComponent.h"
#include "editor/look/SplashComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The two covers over the whole window: the start-up splash and the About card. Both are
    children of the window, above everything its layout raises. */
class WindowOverlays
{
public:
    /** `placeCover` gives a cover the window's whole content area (the window may draw its
        content magnified); `onSplashEnd` runs after the splash has gone from `window`. */
    WindowOverlays (juce::Component& window, std::function<void (juce::Component&)> placeCover, std::function<void()> onSplashEnd);

    void showSplash();

    /** The user does not want to wait for the splash: it goes at its next tick. */
    void skipSplash();
    bool isSplashShowing() const noexcept { return splashShowing; }
    SplashComponent* getSplash() const noexcept { return splash.get(); }

    /** The About card, from a click on the title; a second click takes it away. */
    void toggleAbout();

    /** The About card, from the main menu: opened unless it shows already. */
    void showAbout();

    /** Takes the About card away; safe to call from the card's own mouse handler. */
    void closeAbout();
    AboutOverlayComponent* getAboutOverlay() const noexcept { return aboutOverlay.get(); }

    /** Brings both back above whatever the window raised; with `fillWindow`, also sizes them
        to it. */
    void raise (bool fillWindow);

private:
    void splashFinished();

    juce::Component& window;
    std::function<void (juce::Component&)> placeCover;
    std::function<void()> onSplashEnd;

    bool splashShowing = false;
    std::unique_ptr<SplashComponent> splash;
    std::unique_ptr<AboutOverlayComponent> aboutOverlay;

    JUCE_DECLARE_NON_COPYABLE (WindowOverlays)
};
