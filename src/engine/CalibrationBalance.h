#pragma once

#include "engine/BandLayout.h"

#include <array>

/** The listening-level choices: the sound pressure level the reference is assumed to play at
    (the user sets the volume so that it does) and how far below today's reference its digital
    level sits, so that the bands the ear needs louder fit under the ceiling.

    Chosen from the figures of the loudness model (see the user's guide): a band is matchable
    when, balanced at 0 dB, its node still has 6 dB of travel upward with noise peaks (allowed
    six times the RMS) inside -1 dBFS. Each 5 dB lower reference brings one or two more bass
    bands in; it also makes music played afterwards at the same volume louder by as much, so
    the reference is lowered less at the louder listening levels. */
namespace ListeningLevel
{
constexpr int kQuiet = 0;
constexpr int kModerate = 1;
constexpr int kLoud = 2;
constexpr int kNumLevels = 3;

constexpr int clampLevel (int level) noexcept
{
    return level < 0 ? 0 : (level >= kNumLevels ? kNumLevels - 1 : level);
}

/** dB SPL of the reference at the eardrum: 65, 75, 85. */
double referenceSpl (int level) noexcept;

/** dB the reference (and every band with it) plays below the raw levels: -22, -18, -14. */
float referenceScaleDb (int level) noexcept;

const char* displayName (int level) noexcept;
} // namespace ListeningLevel

/** The balanced band levels for one choice of target and listening level at one sample rate,
    for every width and colour: what the generator adds to each band's node value, the reference
    scale, and from them how far each node may travel before a noise peak would pass the
    ceiling. With `balanced` off, the raw levels of the generator as it always was: no offsets,
    no scale, full travel.

    compute() runs the loudness model (tens of milliseconds per width and colour) and so belongs
    on the message thread; the processor copies the numbers into atomics for the audio thread. */
struct CalibrationBalance
{
    bool balanced = false;
    int target = 0;
    int level = ListeningLevel::kModerate;
    double sampleRate = 44100.0;
    float referenceScaleDb = 0.0f;

    static constexpr int kNumConfigurations = 6;

    /** Index of a width (0..2) and colour (0 pink, 1 white) into `offsets`. */
    static constexpr int configuration (int width, int colour) noexcept
    {
        return (width < 0 ? 0 : (width > 2 ? 2 : width)) * 2 + (colour == 0 ? 0 : 1);
    }

    /** What each band plays over its node value: balanced against the reference, or for a
        chained band against its comparison at the chain's lower loudness. */
    std::array<BandGains, kNumConfigurations> offsets {};

    /** Chained matching. A band too far out to be balanced against the reference inside the
        ceiling is matched against its anchor: the outermost band on its side that is balanced
        against the reference, so one match lies between any band and the reference. Both play
        below the reference's loudness, at the loudest level where both still have
        kMinimumTravelDb of travel (at kDesignMasterLevel), and the loudness model balances
        them there. `comparisons` holds the band each band is compared with (-1 the reference)
        and `comparisonOffsets` what that anchor then plays over its own node value. */
    std::array<std::array<int, kNumBands>, kNumConfigurations> comparisons = noComparisons();
    std::array<BandGains, kNumConfigurations> comparisonOffsets {};

    /** The loudness, in sone, of each chained band's match (the reference's for the others). */
    std::array<BandGains, kNumConfigurations> matchLoudness {};

    /** The master level the chains are laid out for: the default. Above it the travel of the
        outer bands shrinks (the window shows it), below it they keep their chain. */
    static constexpr float kDesignMasterLevel = 0.75f;

    /** Below this loudness (sone; 1 sone is a 1 kHz tone at 40 dB SPL) a chained match is not
        offered: near the threshold of hearing loudness changes steeply with level and a match
        says little. */
    static constexpr double kMinimumChainLoudness = 1.0;

    /** Judgement error of one match by ear, dB (sd), for the error shown along a chain. */
    static constexpr float kMatchErrorDb = 2.0f;

    static CalibrationBalance compute (double sampleRate, bool balanced, int target, int level);

    /** The peak a balanced sound is allowed, as a multiple of its RMS (15.6 dB). Noise peaks
        pass four times the RMS about once in 16000 samples (often each second), six times
        once in about 5e8 (a few hours at 44.1 kHz), so a band whose RMS stays at or below
        `ceilingRms()` does not reach the safety limiter in a session. */
    static constexpr float kPeakToRms = 6.0f;

    /** 0.98 x the -1 dBFS ceiling / kPeakToRms: a margin for float rounding. */
    static float ceilingRms() noexcept;

    /** The highest node value (dB) at which `band` stays inside the ceiling at this master
        level (0..1); +12 or more means the full travel. Raw levels: always the full travel. */
    float nodeCeilingDb (int band, int width, int colour, float masterLevel) const noexcept;

    /** Balanced at 0 dB with at least 6 dB of node travel up (and the full travel down), against
        the reference or, chained, against a matchable anchor that keeps the same travel. */
    bool isMatchable (int band, int width, int colour, float masterLevel) const noexcept;

    /** The band `band` is compared with: -1 for the reference, else its anchor. */
    int comparisonBand (int band, int width, int colour) const noexcept;

    /** How many matches lie between the band and the reference: 0 for a band matched against
        the reference, 1 for a band compared with its anchor (the comparisons allow longer
        chains; the layout lays out none). */
    int chainLength (int band, int width, int colour) const noexcept;

    /** The error a band's value carries from the matches along its chain, dB (sd): each match
        adds its own judgement error, so it grows with the square root of the matches. */
    float chainErrorDb (int band, int width, int colour) const noexcept;

    static constexpr float kMinimumTravelDb = 6.0f;

    /** The reference noise's RMS in dBFS at this master level (0..1), as the generator plays
        it: the levelled 0.1 RMS, the master level and, balanced, the reference scale.
        -infinity at a master of 0. */
    float referenceRmsDbfs (float masterLevel) const noexcept;

    bool operator== (const CalibrationBalance& other) const noexcept;

private:
    static std::array<std::array<int, kNumBands>, kNumConfigurations> noComparisons() noexcept
    {
        std::array<std::array<int, kNumBands>, kNumConfigurations> none {};

        for (auto& c : none)
            c.fill (-1);

        return none;
    }
};

namespace CalibrationBalanceMath
{
/** The highest band gain (node + offset, dB over the levelled 0.1 RMS) inside the ceiling when
    everything is scaled by `masterLevel` and the reference scale; +inf at a master of 0. */
float bandHeadroomDb (float masterLevel, float referenceScaleDb) noexcept;
} // namespace CalibrationBalanceMath
