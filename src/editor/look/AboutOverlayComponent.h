#pragma once

#include "editor/look/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The About card over the dimmed window: the product name, subtitle, version and maker,
    and the bar logo playing its short animation. A press anywhere on it, the card
    included, closes it, so it never needs a button of its own. */
class AboutOverlayComponent : public juce::Component
{
public:
    /** The logo on the card; it plays once and then holds its last frame. */
    class AboutLogoAnimationComponent : public juce::Component,
                                        private juce::Timer
    {
    public:
        AboutLogoAnimationComponent();

        /** Reads time from `clock` from now on and starts the animation again. */
        void setClock (AnimationClock clock);

        double getElapsedSeconds() const;
        bool isAnimating() const { return isTimerRunning(); }

        void paint (juce::Graphics&) override;

    private:
        void timerCallback() override;

        AnimationClock clock = systemAnimationClock();
        double startTimeMs = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutLogoAnimationComponent)
    };

    /** `versionText` as the card shows it ("1.0"); `onClose` runs on a press anywhere. */
    AboutOverlayComponent (const juce::String& versionText, std::function<void()> onClose);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The card's version line, "Version: 1.0.0". */
    juce::String getVersionLine() const { return "Version: " + versionText; }

    AboutLogoAnimationComponent& getLogo() noexcept { return logo; }

private:
    juce::String versionText;
    std::function<void()> closeCallback;
    AboutLogoAnimationComponent logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlayComponent)
};
