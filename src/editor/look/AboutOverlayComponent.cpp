/*
 * Draws a dimmed backdrop and a text card, while a child component plays a timed logo animation
 * over them. The animation takes its progress from elapsed clock time, not from counted timer
 * ticks, so late ticks skip frames without slowing it. The card and logo positions are both
 * computed from the overlay's local bounds, and a press runs the close callback.
 */
#include "editor/look/AboutOverlayComponent.h"

#include "editor/look/EditorFonts.h"
#include "editor/look/LogoAnimation.h"
#include "editor/look/OverlayGeometry.h"
#include "editor/look/Palette.h"

namespace
{
constexpr int animationHz = 60;

// One line of card text. `top` is measured from the card's origin, and the field order matters
// because `paint` fills rows by position.
struct CardTextRow
{
    int top;
    int height;
    float fontHeight;
    bool bold;
    bool dim;
};

constexpr int textInset = 16;
constexpr int textColumnWidth = 222;
} // namespace

//==============================================================================
AboutOverlayComponent::AboutLogoAnimationComponent::AboutLogoAnimationComponent()
{
    setOpaque (false);

    // The card closes on a press anywhere, the logo included; the logo only draws.
    setInterceptsMouseClicks (false, false);

    startTimeMs = clock();
    startTimerHz (animationHz);
}

void AboutOverlayComponent::AboutLogoAnimationComponent::setClock (AnimationClock newClock)
{
    clock = std::move (newClock);
    // The start must be read from the new clock, since two clocks need not share a zero point. The
    // timer is started again because it may have stopped after a finished run.
    startTimeMs = clock();
    startTimerHz (animationHz);
    repaint();
}

double AboutOverlayComponent::AboutLogoAnimationComponent::getElapsedSeconds() const
{
    // The clock counts milliseconds: a start of 5000 and a reading of 6500 give 1.5 seconds.
    return (clock() - startTimeMs) / 1000.0;
}

void AboutOverlayComponent::AboutLogoAnimationComponent::paint (juce::Graphics& g)
{
    if (getLocalBounds().isEmpty())
        return;

    const auto seconds = getElapsedSeconds();
    drawAboutLogo (g, getLocalBounds().toFloat(), aboutLogoProgress (seconds), aboutLogoOpacity (seconds));
}

void AboutOverlayComponent::AboutLogoAnimationComponent::timerCallback()
{
    // The repaint below still follows the stop, so the last tick draws a frame at or past the end
    // of the animation instead of leaving an earlier one on screen.
    if (getElapsedSeconds() >= kAboutLogoSeconds)
        stopTimer();

    repaint();
}

//==============================================================================
AboutOverlayComponent::AboutOverlayComponent (const juce::String& version, std::function<void()> onClose)
    : versionText (version)
    , closeCallback (std::move (onClose))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    addAndMakeVisible (logo);
}

void AboutOverlayComponent::mouseDown (const juce::MouseEvent&)
{
    // Closing destroys this component, and the callback with it: run a copy, and touch
    // nothing of this object afterwards.
    if (auto callback = closeCallback)
        callback();
}

void AboutOverlayComponent::resized()
{
    logo.setBounds (aboutLogoBounds (getLocalBounds()));
}

void AboutOverlayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.35f));

    const auto card = aboutCardBounds (getLocalBounds());
    g.setColour (Palette::panel.withAlpha (0.98f));
    g.fillRoundedRectangle (card, 12.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (card, 12.0f, 1.0f);

    const auto origin = aboutCardOrigin (getLocalBounds());

    // Places a row relative to the card: with an origin of (100, 50), the version row, whose `top`
    // is 112, starts at (116, 162). Text too wide for the column is squeezed or shortened to stay
    // on one line.
    const auto drawRow = [&g, origin] (const CardTextRow& row, const juce::String& text) {
        g.setColour (row.dim ? Palette::textDim : Palette::text);
        g.setFont (makeFont (row.fontHeight, row.bold));
        g.drawFittedText (text,
                          { origin.x + textInset, origin.y + row.top, textColumnWidth, row.height },
                          juce::Justification::centredLeft,
                          1);
    };

    drawRow ({ 16, 28, 18.0f, true, false }, "SONVEL");
    drawRow ({ 48, 18, 12.5f, false, true }, "Personal Headphone Calibration");
    drawRow ({ 112, 18, 12.5f, false, false }, getVersionLine());
    drawRow ({ 130, 18, 12.5f, false, false }, "Developer: Nimbrel");
    drawRow ({ 154, 16, 11.0f, false, true }, "Click anywhere to close");
}
