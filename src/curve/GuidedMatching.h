#pragma once

#include "curve/GuidedRecord.h"

#include <array>
#include <vector>

/** The rules of a guided calibration, as plain functions of its record: in which order the
    bands are matched, where each match starts, and when a band needs another match.

    - The first pass goes outward from the middle band to both ends, so the user starts where
      hearing is most even and the judgement gets practised before the extremes.
    - The repeats are shuffled and never give the same band twice in a row, so a repeat cannot
      be answered from memory of the one just made.
    - Every match starts 3 to 6 dB away from the band's estimate, above and below by turns,
      inside the node range: a listener who stops short of the true match toward where they
      started errs up once and down once, and the mean cancels it.
    - Quick is one pass. Precise is three, and a fourth for a band whose three matches lie more
      than 3 dB apart (twice the loudness difference limen and more: one match was off).

    The random parts come from the record's seed and the band and match numbers alone, so a
    session resumed from a file makes the same choices it would have made without the pause. */
namespace GuidedMatching
{
/** Each band matched three times in a Precise session, once in a Quick one. */
constexpr int kPreciseMatches = 3;

/** A Precise band whose matches spread wider than this is matched a fourth time. */
constexpr float kFourthMatchRangeDb = 3.0f;

constexpr float kSmallestStartOffsetDb = 3.0f;
constexpr float kLargestStartOffsetDb = 6.0f;

using BandSet = std::array<bool, kNumBands>;

BandSet allBands();

/** The included bands from the middle band outward, alternating below and above it. */
std::vector<int> firstPassOrder (const BandSet& included);

/** `pool` in a random order from `seed` with no band twice in a row and not starting with
    `notFirst`, whenever the pool allows it. */
std::vector<int> shuffledWithoutRepeats (std::vector<int> pool, int notFirst, uint32_t seed);

/** A new session's record: no matches, the whole plan. */
GuidedRecord startSession (GuidedRecord::Repeats repeats, const BandSet& included, uint32_t seed);

/** Where the next match of `band` starts: its estimate (the mean of its matches, or
    `currentValue` before the first) moved by 3 to 6 dB, up or down by turns, kept inside
    plus or minus `limitDb`. */
float blindStart (const GuidedRecord& record, int band, float currentValue, float limitDb);

/** The user confirmed `gainDb` for the record's next band: the match is kept, the band leaves
    the plan and, when the plan runs out in a Precise session, the bands whose matches spread
    too wide are planned once more. */
void confirmMatch (GuidedRecord& record, float gainDb);

/** A number in 0..1 drawn from the session's random key and two counters, the same on every machine. */
double unitRandom (uint32_t seed, int a, int b);
} // namespace GuidedMatching
