#pragma once

#include "engine/BandLayout.h"

#include <atomic>

/** Values the editor writes on the message thread and the audio thread reads once per block.
    Every member is a single word with relaxed ordering: a block may see a mix of old and new
    noise band gains while they are being copied, and the next block sees the complete set. */
struct ControlBlock
{
    std::atomic<int> requestedNoiseMode { 0 };
    std::atomic<int> noiseBand { 0 };
    std::array<std::atomic<float>, kNumBands> noiseBandGains {};
    std::atomic<int> bandNoiseWidth { 0 };
    std::atomic<bool> bypassCorrections { false };
    std::atomic<bool> auditionActive { false };
    std::atomic<int> auditionBand { 0 };
    std::atomic<int> auditionMode { 1 };
    std::atomic<int> auditionBoost { 1 };
    std::atomic<int> auditionDuck { 1 };

    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread must never take a lock");
    static_assert (std::atomic<int>::is_always_lock_free, "the audio thread must never take a lock");
};
