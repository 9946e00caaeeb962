#include "engine/BandLayout.h"

#include <cmath>

double bandCentreFrequency (int band)
{
    static const double ratio = std::pow (1000.0, 1.0 / 23.0);
    return 20.0 * std::pow (ratio, (double) clampBand (band));
}

int roundedBandFrequency (int band)
{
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
