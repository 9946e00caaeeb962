#pragma once

#include "editor/window/AudioOutputCheck.h"
#include "editor/window/SmoothnessNotice.h"
#include "editor/window/WindowNotice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/** The two notices inside the plug-in window; neither takes the mouse, as both may lie over
    the graph.

    The banner across the top of the graph says why nothing can be heard: a muted instance,
    or a Standalone app with no output device. The timed notice over the top of the plot says
    what an edit or a change did: a jagged curve, bands pulled in by a lowered limit, bands
    filled from their neighbours or left out of a guided session, a width change that stopped
    the noise. Each notice shown brings the window's covers (splash, About card) back above it. */
class WindowNotices
{
public:
    /** `graph` is what the timed notice lies over; `isMuted` says whether this instance lost
        the single-instance claim; `raiseCovers` brings the splash and the About card back
        above a notice just shown. `ticksPerSecond` is the rate of the window's timer, which
        counts a notice's time. */
    WindowNotices (const juce::Component& graph, std::function<bool()> isMuted, std::function<void()> raiseCovers, int ticksPerSecond);

    /** Adds both to the window, the banner shown at once for a muted instance. */
    void addTo (juce::Component& window);

    /** The timed notice, `seconds` long, under `title` (the smoothness warning's if empty). */
    void show (const juce::String& text, int seconds, const juce::String& title = {});

    /** After an edit gesture: the smoothness warning, or no notice when there is none. */
    void showAfterEdit (const std::optional<juce::String>& smoothnessWarning);

    /** A lowered correction limit pulled these bands in (band index, value before). */
    void showBandsPulledIn (float limitDb, const std::vector<std::pair<int, float>>& pulledIn);

    void showWidthChanged();
    void showUnmatchableBandsFilled();
    void showBandsLeftOutOfGuidedSession (int bandsLeftOut);

    /** One tick of the window's timer: the timed notice goes when its time is up. */
    void tick() { timed.tick(); }

    /** The muted instance's notice, else the notice of a Standalone app with no output device,
        else none. Asked on every tick, as a muted instance takes over once the playing one has
        gone and the app's device can be opened or closed at any time. Returns whether the
        banner appeared, went or changed, so the window lays itself out again. */
    bool refreshBanner();

    bool isBannerShown() const { return banner.isVisible(); }

    /** The banner's place in the window's layout; the timed notice keeps over the graph. */
    void layOut (juce::Rectangle<int> bannerBounds);

    /** Where the window learns whether what it plays can be heard. */
    void setAudioOutputCheck (AudioOutputCheck check) { outputCheck = check; }

    const WindowNotice& getTimedNotice() const noexcept { return timed; }

    /** Seconds the smoothness warning stays up. */
    static constexpr int smoothnessSeconds = 8;

    /** Seconds the notices of bands pulled in, filled or left out, and of a width change, stay up. */
    static constexpr int changeSeconds = 10;

    /** Shown across the top of the window of an instance that lost the single-instance claim. */
    static constexpr const char* mutedInstanceText = "Another Sonvel instance is active: this one is muted. Close the other one to use this one.";

private:
    const juce::Component& graph;
    std::function<bool()> isMuted;
    std::function<void()> raiseCovers;
    int ticksPerSecond;

    WindowNotice banner;
    AudioOutputCheck outputCheck = AudioOutputCheck::forThisProcess();
    SmoothnessNotice timed;

    JUCE_DECLARE_NON_COPYABLE (WindowNotices)
};
