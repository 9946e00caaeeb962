#include "export/ApoCorrectionChain.h"

#include "engine/BandInteractionSolver.h"
#include "engine/FilterDesign.h"
#include "engine/SafeHeadroom.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
/** The Q every band is calibrated and corrected at, before its warping compensation. */
constexpr double kBellQ = 1.2;

double roundTo (double value, int decimals) noexcept
{
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded; // no "-0.00" in the text
}

double peakResponseDb (const ApoCorrectionChain::Filter& filter, double sampleRate, double frequencyHz) noexcept
{
    const auto design = FilterDesign::peakPrecise (sampleRate, filter.frequencyHz, filter.q, filter.gainDb);

    if (design.isIdentity())
        return 0.0;

    const double w = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const auto h = (design.b0 + design.b1 * z1 + design.b2 * z2) / (1.0 + design.a1 * z1 + design.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace

ApoCorrectionChain::ApoCorrectionChain (const BandGains& workingGains, double rate)
    : sampleRate (rate > 0.0 && std::isfinite (rate) ? rate : kDefaultSampleRate)
{
    // Prepared exactly as the correction equaliser prepares itself at this rate, so the filter
    // gains are the ones the plug-in runs there.
    BandInteractionSolver solver;
    solver.prepare (sampleRate, kBellQ, true);

    FilterGains filterGains {};
    solver.solve (workingGains, filterGains);

    for (int band = 0; band < kNumBands; ++band)
    {
        const double centre = exactBandCentreFrequency (band);
        auto& filter = filters[(size_t) band];
        filter.frequencyHz = roundTo (centre, 2);
        filter.gainDb = roundTo (filterGains[(size_t) band], 2);
        filter.q = roundTo (FilterDesign::warpCompensatedQ (sampleRate, centre, kBellQ), 3);
    }

    // The plug-in's own figure for this curve at this rate, so a system equaliser plays the
    // curve at the level the plug-in's "Safe headroom" does.
    preampDb = SafeHeadroom::gainDb (workingGains, sampleRate);
}

double ApoCorrectionChain::responseDb (double frequencyHz) const noexcept
{
    double sum = 0.0;

    for (const auto& filter : filters)
        sum += peakResponseDb (filter, sampleRate, frequencyHz);

    return sum;
}
