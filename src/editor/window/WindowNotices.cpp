/*
 * Drives the banner and the timed notice of the plug-in window. Timed texts go through show, which
 * turns seconds into timer ticks, places the notice by the graph's bounds and then raises the
 * covers. The banner is polled instead: refreshBanner works out the text wanted now, applies it if
 * it differs and tells the caller to lay out again.
 */
#include "editor/window/WindowNotices.h"

#include "editor/look/DisplayTexts.h"

namespace
{
constexpr const char* kNotMatchableTitle = "Not Matchable By Ear";
} // namespace

WindowNotices::WindowNotices (const juce::Component& graphToCover, std::function<bool()> instanceIsMuted, std::function<void()> raiseTheCovers, int timerTicksPerSecond)
    : graph (graphToCover)
    , isMuted (std::move (instanceIsMuted))
    , raiseCovers (std::move (raiseTheCovers))
    , ticksPerSecond (timerTicksPerSecond)
{
}

void WindowNotices::addTo (juce::Component& window)
{
    // The processor decided at its construction; a muted instance stays muted until the
    // playing one goes.
    banner.setComponentID ("mutedBanner");
    banner.setNotice ({}, mutedInstanceText);
    window.addChildComponent (banner);
    banner.setVisible (isMuted());

    timed.setComponentID ("smoothnessNotice");
    window.addChildComponent (timed);
}

void WindowNotices::show (const juce::String& text, int seconds, const juce::String& title)
{
    // The notice counts timer ticks: with 10 ticks per second, the 8 seconds of a smoothness
    // warning become 80.
    timed.show (text, seconds * ticksPerSecond, graph.getBounds(), title);
    raiseCovers();
}

void WindowNotices::showAfterEdit (const std::optional<juce::String>& smoothnessWarning)
{
    // All timed texts share one component, so an edit without a warning also takes down any other
    // notice still showing.
    if (smoothnessWarning)
        show (*smoothnessWarning, smoothnessSeconds);
    else
        timed.hide();
}

void WindowNotices::showBandsPulledIn (float limitDb, const std::vector<std::pair<int, float>>& pulledIn)
{
    show (correctionLimitNotice (limitDb, pulledIn), changeSeconds, kCorrectionLimitNoticeTitle);
}

void WindowNotices::showWidthChanged()
{
    show (kWidthChangeNoticeText, changeSeconds, kWidthChangeNoticeTitle);
}

void WindowNotices::showUnmatchableBandsFilled()
{
    show ("The grey bands cannot be matched by ear at this listening level: their noise would pass the safety ceiling. Their correction now follows the bands beside them.",
          changeSeconds,
          kNotMatchableTitle);
}

void WindowNotices::showBandsLeftOutOfGuidedSession (int bandsLeftOut)
{
    show (juce::String (bandsLeftOut) + (bandsLeftOut == 1 ? " band is" : " bands are")
              + " not guided: the grey bands cannot be matched by ear at this listening level. When the session ends, their correction follows the bands beside them.",
          changeSeconds,
          kNotMatchableTitle);
}

bool WindowNotices::refreshBanner()
{
    // The muted notice comes first, as nothing would play even with a device.
    const juce::String text = isMuted() ? juce::String (mutedInstanceText)
                                        : (outputCheck.canBeHeard() ? juce::String() : juce::String (AudioOutputCheck::noticeText));

    // Visibility is compared too: addTo leaves the muted text in a hidden banner when the instance
    // is not muted, so the text alone would match if it became muted later.
    if (text == banner.getMessage() && banner.isVisible() == text.isNotEmpty())
        return false;

    banner.setNotice ({}, text);
    banner.setVisible (text.isNotEmpty());
    return true;
}

void WindowNotices::layOut (juce::Rectangle<int> bannerBounds)
{
    banner.setBounds (bannerBounds);
    // Reads the graph's current bounds, so the graph must be placed before this call.
    timed.placeOver (graph.getBounds());
    raiseCovers();
}
