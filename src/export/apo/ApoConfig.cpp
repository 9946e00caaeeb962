/*
 * Works out the magnitude response in dB that a parsed configuration gives at one frequency. The
 * three-argument responseDb turns the channel into an ear and adds up the filters and point lists
 * whose ears include it. A filter is designed as biquad coefficients and evaluated on the unit
 * circle, while a point list is interpolated. Nothing is kept between calls, so a filter is
 * designed anew for each frequency asked for.
 */
#include "export/apo/ApoConfig.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kPi = 3.14159265358979323846;

/** The deepest response a single filter reports, so a notch centre stays a finite number. */
constexpr double kFloorMagnitude = 1.0e-6;

// Not divided through by a0, so a response must use all six values. The defaults pass a signal
// unchanged, which is what design falls back to.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

/** The cookbook designs (Robert Bristow-Johnson's audio EQ cookbook), Q form. */
Biquad design (const ApoConfig::Filter& filter, double sampleRate) noexcept
{
    using Type = ApoConfig::Filter::Type;

    const double w0 = 2.0 * kPi * filter.frequencyHz / sampleRate;
    const double cosW0 = std::cos (w0);
    // q is a divisor and must be above 0. A frequency between 0 and half the sample rate keeps the
    // sine, and so alpha, above 0.
    const double alpha = std::sin (w0) / (2.0 * filter.q);
    // Divided by 40, not 20, because a peak's gain at its centre is a squared: +6 dB gives a =
    // 1.413, and 1.413 squared is about 2.
    const double a = std::pow (10.0, filter.gainDb / 40.0);
    const double twoSqrtAAlpha = 2.0 * std::sqrt (a) * alpha;

    switch (filter.type)
    {
        case Type::peak:
            return { 1.0 + alpha * a, -2.0 * cosW0, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cosW0, 1.0 - alpha / a };

        case Type::lowShelf:
            return { a * ((a + 1.0) - (a - 1.0) * cosW0 + twoSqrtAAlpha),
                     2.0 * a * ((a - 1.0) - (a + 1.0) * cosW0),
                     a * ((a + 1.0) - (a - 1.0) * cosW0 - twoSqrtAAlpha),
                     (a + 1.0) + (a - 1.0) * cosW0 + twoSqrtAAlpha,
                     -2.0 * ((a - 1.0) + (a + 1.0) * cosW0),
                     (a + 1.0) + (a - 1.0) * cosW0 - twoSqrtAAlpha };

        case Type::highShelf:
            return { a * ((a + 1.0) + (a - 1.0) * cosW0 + twoSqrtAAlpha),
                     -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW0),
                     a * ((a + 1.0) + (a - 1.0) * cosW0 - twoSqrtAAlpha),
                     (a + 1.0) - (a - 1.0) * cosW0 + twoSqrtAAlpha,
                     2.0 * ((a - 1.0) - (a + 1.0) * cosW0),
                     (a + 1.0) - (a - 1.0) * cosW0 - twoSqrtAAlpha };

        case Type::lowPass:
            return { (1.0 - cosW0) / 2.0, 1.0 - cosW0, (1.0 - cosW0) / 2.0, 1.0 + alpha, -2.0 * cosW0, 1.0 - alpha };

        case Type::highPass:
            return { (1.0 + cosW0) / 2.0, -(1.0 + cosW0), (1.0 + cosW0) / 2.0, 1.0 + alpha, -2.0 * cosW0, 1.0 - alpha };

        case Type::notch:
            return { 1.0, -2.0 * cosW0, 1.0, 1.0 + alpha, -2.0 * cosW0, 1.0 - alpha };
    }

    return {};
}

double filterResponseDb (const ApoConfig::Filter& filter, double frequencyHz, double sampleRate) noexcept
{
    const auto d = design (filter, sampleRate);
    const double w = 2.0 * kPi * frequencyHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const auto h = (d.b0 + d.b1 * z1 + d.b2 * z2) / (d.a0 + d.a1 * z1 + d.a2 * z2);
    const double magnitude = std::abs (h);
    // A magnitude that is not finite counts as 1, thus 0 dB, so one such filter cannot spoil the
    // whole sum.
    return 20.0 * std::log10 (std::isfinite (magnitude) ? std::max (magnitude, kFloorMagnitude) : 1.0);
}

double graphicResponseDb (const std::vector<ApoConfig::GraphicPoint>& points, double frequencyHz) noexcept
{
    if (points.empty())
        return 0.0;

    if (frequencyHz <= points.front().frequencyHz)
        return points.front().gainDb;

    if (frequencyHz >= points.back().frequencyHz)
        return points.back().gainDb;

    // The returns above leave only frequencies strictly inside the list, so a point above exists
    // and has one before it. The search relies on the points being sorted.
    const auto above = std::upper_bound (points.begin(), points.end(), frequencyHz, [] (double f, const auto& point) { return f < point.frequencyHz; });
    const auto& high = *above;
    const auto& low = *(above - 1);

    // Points at one frequency (a step) leave no span to interpolate over.
    if (! (high.frequencyHz > low.frequencyHz))
        return high.gainDb;

    // Between 100 Hz at 0 dB and 400 Hz at 6 dB, 200 Hz gives t = log 2 / log 4 = 0.5, so 3 dB.
    const double t = std::log (frequencyHz / low.frequencyHz) / std::log (high.frequencyHz / low.frequencyHz);
    return low.gainDb + t * (high.gainDb - low.gainDb);
}
} // namespace

double ApoConfig::responseDb (double frequencyHz, double sampleRate, int channel) const noexcept
{
    const auto ear = earOfChannel (channel);
    double sum = 0.0;

    for (const auto& filter : filters)
        if ((filter.ears & ear) != 0)
            sum += filterResponseDb (filter, frequencyHz, sampleRate);

    for (const auto& graphicEq : graphicEqs)
        if ((graphicEq.ears & ear) != 0)
            sum += graphicResponseDb (graphicEq.points, frequencyHz);

    return sum;
}

double ApoConfig::responseDb (double frequencyHz, double sampleRate) const noexcept
{
    // Averaged in dB, not in magnitude: 6 dB and 0 dB give 3 dB.
    return 0.5 * (responseDb (frequencyHz, sampleRate, 0) + responseDb (frequencyHz, sampleRate, 1));
}
