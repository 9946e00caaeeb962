#pragma once

#include "engine/BandLayout.h"
#include "engine/Ear.h"
#include "engine/NoiseMode.h"

#include <atomic>

/** Values the editor writes on the message thread and the audio thread reads once per block.
    Every member is a single word with relaxed ordering: a block may see a mix of old and new
    noise band gains while they are being copied, and the next block sees the complete set. */
struct ControlBlock
{
    std::atomic<NoiseMode> requestedNoiseMode { NoiseMode::off };
    std::atomic<int> noiseBand { 0 };
    std::array<std::atomic<float>, kNumBands> noiseBandGains {};
    std::atomic<BandNoiseWidth> bandNoiseWidth { BandNoiseWidth::calibration };
    std::atomic<bool> bypassCorrections { false };
    std::atomic<bool> auditionActive { false };
    std::atomic<int> auditionBand { 0 };
    std::atomic<int> auditionMode { 1 };
    std::atomic<int> auditionBoost { 1 };
    std::atomic<int> auditionDuck { 1 };

    /** A per-ear curve: each ear's band value less the band parameter (all 0 for a linked
        curve), so that a host moving a band parameter moves both ears together. */
    std::array<std::atomic<float>, kNumBands> leftEarOffsets {};
    std::array<std::atomic<float>, kNumBands> rightEarOffsets {};

    /** The ear being calibrated or fine-tuned. The calibration noise plays in that ear only,
        and Flat and the audition act on it. */
    std::atomic<Ear> selectedEar { Ear::both };

    /** Balanced band levels (CalibrationBalance): each band's offset for each width and colour,
        the reference scale, and whether the balance applies at all. */
    std::array<std::atomic<float>, kNumBands * 6> balanceOffsets {};
    std::atomic<float> referenceScaleDb { 0.0f };
    std::atomic<bool> balancedBands { false };

    /** Raised by the editor to start the alternation again from the reference; the audio
        thread acts on each new value once. */
    std::atomic<int> alternationRestarts { 0 };

    /** Written by the audio thread after each block: what the alternation plays
        (NoiseAlternation::Sound, 0 in every other mode), for the window to show. */
    std::atomic<int> alternationSound { 0 };

    /** "Safe headroom": whether the output is lowered by the curve's largest boost, and the
        gain that does it (SafeHeadroom::gainDb of the applied curve at the prepared rate,
        worked out on the message thread whenever the curve or the rate changes). */
    std::atomic<bool> safeHeadroom { false };
    std::atomic<float> headroomGainDb { 0.0f };

    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread must never take a lock");
    static_assert (std::atomic<int>::is_always_lock_free, "the audio thread must never take a lock");
    static_assert (std::atomic<NoiseMode>::is_always_lock_free && std::atomic<BandNoiseWidth>::is_always_lock_free
                       && std::atomic<Ear>::is_always_lock_free,
                   "the audio thread must never take a lock");
};
