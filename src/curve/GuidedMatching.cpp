#include "curve/GuidedMatching.h"

#include <algorithm>
#include <cmath>

namespace GuidedMatching
{
namespace
{
uint64_t mix (uint64_t x)
{
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

/** Which way a band's matches start: half the bands begin above, half below. */
bool firstStartIsAbove (uint32_t seed, int band)
{
    return unitRandom (seed, band, -1) < 0.5;
}
} // namespace

double unitRandom (uint32_t seed, int a, int b)
{
    const auto key = ((uint64_t) seed << 32) ^ ((uint64_t) (uint32_t) a << 16) ^ (uint64_t) (uint32_t) (b + 1000);
    return (double) (mix (key) >> 11) * (1.0 / 9007199254740992.0);
}

BandSet allBands()
{
    BandSet bands;
    bands.fill (true);
    return bands;
}

std::vector<int> firstPassOrder (const BandSet& included)
{
    std::vector<int> order;
    const int middle = kNumBands / 2;

    for (int distance = 0; distance <= kNumBands; ++distance)
    {
        for (const int band : { middle - distance, middle + distance })
        {
            if (band >= 0 && band < kNumBands && included[(size_t) band] && std::find (order.begin(), order.end(), band) == order.end())
                order.push_back (band);
        }
    }

    return order;
}

std::vector<int> shuffledWithoutRepeats (std::vector<int> pool, int notFirst, uint32_t seed)
{
    std::vector<int> result;
    result.reserve (pool.size());
    int last = notFirst;
    int draw = 0;

    while (! pool.empty())
    {
        // A band that fills more than every other place must take the next one, or it would
        // end up beside itself; otherwise any band but the last, at random.
        std::array<int, kNumBands> counts {};

        for (const int band : pool)
            ++counts[(size_t) band];

        const int remaining = (int) pool.size();
        int forced = -1;

        for (int band = 0; band < kNumBands; ++band)
            if (band != last && counts[(size_t) band] * 2 > remaining)
                forced = band;

        std::vector<size_t> candidates;

        for (size_t i = 0; i < pool.size(); ++i)
            if (forced >= 0 ? pool[i] == forced : pool[i] != last)
                candidates.push_back (i);

        // Only the last band is left: nothing can keep it apart from itself.
        if (candidates.empty())
            for (size_t i = 0; i < pool.size(); ++i)
                candidates.push_back (i);

        const auto pick = candidates[(size_t) std::min ((double) candidates.size() - 1.0, std::floor (unitRandom (seed, 7919, draw++) * (double) candidates.size()))];
        last = pool[pick];
        result.push_back (last);
        pool.erase (pool.begin() + (std::ptrdiff_t) pick);
    }

    return result;
}

GuidedRecord startSession (GuidedRecord::Repeats repeats, const BandSet& included, uint32_t seed)
{
    GuidedRecord record;
    record.repeats = repeats;
    record.seed = seed;

    const auto first = firstPassOrder (included);
    record.appendToPlan (first.data(), (int) first.size());

    if (repeats == GuidedRecord::Repeats::precise && ! first.empty())
    {
        std::vector<int> pool;

        for (int pass = 1; pass < kPreciseMatches; ++pass)
            pool.insert (pool.end(), first.begin(), first.end());

        const auto repeatsOrder = shuffledWithoutRepeats (pool, first.back(), seed);
        record.appendToPlan (repeatsOrder.data(), (int) repeatsOrder.size());
    }

    return record;
}

float blindStart (const GuidedRecord& record, int band, float currentValue, float limitDb)
{
    const int n = record.getNumMatches (band);
    const float estimate = n > 0 ? record.mean (band) : (std::isfinite (currentValue) ? currentValue : 0.0f);
    // On the band values' 0.1 dB grid, as every value the user can reach.
    const auto offset = std::round ((float) (kSmallestStartOffsetDb + (kLargestStartOffsetDb - kSmallestStartOffsetDb) * unitRandom (record.seed, band, n)) * 10.0f) / 10.0f;
    const bool above = firstStartIsAbove (record.seed, band) == (n % 2 == 0);
    const float limit = std::max (0.0f, limitDb);

    float start = estimate + (above ? offset : -offset);

    // Near an end of the range the other side still gives a blind start.
    if (std::abs (start) > limit)
        start = estimate + (above ? -offset : offset);

    return std::clamp (start, -limit, limit);
}

void confirmMatch (GuidedRecord& record, float gainDb)
{
    const int band = record.nextBand();

    if (band < 0)
        return;

    record.addMatch (band, gainDb);
    record.popPlan();

    if (record.planLength > 0 || record.repeats != GuidedRecord::Repeats::precise)
        return;

    std::vector<int> again;

    for (int b = 0; b < kNumBands; ++b)
        if (record.getNumMatches (b) == kPreciseMatches && record.range (b) > kFourthMatchRangeDb)
            again.push_back (b);

    const auto order = shuffledWithoutRepeats (again, band, record.seed ^ 0x5bd1e995u);
    record.appendToPlan (order.data(), (int) order.size());
}
} // namespace GuidedMatching
