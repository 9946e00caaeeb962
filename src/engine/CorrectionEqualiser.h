#pragma once

#include "engine/BandInteractionSolver.h"
#include "engine/BandLayout.h"
#include "engine/BiquadCascade.h"
#include "engine/FilterDesign.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The correction curve as a serial chain of 24 peaking filters (Q 1.2, one per band, lowest
    first), run on every channel independently.

    The band values are the correction wanted at each band's centre. Because neighbouring bells
    overlap, each filter's own gain is solved for (BandInteractionSolver) so that the chain's
    response at every centre equals its band value. Coefficients are designed and the
    recursion runs in double precision (BiquadCascade), which keeps the lowest bells exact at
    high rates.

    A change of the curve never switches the filters at once (which leaves a discontinuity in
    the recursion, heard as a click): the chain glides to the new filters over kGlideSeconds
    (BiquadCascade::glideThrough), through bells designed at evenly spaced filter gains, so
    that on the way every band is a real bell between its old and new gain and the chain is
    never louder than both ends; and a band that turns flat keeps running as a unity-gain bell
    until what it holds has rung out. Only a curve that arrives before the first block after
    prepare() applies at once, since there is nothing yet to glide from; once audio has passed
    through (flat or not), the first curve glides like any other.

    Audio thread only, allocation-free after prepare(): a band change marks the curve, and the
    next process() (or updateFilters()) re-solves and redesigns all 24 filters in place. State
    for up to the prepared channel capacity is built in prepare(); only a buffer wider than
    anything prepared allocates. */
class CorrectionEqualiser
{
public:
    static constexpr double kQ = 1.2;
    static constexpr float kRebuildThresholdDb = 0.01f;
    static constexpr double kGlideSeconds = 0.02;
    static constexpr int kGlideWaypoints = BiquadCascade::kMaxWaypoints;

    /** A curve that has not moved for this long has stopped: the pending solve runs at once.
        So the solve after the last move comes at most this long after it, and the glide then
        carries the curve there: it has settled within 40 ms of its last change. */
    static constexpr double kMinSolveIntervalSeconds = kGlideSeconds;

    /** While the host keeps moving bands, solves come this far apart: the glide carries the
        curve between them and the moves gathered meanwhile go into the next one. A solve and
        its glide's layout cost several blocks of filtering at small block sizes, so automation
        then costs about what a steady curve does; the curve follows in glided steps of 60 ms.
        The first move after a still curve solves at once. */
    static constexpr double kMovingSolveIntervalSeconds = 3.0 * kGlideSeconds;

    /** A filter whose gain moves less than this in a glide goes straight to its new design: a
        step this small is no larger than one of the glide's own steps, and designing the
        waypoints for all 24 bands costs as much as a third of a solve. */
    static constexpr double kGlideFreeStepDb = 0.05;

    CorrectionEqualiser();

    /** Discards all filter state and returns every band to 0 dB. The active channel count is
        2 afterwards; channelCapacity sizes the state pool (at least 2) so that the host's
        actual layout can be switched to without allocating. */
    void prepare (double sampleRate, int maximumBlockSize, int channelCapacity = 2);

    /** Sets the correction wanted at the band's centre. A move of less than 0.01 dB is
        ignored; a larger one starts a glide to the new filters with the next updateFilters()
        or process(). */
    void setBandGain (int band, float gainDb) noexcept;

    /** Re-solves the filter gains and redesigns the filters when a band moved (at once;
        process() spaces its own solves out, see kMinSolveIntervalSeconds). */
    void updateFilters() noexcept;

    /** Filters every channel of the buffer in place. A channel whose output is not finite
        (the host sent NaN or infinity) is silenced and its filters reset, so the next block
        is clean. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The same for `numChannels` channels given by their data. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** A chain that wants exactly the curve `twin` has solved for takes twin's solution at
        the moment it would solve, instead of solving again: the two ears of a linked curve
        solve once. Nothing happens when the curves differ or twin's solve is not current.
        Both chains must be prepared at the same rate. */
    void takeSolveFrom (const CorrectionEqualiser& twin) noexcept;

    /** The exact centre-frequency table; 0 for an index outside 0..23. */
    static double bandCentreFrequency (int band) noexcept { return exactBandCentreFrequency (band); }

    /** The band value last handed in (the correction wanted at the centre). */
    float getBandGain (int band) const noexcept { return targetGains[(size_t) clampBand (band)]; }

    /** The gain of the band's own peaking filter, after compensation for its neighbours (the
        end point of a glide in progress). */
    double getFilterGain (int band) const noexcept { return filterGains[(size_t) clampBand (band)]; }
    const FilterGains& getFilterGains() const noexcept { return filterGains; }

    const BandInteractionSolver::Result& getLastSolve() const noexcept { return lastSolve; }
    /** The band's filter as designed for the current curve (the end point of a glide). */
    const FilterDesign::PreciseBiquad& getBandCoefficients (int band) const noexcept
    {
        return designs[(size_t) clampBand (band)];
    }

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void redesignFilters() noexcept;
    void setChannelCount (int newCount);
    std::uint32_t stagesStillRinging() const noexcept;
    bool solveIsDue() const noexcept;
    FilterDesign::PreciseBiquad designBell (int band, double gainDb) const noexcept;
    FilterDesign::PreciseBiquad designBellOfAmplitude (int band, double amplitude) const noexcept; // amplitude 10^(gain / 40)
    FilterGains appliedFilterGains() const noexcept;

    BandInteractionSolver solver;
    BandGains targetGains {};
    FilterGains filterGains {};
    std::array<FilterDesign::PreciseBiquad, kNumBands> designs {};
    std::array<BiquadCascade::Stages, kGlideWaypoints> waypoints {};
    std::array<double, kNumBands> bellCos {}, bellAlpha {}; // per band, for designing at any gain
    FilterGains glideFrom {}, glideTo {};
    int glideElapsed = 0;
    BiquadCascade cascade;
    BandInteractionSolver::Result lastSolve;
    BandInteractionSolver::Linearisation linearisation; // the Jacobian near filterGains, for the next solve
    BandGains solvedTargets {};                         // the curve filterGains were solved for
    bool solvedTargetsValid = false;
    std::vector<BiquadCascade::State> states; // the pool; the first numChannels are in use
    double sampleRate = 44100.0;
    int numChannels = 2;
    int glideSamples = 0;
    int minSolveIntervalSamples = 0;
    int movingSolveIntervalSamples = 0;
    int samplesSinceSolve = 0;
    int samplesSinceMove = 0;
    bool needsSolve = false;
    bool movedSinceLastBlock = false;
    bool applyNextChangeAtOnce = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorrectionEqualiser)
};
