#include "editor/look/SplashComponent.h"

#include "editor/look/EditorFonts.h"
#include "editor/look/LogoAnimation.h"
#include "editor/look/OverlayGeometry.h"
#include "editor/look/Palette.h"

namespace
{
constexpr int animationHz = 60;

// Below this the title would not show anyway; skipping it saves the text layout per frame.
constexpr float invisibleOpacity = 0.001f;
} // namespace

SplashComponent::SplashComponent (std::function<void()> finished)
    : onFinished (std::move (finished))
{
    setInterceptsMouseClicks (true, true);
    setOpaque (true);
    startTimeMs = clock();
    startTimerHz (animationHz);
}

void SplashComponent::setClock (AnimationClock newClock)
{
    clock = std::move (newClock);
    startTimeMs = clock();
    repaint();
}

double SplashComponent::getElapsedSeconds() const
{
    return (clock() - startTimeMs) / 1000.0;
}

void SplashComponent::timerCallback()
{
    // Whatever the window brought to the front meanwhile (its layout raises the title
    // hotspot and the band panel), the cover stays on top.
    toFront (false);
    repaint();

    if (! skipped && getElapsedSeconds() < kSplashSeconds)
        return;

    stopTimer();

    // The window destroys this component here, the stored callback with it; a copy runs, and
    // nothing of this component may be touched afterwards.
    if (const auto finished = onFinished)
        finished();
}

void SplashComponent::mouseDown (const juce::MouseEvent&)
{
    // The window destroys the splash when it ends; doing that from the timer rather than here
    // keeps the component alive for the rest of this mouse event.
    skip();
}

void SplashComponent::paint (juce::Graphics& g)
{
    // The cover itself never fades, only the picture on it: the window appears all at once
    // when the splash goes.
    g.fillAll (Palette::background);

    const auto seconds = getElapsedSeconds();
    const auto layout = splashLayout (getLocalBounds());
    const auto opacity = splashLogoOpacity (seconds);

    drawSplashLogo (g, layout.logoArea, splashPhase (seconds), (float) seconds, opacity);

    const auto titleOpacity = splashTitleOpacity (seconds);

    if (titleOpacity <= invisibleOpacity)
        return;

    auto titleArea = layout.titleArea;
    g.setColour (Palette::text.withMultipliedAlpha (titleOpacity));
    g.setFont (makeFont (22.0f, true));
    g.drawFittedText ("SONVEL", titleArea.removeFromTop (28.0f).toNearestInt(), juce::Justification::centred, 1);

    titleArea.removeFromTop (4.0f);
    g.setColour (Palette::textDim.withMultipliedAlpha (titleOpacity));
    g.setFont (makeFont (12.5f));
    g.drawFittedText ("Personal Headphone Calibration", titleArea.removeFromTop (18.0f).toNearestInt(), juce::Justification::centred, 1);
}
