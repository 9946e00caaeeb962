/*
 * Asks the calibration balance, band by band, which bands can be matched, and gives the other
 * bands gains derived from the matchable ones. A mask indexed by band links the two steps; no
 * state is kept between calls.
 */
#include "curve/MatchableBands.h"

#include <cstddef>

namespace MatchableBands
{
bool isMatchedByEar (const CalibrationBalance& balance, int band, int width, int colour, float masterLevel) noexcept
{
    return balance.isMatchable (band, width, colour, masterLevel);
}

Mask matchedByEar (const CalibrationBalance& balance, int width, int colour, float masterLevel) noexcept
{
    Mask mask {};

    for (int band = 0; band < kNumBands; ++band)
        mask[(std::size_t) band] = isMatchedByEar (balance, band, width, colour, masterLevel);

    return mask;
}

BandGains fillFromNeighbours (const BandGains& gains, const Mask& matchable)
{
    BandGains filled = gains;
    int previous = -1;

    for (int band = 0; band < kNumBands; ++band)
    {
        if (! matchable[(std::size_t) band])
            continue;

        // First matchable band: nothing below it to interpolate from, so the lower bands take its
        // gain flat.
        if (previous < 0)
        {
            for (int b = 0; b < band; ++b)
                filled[(std::size_t) b] = gains[(std::size_t) band];
        }
        else
        {
            for (int b = previous + 1; b < band; ++b)
            {
                // With 2 dB at band 4 and 6 dB at band 8, band 5 gets t = 0.25, so 3 dB.
                const float t = (float) (b - previous) / (float) (band - previous);
                filled[(std::size_t) b] = gains[(std::size_t) previous] + t * (gains[(std::size_t) band] - gains[(std::size_t) previous]);
            }
        }

        previous = band;
    }

    // Bands above the last matchable one hold its gain; with none matchable, `previous` is still
    // -1 and the gains return unchanged.
    if (previous >= 0)
        for (int b = previous + 1; b < kNumBands; ++b)
            filled[(std::size_t) b] = gains[(std::size_t) previous];

    return filled;
}

bool all (const Mask& matchable) noexcept
{
    for (bool m : matchable)
        if (! m)
            return false;

    return true;
}
int count (const Mask& matchable) noexcept
{
    int n = 0;

    for (bool m : matchable)
        n += m ? 1 : 0;

    return n;
}
} // namespace MatchableBands
