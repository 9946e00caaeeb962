/*
 * Keeps one slider per band and passes a change on as its band index through a single callback,
 * which stays silent while stored values are loaded.
 */
#include "editor/window/BandSliders.h"

#include "engine/ParameterIds.h"

#include <cmath>

BandSliders::BandSliders()
{
    for (int band = 0; band < kNumBands; ++band)
    {
        auto& slider = sliders[(size_t) band];
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setRange (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, 0.1);
        // Looked up at call time, so `onBandChange` may be set after construction.
        slider.onValueChange = [this, band] {
            if (onBandChange != nullptr)
                onBandChange (band);
        };
    }
}

void BandSliders::setUp (const BandGains& stored, float limit)
{
    for (int band = 0; band < kNumBands; ++band)
        sliders[(size_t) band].setValue (stored[(size_t) band], juce::dontSendNotification);

    for (auto& slider : sliders)
    {
        const auto value = slider.getValue();
        const auto clamped = juce::jlimit ((double) -limit, (double) limit, value);

        // With a limit of 6, a slider at 9 drops to 6; differences from rounding are left alone.
        if (std::abs (value - clamped) > 1.0e-4)
            slider.setValue (clamped, juce::dontSendNotification);
    }
}
