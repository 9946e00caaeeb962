#include "editor/graph/AppliedResponses.h"

#include "engine/ParameterIds.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include <cmath>

float AppliedResponses::gainRange (float limit) const
{
    // The plot spans the correction limit, and further when the equaliser still applies more
    // than it (a limit lowered before the next commit), so that the line showing what plays
    // is never cut off at the plot's edge.
    float largest = 0.0f;

    for (const auto* response : { &appliedResponse, &appliedLeftResponse, &appliedRightResponse })
    {
        if (response != &appliedResponse && ! showingEarResponses)
            continue;

        for (int point = 0; point < AppliedResponseCurve::kNumPoints; ++point)
            largest = juce::jmax (largest, std::abs (response->responseDbAt (point)));
    }

    if (! std::isfinite (largest) || largest <= limit + 0.05f)
        return limit;

    return juce::jmin (ParameterIds::kBandGainLimitDb, std::ceil (largest));
}

bool AppliedResponses::refresh (ZadaruzorOvovadidedAudioProcessor& processor, bool fineTuneOn)
{
    auto& tree = processor.getValueTreeState();
    BandGains applied {};

    for (int band = 0; band < kNumBands; ++band)
    {
        if (auto* value = tree.getRawParameterValue (ParameterIds::band (band)))
        {
            const float gain = value->load (std::memory_order_relaxed);
            applied[(size_t) band] = std::isfinite (gain) ? juce::jlimit (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, gain) : 0.0f;
        }
    }

    // With the Flat side of the A/B comparison on, the music plays without any correction in
    // the ear (or ears) it acts on: the line shows what is heard, which is flat.
    const auto heardFlat = AppliedResponseCurve::isHeardFlat (fineTuneOn, processor.getControlBlock().bypassCorrections.load (std::memory_order_relaxed));
    const auto ear = processor.getControlBlock().selectedEar.load (std::memory_order_relaxed);
    const auto rate = processor.getPreparedSampleRate();
    bool changed = false;

    // A per-ear curve in the equaliser: each ear's line, from the band values and its offsets.
    const auto perEar = processor.isPerEar();
    changed = perEar != showingEarResponses;
    showingEarResponses = perEar;

    if (perEar)
    {
        for (int channel : { 0, 1 })
        {
            const auto offsets = processor.getEarOffsets (earOfChannel (channel));
            BandGains earValues {};

            for (size_t band = 0; band < earValues.size(); ++band)
                earValues[band] = juce::jlimit (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, applied[band] + offsets[band]);

            if (heardFlat && (ear == Ear::both || ear == earOfChannel (channel)))
                earValues.fill (0.0f);

            changed = (channel == 0 ? appliedLeftResponse : appliedRightResponse).update (earValues, rate) || changed;
        }
    }

    if (heardFlat && (ear == Ear::both || ! perEar))
        applied.fill (0.0f);

    return appliedResponse.update (applied, rate) || changed;
}
