#pragma once

#include "engine/FilterDesign.h"

#include <array>

/** A serial chain of up to 24 biquads in transposed direct form II and double precision, run
    over one float channel at a time, allocation-free.

    Run stage after stage, a cascade is bound by latency: every sample waits on the previous
    multiply-adds of the same filter. Here the stages are skewed by one sample each, so at each
    step stage k filters sample n - k while stage k + 1 filters sample n - k - 1; the stages of
    one step are independent and run four to a SIMD vector. A vector's lanes hold stages S apart
    (S = padded stage count / 4), so stage k + 1 reads stage k's previous output from the same
    lane of the neighbouring vector, and only the first vector needs a lane rotation. The
    pipeline fills and drains inside every block (the stages that have no sample yet, or none
    left, keep their state), so the chain adds no latency and its state between blocks is the
    plain per-stage state.

    Transparent stages are left out of the pipeline (their state stays zero, so that is exact).
    Two kernels: a portable one (GCC vector extensions: SSE2 on baseline x86-64, whatever the
    target has elsewhere) and an AVX2/FMA one, chosen at run time where the CPU has both. */
class BiquadCascade
{
public:
    static constexpr int kMaxStages = 24;

    /** The filter state of one channel, indexed by stage as handed to setStages(). */
    struct State
    {
        std::array<double, kMaxStages> s1 {}, s2 {};

        void reset() noexcept
        {
            s1.fill (0.0);
            s2.fill (0.0);
        }
    };

    enum class Kernel
    {
        automatic,
        portable,
        avx2Fma
    };

    /** Takes the chain (at most kMaxStages, lowest first). New coefficients take effect at the
        next processed sample; the states are kept. */
    void setStages (const FilterDesign::PreciseBiquad* stages, int numStages) noexcept;

    /** Filters the samples in place, carrying the channel's state. State values whose size
        is below 1e-8 are flushed to zero at the end, so silence decays to exact zero. */
    void process (float* data, int numSamples, State& state) const noexcept;

    int getNumActiveStages() const noexcept { return numActive; }

    /** Chooses the kernel for every cascade in the process (tests and benchmarks); automatic
        is the AVX2/FMA kernel where the CPU has it. A forced AVX2/FMA kernel on a CPU without
        it runs the portable one. */
    static void forceKernel (Kernel kernel) noexcept;

    /** The kernel process() runs now. */
    static Kernel activeKernel() noexcept;

    static bool cpuHasAvx2Fma() noexcept;

private:
    static constexpr int kLanes = 4;

    // Slot j = 4 v + l (vector v, lane l) runs pipeline position v + l S.
    struct alignas (32) Layout
    {
        double b0[kMaxStages], b1[kMaxStages], b2[kMaxStages], a1[kMaxStages], a2[kMaxStages];
        // started[r][slot] is all ones when the slot's pipeline position is below r: row
        // t + 1 marks the stages that have a sample at step t of a block.
        long long started[kMaxStages + 1][kMaxStages];
    };

    Layout layout {};
    std::array<int, kMaxStages> slotStage {}; // the stage each slot runs, -1 for padding
    int numActive = 0;
    int numVectors = 0;
};
