#pragma once

#include "engine/BandLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

struct CalibrationBalance;
class CalibrationSession;
class ZadaruzorOvovadidedAudioProcessor;
struct GuidedRecord;

/** What the graph marks about the calibration itself, over the curve: where balanced bands
    are heard up to, how far a chained band is to be trusted, each band's guided confidence,
    the last verification's rings and, in a guided match, the one band being matched. */
namespace CalibrationMarks
{
using Nodes = std::array<juce::Point<float>, kNumBands>;
using Mask = std::array<bool, kNumBands>;

/** The balance the band noise plays at and the choices it depends on, as the processor holds
    them now. */
struct Balance
{
    const CalibrationBalance& balance;
    int noiseWidth = 0;
    int noiseColour = 0;
    float master = 0.75f;

    static Balance of (ZadaruzorOvovadidedAudioProcessor& processor);
};

/** Balanced bands: a tick where a band's noise would pass the ceiling before its node reached
    the top, and a bar through a chained band's node as long as its chain's error. Returns the
    bands without room to be matched at this level (none with raw levels), which are drawn
    grey. */
Mask paintBalance (juce::Graphics&, const Balance& balance, const Nodes& nodes, juce::Rectangle<float> plot, float rangeDb);

/** Each band's guided confidence as a bar through its node. */
void paintConfidence (juce::Graphics&, const GuidedRecord& guided, const BandGains& gains, const Nodes& nodes, juce::Rectangle<float> plot, float rangeDb);

/** The last verification: a ring round each band it checked. */
void paintResiduals (juce::Graphics&, const CalibrationSession& session, const Nodes& nodes);

/** A guided match or a verification step, blind: only which band it is and what plays. */
void paintGuidedBand (juce::Graphics&, const CalibrationSession& session, ZadaruzorOvovadidedAudioProcessor& processor, juce::Rectangle<float> plot);
} // namespace CalibrationMarks
