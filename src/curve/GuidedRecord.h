#pragma once

#include "engine/BandLayout.h"

#include <array>
#include <cstdint>

/** What a guided calibration has found and what it has left to do, kept with the curve (and
    with each ear of a per-ear curve) so that a session can be left and resumed: each band's
    blind matches, the bands still to be matched in order, whether it is a Quick or a Precise
    session, and the random key its blind starts are drawn from.

    A band's value is the mean of its matches: with the judgement errors of loudness matches
    close to normal and no outliers once a band has been heard three times, the mean uses every
    match and its spread gives the confidence directly; a median would discard half of three.
    The confidence of a band with two or more matches is the standard error of that mean,
    sd / sqrt(n), in dB, widened for the few matches it comes from (confidence()). A record with no matches and no plan is the empty record, which a
    curve file never mentions. */
struct GuidedRecord
{
    /** Enough for a Precise session's four matches and a few re-matches after verification. */
    static constexpr int kMaxMatches = 8;

    /** Each band once (first pass) and up to four times in all. */
    static constexpr int kMaxPlan = kNumBands * 4;

    enum class Repeats
    {
        quick,
        precise
    };

    Repeats repeats = Repeats::precise;
    uint32_t seed = 0;
    std::array<std::array<float, kMaxMatches>, kNumBands> matches {};
    std::array<int8_t, kNumBands> matchCount {};

    /** The bands still to be matched, next first. */
    std::array<int8_t, kMaxPlan> plan {};
    int planLength = 0;

    /** What each band was matched against in the session: 0 for the reference, or one more
        than the band it was compared with (a chained band). Zero-filled, a record compares
        every band with the reference, as every record before chains did. */
    std::array<int8_t, kNumBands> comparedWith {};

    /** The band `band` was matched against, -1 for the reference. */
    int comparisonOf (int band) const noexcept;

    /** Records what each band is matched against (-1, or out of range, for the reference). */
    void setComparisons (const std::array<int, kNumBands>& comparisons) noexcept;

    /** Any band matched against another band rather than the reference. */
    bool hasChainedBands() const noexcept;

    /** Nothing found and nothing planned. */
    bool isEmpty() const noexcept;

    /** A plan is left: the session was left before its end. */
    bool isUnfinished() const noexcept { return planLength > 0; }

    int getNumMatches (int band) const noexcept;
    bool hasAnyMatch() const noexcept;

    /** Adds a match; beyond kMaxMatches the oldest is dropped. A non-finite value is ignored. */
    void addMatch (int band, float gainDb) noexcept;

    /** The band's value: the mean of its matches (0 with none). */
    float mean (int band) const noexcept;

    /** The sample standard deviation of the band's matches (0 with fewer than two). */
    float spread (int band) const noexcept;

    /** Largest minus smallest match (0 with fewer than two). */
    float range (int band) const noexcept;

    /** The 1-sigma (68 %) interval of the band's mean, in dB, for a band with two or more
        matches: sd / sqrt(n) widened by the Student-t factor for n matches (1.32 for three);
        negative for any other band. A chained band's value is its comparison band's plus what
        its own matches found, so its figure adds the comparison's in quadrature: the error of
        the value it was matched against is in it too, and its own repeats cannot see that. */
    float confidence (int band) const noexcept;

    /** What the band's own repeats show, without its comparison's share. */
    float ownConfidence (int band) const noexcept;

    /** The RMS of the bands' confidences over the bands that have one; negative with none. */
    float overallConfidence() const noexcept;

    int nextBand() const noexcept { return planLength > 0 ? (int) plan[0] : -1; }

    /** Takes the next band off the plan. */
    void popPlan() noexcept;

    /** Appends bands to the plan (as far as it has room). */
    void appendToPlan (const int* bands, int count) noexcept;
};
