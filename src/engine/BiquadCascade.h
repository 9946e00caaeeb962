#pragma once

#include "engine/FilterDesign.h"

#include <array>
#include <cstdint>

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

    A change of coefficients can glide: glideThrough() moves every stage from the coefficients
    it runs now through a few waypoints (the caller designs them, for example filters at
    evenly spaced gains, so the path stays among real designs rather than the straight line
    between two sets, which can pass through louder filters), linearly in the coefficients
    between them, one step every kGlideStepSamples samples. The stability region of a biquad's
    (a1, a2) is convex, so every point between two stable designs is stable; steps of 16
    samples (a third of a millisecond at 44.1 kHz) leave no discontinuity an ear can hear, where
    switching at once leaves one in the recursion (a click), and cost the kernel little (an
    add per coefficient per step). Because of the skew, stage k takes each step k samples before stage
    0 does. A stage can be held in the pipeline while transparent (holdStages), so that a band
    turned flat with a unity-gain bell (b = a) rings out through its own poles instead of
    being cut.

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

    static constexpr int kGlideStepSamples = 16;
    static constexpr int kMaxWaypoints = 8;

    using Stages = std::array<FilterDesign::PreciseBiquad, kMaxStages>;

    /** Takes the chain (at most kMaxStages, lowest first). New coefficients take effect at the
        next processed sample; the states are kept. Ends any glide. */
    void setStages (const FilterDesign::PreciseBiquad* stages, int numStages) noexcept;

    /** Moves from the coefficients applied now (mid-glide: where the glide has got to) through
        waypoints[0] .. waypoints[numWaypoints - 1] (at most kMaxWaypoints, the last one the
        chain that stays) over about lengthSamples, an equal share of it between each pair.
        The glide advances with endBlock(). */
    void glideThrough (const Stages* waypoints, int numWaypoints, int lengthSamples) noexcept;

    /** Stages (bit k for stage k) that stay in the pipeline even when transparent. */
    void holdStages (std::uint32_t mask) noexcept;

    /** Lays out the glide's steps for a block of numSamples; call before process() runs the
        block's channels. Nothing to do outside a glide. */
    void beginBlock (int numSamples) noexcept;

    /** Filters the samples in place, carrying the channel's state. State values whose size
        is below 1e-8 are flushed to zero at the end, so silence decays to exact zero. Every
        channel of a block sees the same steps of a glide. */
    void process (float* data, int numSamples, State& state) const noexcept;

    /** Moves a glide on by the block's length; at its end the new coefficients stay. */
    void endBlock (int numSamples) noexcept;

    bool isGliding() const noexcept { return glideLength > 0; }

    /** The coefficients a stage runs at the current point of a glide (its target outside one). */
    FilterDesign::PreciseBiquad appliedStage (int stage) const noexcept;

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
    struct alignas (32) Coefficients
    {
        double b0[kMaxStages], b1[kMaxStages], b2[kMaxStages], a1[kMaxStages], a2[kMaxStages];
    };

    struct alignas (32) Layout
    {
        // What the block starts with; during a glide, switch i of the block (at step
        // firstSwitch + i segmentLength) adds the increment of the waypoint leg it lies in:
        // increments[e] from switch incrementFrom[e] on.
        Coefficients start;
        Coefficients increments[kMaxWaypoints];
        int incrementFrom[kMaxWaypoints];
        // started[r][slot] is all ones when the slot's pipeline position is below r: row
        // t + 1 marks the stages that have a sample at step t of a block.
        long long started[kMaxStages + 1][kMaxStages];
    };

    void rebuildSlots() noexcept;
    void fill (Coefficients& set, int step) const noexcept;
    void fillIncrement (Coefficients& set, int leg) const noexcept;
    int glideStepAt (int position) const noexcept;
    FilterDesign::PreciseBiquad stageAtStep (int stage, int step) const noexcept;

    Layout layout {};
    std::array<Coefficients, kMaxWaypoints + 1> slotWay {}; // way in slot order
    // way[0] is where the glide starts, way[numLegs] where it ends (and the chain outside one).
    std::array<Stages, kMaxWaypoints + 1> way {};
    std::array<int, kMaxStages> slotStage {};     // the stage each slot runs, -1 for padding
    std::array<int, kMaxStages> stagePosition {}; // each stage's pipeline position, -1 if left out
    std::uint32_t held = 0;
    int numLegs = 0;
    int stepsPerLeg = 1;
    int numActive = 0;
    int numVectors = 0;
    int startedTableFor = -1; // the stage count layout.started was built for
    int numSwitches = 0;
    int numIncrements = 0;
    int firstSwitch = 0;
    int glideLength = 0; // samples; 0 outside a glide
    int glidePosition = 0;
};
