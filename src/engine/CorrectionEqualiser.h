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

    Audio thread only, allocation-free after prepare(): a band change marks the curve, and the
    next process() (or updateFilters()) re-solves and redesigns all 24 filters in place. State
    for up to the prepared channel capacity is built in prepare(); only a buffer wider than
    anything prepared allocates. */
class CorrectionEqualiser
{
public:
    static constexpr double kQ = 1.2;
    static constexpr float kRebuildThresholdDb = 0.01f;

    CorrectionEqualiser();

    /** Discards all filter state and returns every band to 0 dB. The active channel count is
        2 afterwards; channelCapacity sizes the state pool (at least 2) so that the host's
        actual layout can be switched to without allocating. */
    void prepare (double sampleRate, int maximumBlockSize, int channelCapacity = 2);

    /** Sets the correction wanted at the band's centre. A move of less than 0.01 dB is
        ignored; a larger one takes effect with the next updateFilters() or process(), at the
        next sample (filter states are kept, the gain is not smoothed). */
    void setBandGain (int band, float gainDb) noexcept;

    /** Re-solves the filter gains and redesigns the filters when a band moved. */
    void updateFilters() noexcept;

    /** Filters every channel of the buffer in place. A channel whose output is not finite
        (the host sent NaN or infinity) is silenced and its filters reset, so the next block
        is clean. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The exact centre-frequency table; 0 for an index outside 0..23. */
    static double bandCentreFrequency (int band) noexcept { return exactBandCentreFrequency (band); }

    /** The band value last handed in (the correction wanted at the centre). */
    float getBandGain (int band) const noexcept { return targetGains[(size_t) clampBand (band)]; }

    /** The gain of the band's own peaking filter, after compensation for its neighbours. */
    double getFilterGain (int band) const noexcept { return filterGains[(size_t) clampBand (band)]; }
    const FilterGains& getFilterGains() const noexcept { return filterGains; }

    const BandInteractionSolver::Result& getLastSolve() const noexcept { return lastSolve; }
    const FilterDesign::PreciseBiquad& getBandCoefficients (int band) const noexcept
    {
        return designs[(size_t) clampBand (band)];
    }

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void redesignFilters() noexcept;
    void setChannelCount (int newCount);

    BandInteractionSolver solver;
    BandGains targetGains {};
    FilterGains filterGains {};
    std::array<FilterDesign::PreciseBiquad, kNumBands> designs {};
    BiquadCascade cascade;
    BandInteractionSolver::Result lastSolve;
    std::vector<BiquadCascade::State> states; // the pool; the first numChannels are in use
    double sampleRate = 44100.0;
    int numChannels = 2;
    bool needsSolve = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorrectionEqualiser)
};
