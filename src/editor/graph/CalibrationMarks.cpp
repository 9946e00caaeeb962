#include "editor/graph/CalibrationMarks.h"

#include "curve/CalibrationSession.h"
#include "curve/GuidedRecord.h"
#include "curve/MatchableBands.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
#include "engine/NoiseMode.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include <cmath>

namespace
{
constexpr float residualRingDiameter = 16.0f;
}

CalibrationMarks::Balance CalibrationMarks::Balance::of (ZadaruzorOvovadidedAudioProcessor& processor)
{
    const auto* colourValue = processor.getValueTreeState().getRawParameterValue ("noiseColor");
    const auto* masterValue = processor.getValueTreeState().getRawParameterValue ("masterGain");

    return { processor.getCalibrationBalance(),
             bandNoiseWidthIndex (processor.getControlBlock().bandNoiseWidth.load (std::memory_order_relaxed)),
             colourValue != nullptr && colourValue->load() > 0.5f ? 1 : 0,
             masterValue != nullptr ? masterValue->load() : 0.75f };
}

CalibrationMarks::Mask CalibrationMarks::paintBalance (juce::Graphics& g, const Balance& reading, const Nodes& nodes, juce::Rectangle<float> plot, float range)
{
    // Balanced bands: where a band's noise would pass the ceiling before its node reached
    // +12 dB, a short amber tick marks how far the node is heard; a band without room to be
    // matched at this listening level is drawn grey, its value following its neighbours.
    const auto& balance = reading.balance;
    const int noiseWidth = reading.noiseWidth;
    const int noiseColour = reading.noiseColour;
    Mask unmatchable {};

    for (int band = 0; band < kNumBands && balance.balanced; ++band)
    {
        unmatchable[(size_t) band] = ! MatchableBands::isMatchedByEar (balance, band, noiseWidth, noiseColour, reading.master);
        const float ceiling = balance.nodeCeilingDb (band, noiseWidth, noiseColour, reading.master);

        if (! unmatchable[(size_t) band] && ceiling < range)
        {
            const float x = nodes[(size_t) band].x;
            const float y = GraphGeometry::gainToY (ceiling, range, plot);
            g.setColour (Palette::accentAmber.withAlpha (0.7f));
            g.drawLine (x - 6.0f, y, x + 6.0f, y, 1.5f);
        }

        // A chained band (matched against its anchor band, not the reference): a bar through the
        // node as long as the error its two matches carry, so the outer bands show how much
        // less they are to be trusted.
        if (! unmatchable[(size_t) band] && balance.comparisonBand (band, noiseWidth, noiseColour) >= 0)
        {
            const auto centre = nodes[(size_t) band];
            const float half = std::abs (GraphGeometry::gainToY (balance.chainErrorDb (band, noiseWidth, noiseColour), range, plot) - GraphGeometry::gainToY (0.0f, range, plot));
            g.setColour (Palette::accentCyan.withAlpha (0.35f));
            g.drawLine (centre.x, centre.y - half, centre.x, centre.y + half, 1.5f);
            g.drawLine (centre.x - 3.0f, centre.y - half, centre.x + 3.0f, centre.y - half, 1.0f);
            g.drawLine (centre.x - 3.0f, centre.y + half, centre.x + 3.0f, centre.y + half, 1.0f);
        }
    }

    return unmatchable;
}

void CalibrationMarks::paintConfidence (juce::Graphics& g, const GuidedRecord& guided, const BandGains& gains, const Nodes& nodes, juce::Rectangle<float> plot, float range)
{
    // Each band's guided confidence as a bar through its node: the 1-sigma interval of its
    // matches' mean.
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto c = guided.confidence (band);

        if (c < 0.0f)
            continue;

        const auto gain = gains[(size_t) band];
        const auto x = nodes[(size_t) band].x;
        const auto top = GraphGeometry::gainToY (juce::jlimit (-range, range, gain + c), range, plot);
        const auto bottom = GraphGeometry::gainToY (juce::jlimit (-range, range, gain - c), range, plot);
        g.setColour (Palette::accentCyan.withAlpha (0.45f));
        g.fillRect (juce::Rectangle<float> (x - 1.5f, top, 3.0f, std::max (1.0f, bottom - top)));
        g.drawHorizontalLine (juce::roundToInt (top), x - 4.0f, x + 4.0f);
        g.drawHorizontalLine (juce::roundToInt (bottom), x - 4.0f, x + 4.0f);
    }
}

void CalibrationMarks::paintResiduals (juce::Graphics& g, const CalibrationSession& session, const Nodes& nodes)
{
    // Amber where the correction missed by more than the ear can tell, and the residual beside
    // a band that failed.
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto residual = session.getResidual (band);

        if (! std::isfinite (residual))
            continue;

        const bool failed = session.hasFailed (band);
        const auto centre = nodes[(size_t) band];
        g.setColour (failed ? Palette::accentAmber : Palette::accentCyan.withAlpha (0.6f));
        g.drawEllipse (juce::Rectangle<float> (residualRingDiameter, residualRingDiameter).withCentre (centre), 1.2f);

        if (failed)
        {
            g.setFont (makeFont (10.0f, true));
            g.drawText (formatGainText (residual), juce::Rectangle<float> (60.0f, 12.0f).withCentre (centre.translated (0.0f, -residualRingDiameter)), juce::Justification::centred, false);
        }
    }
}

void CalibrationMarks::paintGuidedBand (juce::Graphics& g, const CalibrationSession& session, ZadaruzorOvovadidedAudioProcessor& processor, juce::Rectangle<float> plot)
{
    const auto band = session.isVerifying() ? session.getVerifiedBand() : session.getGuidedBand();
    const auto x = GraphGeometry::frequencyToX (bandCentreFrequency (band), plot);
    const auto playing = processor.getAlternationSound();

    g.setColour (Palette::accentCyan.withAlpha (playing == 2 ? 0.55f : 0.25f));
    g.fillRect (juce::Rectangle<float> (x - 3.0f, plot.getY(), 6.0f, plot.getHeight()));

    g.setColour (Palette::text.withAlpha (0.85f));
    g.setFont (makeFont (13.0f, true));
    // A chained band's first sound is its anchor band, not the reference.
    const auto reading = Balance::of (processor);
    const int comparison = reading.balance.comparisonBand (band, reading.noiseWidth, reading.noiseColour);
    const auto first = comparison >= 0 ? "Band " + juce::String (comparison + 1) + " (comparison)" : juce::String ("Reference");
    const auto text = playing == 1 ? first : (playing == 2 ? "Band " + juce::String (band + 1) : juce::String());
    g.drawText (text, juce::Rectangle<float> (x - 90.0f, plot.getY() + 8.0f, 180.0f, 18.0f), juce::Justification::centred, false);
}
