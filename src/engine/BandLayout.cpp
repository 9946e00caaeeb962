/*
 * Band frequencies come from two sources: a formula that clamps out-of-range bands to the nearest
 * end, and a constant table that answers 0 for them. The region list repeats its limits both in Hz
 * and as band numbers, so a change to the spacing has to be carried into both.
 */
#include "engine/BandLayout.h"

#include <cmath>

double bandCentreFrequency (int band)
{
    static const double ratio = std::pow (1000.0, 1.0 / 23.0);
    return 20.0 * std::pow (ratio, (double) clampBand (band));
}

namespace
{
constexpr std::array<double, kNumBands> kCentreFrequencies {
    20.0,
    27.0062807573975,
    36.4669600173688,
    49.2418480298925,
    66.4919586454188,
    89.7850251643721,
    121.237979869951,
    163.70934614138,
    221.059028225204,
    298.499109010366,
    403.067537188346,
    544.267753675061,
    734.932388147337,
    992.38952060058,
    1340.03750070192,
    1809.47144846986,
    2443.35469799358,
    3299.29614819604,
    4455.08590399911,
    6015.76503608619,
    8123.17197675395,
    10968.833152242,
    14811.3693845248,
    20000.0,
};
} // namespace

double exactBandCentreFrequency (int band) noexcept
{
    return band >= 0 && band < kNumBands ? kCentreFrequencies[(size_t) band] : 0.0;
}

int roundedBandFrequency (int band)
{
    // Rounding matters at the top: band 23 computes slightly below 20000, so a plain cast would
    // show 19999.
    return (int) std::lround (bandCentreFrequency (band));
}

const std::array<BandRegion, kNumBandRegions>& bandRegions()
{
    static const std::array<BandRegion, kNumBandRegions> regions { {
        { "SUB BASS", 20.0, 60.0, 0, 3 },
        { "BASS", 60.0, 250.0, 4, 8 },
        { "LOW MID", 250.0, 500.0, 9, 10 },
        { "MIDRANGE", 500.0, 2000.0, 11, 15 },
        { "PRESENCE", 2000.0, 5000.0, 16, 18 },
        { "TREBLE", 5000.0, 10000.0, 19, 20 },
        { "AIR", 10000.0, 20000.0, 21, 23 },
    } };
    return regions;
}
