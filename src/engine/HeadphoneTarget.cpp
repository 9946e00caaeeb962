/*
 * Evaluates one of two fixed target curves at a given frequency by joining tabled points with
 * straight lines over log frequency. Both entry points clamp the target index first, so an index
 * of 5 gives the Harman curve and the Harman name alike. The Harman table goes through the
 * interpolation whole, while the diffuse field's stretch from 16 to 20 kHz is worked out
 * separately from one extra point. Nothing is stored between calls.
 */
#include "engine/HeadphoneTarget.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
struct Point
{
    double frequency;
    double db;
};

// Rows must stay in rising frequency, here and in the Harman table, because the lookup is a binary
// search.
constexpr std::array<Point, 24> kDiffuseFieldPoints { {
    { 20, -4.1 },
    { 100, -4.1 },
    { 125, -3.9 },
    { 160, -3.7 },
    { 200, -3.5 },
    { 250, -3.3 },
    { 315, -3.0 },
    { 400, -2.6 },
    { 500, -2.0 },
    { 630, -1.3 },
    { 800, -0.8 },
    { 1000, 0.0 },
    { 1250, 1.4 },
    { 1600, 3.6 },
    { 2000, 6.9 },
    { 2500, 11.2 },
    { 3150, 11.6 },
    { 4000, 8.8 },
    { 5000, 6.5 },
    { 6300, 5.3 },
    { 8000, 5.4 },
    { 10000, 2.7 },
    { 12500, -0.3 },
    { 16000, -3.4 },
} };

// The diffuse field's last point (20 kHz) is added below so the table stays a round size.
constexpr Point kDiffuseFieldTop { 20000, -6.95 };

constexpr std::array<Point, 61> kHarmanPoints { {
    { 20, 3.86 },
    { 22.4, 4.04 },
    { 25, 4.02 },
    { 28, 3.99 },
    { 31.5, 3.93 },
    { 35.5, 3.83 },
    { 40, 3.70 },
    { 45, 3.53 },
    { 50, 3.32 },
    { 56, 3.04 },
    { 63, 2.72 },
    { 71, 2.40 },
    { 80, 1.96 },
    { 90, 1.55 },
    { 100, 1.04 },
    { 112, 0.50 },
    { 125, -0.08 },
    { 140, -0.66 },
    { 160, -1.16 },
    { 180, -1.62 },
    { 200, -1.94 },
    { 224, -2.09 },
    { 250, -2.02 },
    { 280, -1.81 },
    { 315, -1.54 },
    { 355, -1.30 },
    { 400, -1.13 },
    { 450, -1.00 },
    { 500, -0.83 },
    { 560, -0.64 },
    { 630, -0.45 },
    { 710, -0.29 },
    { 800, -0.18 },
    { 900, -0.11 },
    { 1000, 0.0 },
    { 1120, 0.31 },
    { 1250, 0.85 },
    { 1400, 1.60 },
    { 1600, 2.73 },
    { 1800, 3.92 },
    { 2000, 5.29 },
    { 2240, 6.44 },
    { 2500, 7.39 },
    { 2800, 8.09 },
    { 3150, 8.50 },
    { 3550, 8.56 },
    { 4000, 8.21 },
    { 4500, 7.42 },
    { 5000, 6.44 },
    { 5600, 5.58 },
    { 6300, 4.70 },
    { 7100, 3.69 },
    { 8000, 2.44 },
    { 9000, 1.00 },
    { 10000, -0.77 },
    { 11200, -2.78 },
    { 12500, -5.02 },
    { 14000, -7.09 },
    { 16000, -9.20 },
    { 18000, -13.91 },
    { 20000, -22.92 },
} };

template <size_t N>
double interpolate (const std::array<Point, N>& points, double frequency) noexcept
{
    // Negated so that NaN also ends here with the first value; zero and negative frequencies never
    // reach the logarithm.
    if (! (frequency > points.front().frequency))
        return points.front().db;

    if (frequency >= points.back().frequency)
        return points.back().db;

    // The two early returns guarantee a point on either side. At 1118 Hz on the diffuse field the
    // neighbours are 1000 and 1250 Hz, t is about 0.5 and the result about 0.7 dB.
    const auto upper = std::upper_bound (points.begin(), points.end(), frequency, [] (double f, const Point& p) { return f < p.frequency; });
    const auto lower = upper - 1;
    const double t = std::log (frequency / lower->frequency) / std::log (upper->frequency / lower->frequency);
    return lower->db + t * (upper->db - lower->db);
}
} // namespace

namespace HeadphoneTarget
{
double responseDb (int target, double frequency) noexcept
{
    if (clampTarget (target) == kHarmanOverEar2018)
        return interpolate (kHarmanPoints, frequency);

    // At exactly 16 kHz t is 0 and gives the table's own -3.4 dB, so the curve has no step where
    // the branches meet. NaN fails this test and gets -4.1 dB from the interpolation.
    if (frequency >= kDiffuseFieldPoints.back().frequency)
    {
        const auto& last = kDiffuseFieldPoints.back();

        if (frequency >= kDiffuseFieldTop.frequency)
            return kDiffuseFieldTop.db;

        const double t = std::log (frequency / last.frequency) / std::log (kDiffuseFieldTop.frequency / last.frequency);
        return last.db + t * (kDiffuseFieldTop.db - last.db);
    }

    return interpolate (kDiffuseFieldPoints, frequency);
}

const char* displayName (int target) noexcept
{
    return clampTarget (target) == kHarmanOverEar2018 ? "Harman over-ear 2018" : "Diffuse field (ISO 11904-2)";
}
} // namespace HeadphoneTarget
