#include "curve/MatchableBands.h"

#include <cstddef>

namespace MatchableBands
{
BandGains fillFromNeighbours (const BandGains& gains, const Mask& matchable)
{
    BandGains filled = gains;
    int previous = -1;

    for (int band = 0; band < kNumBands; ++band)
    {
        if (! matchable[(std::size_t) band])
            continue;

        if (previous < 0)
        {
            for (int b = 0; b < band; ++b)
                filled[(std::size_t) b] = gains[(std::size_t) band];
        }
        else
        {
            for (int b = previous + 1; b < band; ++b)
            {
                const float t = (float) (b - previous) / (float) (band - previous);
                filled[(std::size_t) b] = gains[(std::size_t) previous] + t * (gains[(std::size_t) band] - gains[(std::size_t) previous]);
            }
        }

        previous = band;
    }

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
} // namespace MatchableBands
