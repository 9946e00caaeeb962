/*
 * Runs a chain of biquads over a signal in place, spreading the stages over SIMD lanes so that
 * they work on different samples in the same step, while the coefficients move between waypoints
 * in small linear steps. rebuildSlots() decides which stages run and in which lane, beginBlock()
 * lays out the coefficients and switches of a block, process() runs them on one signal's State,
 * and endBlock() moves the glide on. Pass the same sample count to all three; process() is const,
 * so several signals can share one layout.
 */
#include "engine/BiquadCascade.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SONVEL_CASCADE_HAS_AVX2_KERNEL 1
#else
#define SONVEL_CASCADE_HAS_AVX2_KERNEL 0
#endif

namespace
{
// Applied to the state once per process() call: values up to this size become exactly 0, so a
// fading tail does not decay into denormal numbers, which are slow to compute with.
constexpr double kStateFlushThreshold = 1.0e-8;

// Shared by all cascades. It guards no other data, so relaxed ordering is enough.
std::atomic<int> forcedKernel { (int) BiquadCascade::Kernel::automatic };

using Vec = double __attribute__ ((vector_size (32)));
using Mask = long long __attribute__ ((vector_size (32)));

// The row of the start table whose masks mark the stages that have begun by step t: stage
// position k starts at step k and is done with a block of n samples after step k + n - 1, so
// the stages live at step t are started (t) and not started (t - n).
inline int startedRow (int t, int depth) noexcept
{
    // Row r marks positions 0 to r - 1. With 64 samples and depth 8, step 66 gives row 8 for
    // started and row 3 for finished, which leaves positions 3 to 7 live.
    return t < 0 ? 0 : (t >= depth ? depth : t + 1);
}

struct Pipeline
{
    const double* start;      // the coefficients at step 0: kSetStride doubles, b0, b1, b2, a1, a2
    const double* increments; // numIncrements sets of the same shape
    const int* incrementFrom; // the switch from which each increment applies
    int numIncrements;
    int numSwitches; // switches at steps firstSwitch + i segmentLength
    int firstSwitch;
    int segmentLength;
    const long long* started; // (kMaxStages + 1) rows of slot masks, see BiquadCascade::Layout
    double* s1;
    double* s2;
};

constexpr int kCoefficientStride = BiquadCascade::kMaxStages;
constexpr int kSetStride = 5 * kCoefficientStride;

// Runs the steps of a block in ranges between the glide's switches; inside a range the first
// depth - 1 steps (filling) and the steps from numSamples on (draining) mask the stages that
// have no sample. At each switch the coefficients move on by the increment of their leg.
#define SONVEL_CASCADE_RUN_SCHEDULE(q, p, data, numSamples, depth)                                        \
    {                                                                                                     \
        const int steps = (numSamples) + (depth) -1;                                                      \
        int switchIndex = 0, increment = -1;                                                              \
        int nextSwitch = (p).numSwitches > 0 ? (p).firstSwitch : steps;                                   \
        int t = 0;                                                                                        \
        (q).load ((p).start);                                                                             \
                                                                                                          \
        while (t < steps)                                                                                 \
        {                                                                                                 \
            const int end = std::min (steps, nextSwitch);                                                 \
                                                                                                          \
            for (; t < std::min (end, (depth) -1); ++t)                                                   \
                (q).template step<true> (data, t, numSamples);                                            \
                                                                                                          \
            for (; t < std::min (end, (numSamples)); ++t)                                                 \
                (q).template step<false> (data, t, numSamples);                                           \
                                                                                                          \
            for (; t < end; ++t)                                                                          \
                (q).template step<true> (data, t, numSamples);                                            \
                                                                                                          \
            if (t == nextSwitch)                                                                          \
            {                                                                                             \
                if (increment + 1 < (p).numIncrements && (p).incrementFrom[increment + 1] == switchIndex) \
                    (q).loadIncrement ((p).increments + (++increment) * kSetStride);                      \
                                                                                                          \
                (q).advance();                                                                            \
                ++switchIndex;                                                                            \
                nextSwitch = switchIndex < (p).numSwitches ? nextSwitch + (p).segmentLength : steps;      \
            }                                                                                             \
        }                                                                                                 \
    }

// The portable kernel: S vectors of four stages. Step t feeds sample t into stage 0 and takes
// sample t - (4 S - 1) out of the last stage.
template <int S>
struct PortablePipeline
{
    // A sample moves on by one position per step, so with S = 2 sample 0 enters at step 0 and
    // leaves at step 7.
    static constexpr int depth = 4 * S;
    // Lane l of vector v holds pipeline position v + l S. y keeps each position's output of the
    // previous step, which is the next position's input.
    Vec b0[(size_t) S], b1[(size_t) S], b2[(size_t) S], a1[(size_t) S], a2[(size_t) S], s1[(size_t) S], s2[(size_t) S], y[(size_t) S];
    Vec db0[(size_t) S], db1[(size_t) S], db2[(size_t) S], da1[(size_t) S], da2[(size_t) S];
    const long long* started;

    static void loadSet (Vec* c0, Vec* c1, Vec* c2, Vec* c3, Vec* c4, const double* set) noexcept
    {
        for (int v = 0; v < S; ++v)
        {
            __builtin_memcpy (&c0[v], set + 0 * kCoefficientStride + 4 * v, sizeof (Vec));
            __builtin_memcpy (&c1[v], set + 1 * kCoefficientStride + 4 * v, sizeof (Vec));
            __builtin_memcpy (&c2[v], set + 2 * kCoefficientStride + 4 * v, sizeof (Vec));
            __builtin_memcpy (&c3[v], set + 3 * kCoefficientStride + 4 * v, sizeof (Vec));
            __builtin_memcpy (&c4[v], set + 4 * kCoefficientStride + 4 * v, sizeof (Vec));
        }
    }

    void load (const double* set) noexcept { loadSet (b0, b1, b2, a1, a2, set); }
    void loadIncrement (const double* set) noexcept { loadSet (db0, db1, db2, da1, da2, set); }

    // The sum carries on from the last value, so rounding builds up only within a block:
    // beginBlock() computes the next start directly from the waypoints.
    void advance() noexcept
    {
        for (int v = 0; v < S; ++v)
        {
            b0[v] += db0[v];
            b1[v] += db1[v];
            b2[v] += db2[v];
            a1[v] += da1[v];
            a2[v] += da2[v];
        }
    }

    // The masked form keeps the state of positions that hold no sample of this block. Their
    // outputs are computed all the same, but one step later they reach only positions without a
    // sample, so they never get into data. The unmasked form is for steps depth - 1 to numSamples
    // - 1, when every position holds a sample.
    template <bool masked>
    __attribute__ ((always_inline)) inline void step (float* data, int t, int numSamples) noexcept
    {
        const double in = t < numSamples ? (double) data[t] : 0.0;
        // Taken before the loop overwrites y: from lane 1 on, lane l of vector 0 reads lane l - 1
        // of the last vector, the position just before it.
        const Vec last = y[S - 1];
        const Vec first = { in, last[0], last[1], last[2] };
        const long long* startedNow = started + startedRow (t, depth) * BiquadCascade::kMaxStages;
        const long long* finished = started + startedRow (t - numSamples, depth) * BiquadCascade::kMaxStages;

        // Runs from the last vector down so that y[v - 1] is still the previous step's output when
        // vector v reads it.
        for (int v = S - 1; v >= 0; --v)
        {
            const Vec x = v == 0 ? first : y[v - 1];
            const Vec out = b0[v] * x + s1[v];
            const Vec nextS1 = (b1[v] * x + s2[v]) - a1[v] * out;
            const Vec nextS2 = b2[v] * x - a2[v] * out;

            if (masked)
            {
                Mask startedMask, finishedMask;
                __builtin_memcpy (&startedMask, startedNow + 4 * v, sizeof (Mask));
                __builtin_memcpy (&finishedMask, finished + 4 * v, sizeof (Mask));
                const Mask live = startedMask & ~finishedMask;
                s1[v] = (Vec) (((Mask) nextS1 & live) | ((Mask) s1[v] & ~live));
                s2[v] = (Vec) (((Mask) nextS2 & live) | ((Mask) s2[v] & ~live));
            }
            else
            {
                s1[v] = nextS1;
                s2[v] = nextS2;
            }

            y[v] = out;
        }

        // Working in place is possible because writing trails reading by depth - 1: with S = 1,
        // step 3 reads data[3] and writes data[0].
        if (t >= depth - 1)
            data[t - (depth - 1)] = (float) y[S - 1][3];
    }
};

// Carries the state from block to block through s1 and s2. y can start at zero because each block
// drains completely and leaves no sample in flight.
template <int S>
void runPortable (const Pipeline& p, float* data, int numSamples) noexcept
{
    PortablePipeline<S> q;
    q.started = p.started;

    for (int v = 0; v < S; ++v)
    {
        __builtin_memcpy (&q.s1[v], p.s1 + 4 * v, sizeof (Vec));
        __builtin_memcpy (&q.s2[v], p.s2 + 4 * v, sizeof (Vec));
        q.y[v] = Vec {};
    }

    SONVEL_CASCADE_RUN_SCHEDULE (q, p, data, numSamples, PortablePipeline<S>::depth)

    for (int v = 0; v < S; ++v)
    {
        __builtin_memcpy (p.s1 + 4 * v, &q.s1[v], sizeof (Vec));
        __builtin_memcpy (p.s2 + 4 * v, &q.s2[v], sizeof (Vec));
    }
}

void dispatchPortable (int vectors, const Pipeline& p, float* data, int numSamples) noexcept
{
    switch (vectors)
    {
        case 1:
            runPortable<1> (p, data, numSamples);
            break;
        case 2:
            runPortable<2> (p, data, numSamples);
            break;
        case 3:
            runPortable<3> (p, data, numSamples);
            break;
        case 4:
            runPortable<4> (p, data, numSamples);
            break;
        case 5:
            runPortable<5> (p, data, numSamples);
            break;
        default:
            runPortable<6> (p, data, numSamples);
            break;
    }
}

#if SONVEL_CASCADE_HAS_AVX2_KERNEL
// The same pipeline with fused multiply-adds and lane masks in AVX2.
template <int S>
struct Avx2Pipeline
{
    static constexpr int depth = 4 * S;
    __m256d b0[(size_t) S], b1[(size_t) S], b2[(size_t) S], a1[(size_t) S], a2[(size_t) S], s1[(size_t) S], s2[(size_t) S], y[(size_t) S];
    __m256d db0[(size_t) S], db1[(size_t) S], db2[(size_t) S], da1[(size_t) S], da2[(size_t) S];
    const long long* started;

    __attribute__ ((target ("avx2,fma"))) static void loadSet (__m256d* c0, __m256d* c1, __m256d* c2, __m256d* c3, __m256d* c4, const double* set) noexcept
    {
        for (int v = 0; v < S; ++v)
        {
            c0[v] = _mm256_loadu_pd (set + 0 * kCoefficientStride + 4 * v);
            c1[v] = _mm256_loadu_pd (set + 1 * kCoefficientStride + 4 * v);
            c2[v] = _mm256_loadu_pd (set + 2 * kCoefficientStride + 4 * v);
            c3[v] = _mm256_loadu_pd (set + 3 * kCoefficientStride + 4 * v);
            c4[v] = _mm256_loadu_pd (set + 4 * kCoefficientStride + 4 * v);
        }
    }

    __attribute__ ((target ("avx2,fma"))) void load (const double* set) noexcept { loadSet (b0, b1, b2, a1, a2, set); }
    __attribute__ ((target ("avx2,fma"))) void loadIncrement (const double* set) noexcept { loadSet (db0, db1, db2, da1, da2, set); }

    __attribute__ ((target ("avx2,fma"))) void advance() noexcept
    {
        for (int v = 0; v < S; ++v)
        {
            b0[v] = _mm256_add_pd (b0[v], db0[v]);
            b1[v] = _mm256_add_pd (b1[v], db1[v]);
            b2[v] = _mm256_add_pd (b2[v], db2[v]);
            a1[v] = _mm256_add_pd (a1[v], da1[v]);
            a2[v] = _mm256_add_pd (a2[v], da2[v]);
        }
    }

    // Keeps the order of PortablePipeline::step. A fused multiply-add rounds once instead of
    // twice, so the two kernels can differ in the last bits.
    template <bool masked>
    __attribute__ ((target ("avx2,fma"), always_inline)) inline void step (float* data, int t, int numSamples) noexcept
    {
        const double in = t < numSamples ? (double) data[t] : 0.0;
        // Lanes (in, last0, last1, last2): stage l S reads stage l S - 1 of the previous step.
        const __m256d rotated = _mm256_permute4x64_pd (y[S - 1], 0x90);
        const __m256d first = _mm256_blend_pd (rotated, _mm256_set1_pd (in), 0x1);
        const double* startedNow = (const double*) (started + startedRow (t, depth) * BiquadCascade::kMaxStages);
        const double* finished = (const double*) (started + startedRow (t - numSamples, depth) * BiquadCascade::kMaxStages);

        for (int v = S - 1; v >= 0; --v)
        {
            const __m256d x = v == 0 ? first : y[v - 1];
            const __m256d out = _mm256_fmadd_pd (b0[v], x, s1[v]);
            const __m256d nextS1 = _mm256_fnmadd_pd (a1[v], out, _mm256_fmadd_pd (b1[v], x, s2[v]));
            const __m256d nextS2 = _mm256_fnmadd_pd (a2[v], out, _mm256_mul_pd (b2[v], x));

            if (masked)
            {
                // andnot inverts its first operand, so this is started and not finished. The
                // blends look only at each lane's sign bit, which is set in a mask of -1.
                const __m256d live = _mm256_andnot_pd (_mm256_loadu_pd (finished + 4 * v), _mm256_loadu_pd (startedNow + 4 * v));
                s1[v] = _mm256_blendv_pd (s1[v], nextS1, live);
                s2[v] = _mm256_blendv_pd (s2[v], nextS2, live);
            }
            else
            {
                s1[v] = nextS1;
                s2[v] = nextS2;
            }

            y[v] = out;
        }

        if (t >= depth - 1)
        {
            const __m128d high = _mm256_extractf128_pd (y[S - 1], 1);
            data[t - (depth - 1)] = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (high, high));
        }
    }
};

template <int S>
__attribute__ ((target ("avx2,fma"))) void runAvx2 (const Pipeline& p, float* data, int numSamples) noexcept
{
    Avx2Pipeline<S> q;
    q.started = p.started;

    for (int v = 0; v < S; ++v)
    {
        q.s1[v] = _mm256_loadu_pd (p.s1 + 4 * v);
        q.s2[v] = _mm256_loadu_pd (p.s2 + 4 * v);
        q.y[v] = _mm256_setzero_pd();
    }

    SONVEL_CASCADE_RUN_SCHEDULE (q, p, data, numSamples, Avx2Pipeline<S>::depth)

    for (int v = 0; v < S; ++v)
    {
        _mm256_storeu_pd (p.s1 + 4 * v, q.s1[v]);
        _mm256_storeu_pd (p.s2 + 4 * v, q.s2[v]);
    }
}

__attribute__ ((target ("avx2,fma"))) void dispatchAvx2 (int vectors, const Pipeline& p, float* data, int numSamples) noexcept
{
    switch (vectors)
    {
        case 1:
            runAvx2<1> (p, data, numSamples);
            break;
        case 2:
            runAvx2<2> (p, data, numSamples);
            break;
        case 3:
            runAvx2<3> (p, data, numSamples);
            break;
        case 4:
            runAvx2<4> (p, data, numSamples);
            break;
        case 5:
            runAvx2<5> (p, data, numSamples);
            break;
        default:
            runAvx2<6> (p, data, numSamples);
            break;
    }
}
#endif
} // namespace

bool BiquadCascade::cpuHasAvx2Fma() noexcept
{
#if SONVEL_CASCADE_HAS_AVX2_KERNEL
    // Checked on the first call and kept. FMA has its own feature flag, so AVX2 alone is not
    // enough.
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
#else
    return false;
#endif
}

void BiquadCascade::forceKernel (Kernel kernel) noexcept
{
    forcedKernel.store ((int) kernel, std::memory_order_relaxed);
}

// Forcing the AVX2 kernel on a processor without AVX2 and FMA still gives the portable one, so it
// cannot end in an illegal instruction.
BiquadCascade::Kernel BiquadCascade::activeKernel() noexcept
{
    const auto forced = (Kernel) forcedKernel.load (std::memory_order_relaxed);

    if (forced == Kernel::portable || ! cpuHasAvx2Fma())
        return Kernel::portable;

    return Kernel::avx2Fma;
}

// Replaces all stages at once and drops a running glide. The caller's State is not touched, so the
// filter memory carries over into the new coefficients.
void BiquadCascade::setStages (const FilterDesign::PreciseBiquad* stages, int numStages) noexcept
{
    const int count = std::clamp (numStages, 0, kMaxStages);

    for (int stage = 0; stage < kMaxStages; ++stage)
        way[0][(size_t) stage] = stage < count ? stages[stage] : FilterDesign::PreciseBiquad {};

    numLegs = 0;
    glideLength = 0;
    glidePosition = 0;
    rebuildSlots();
}

// Glides from the coefficients in use now through the waypoints, with equally many steps per leg.
// Waypoints past kMaxWaypoints are dropped, and without a positive length only the last one kept
// counts.
void BiquadCascade::glideThrough (const Stages* waypoints, int numWaypoints, int lengthSamples) noexcept
{
    const int legs = std::clamp (numWaypoints, 0, kMaxWaypoints);

    if (legs == 0)
        return;

    if (lengthSamples <= 0)
    {
        setStages (waypoints[legs - 1].data(), kMaxStages);
        return;
    }

    // Must be read before way and the glide's counters change, since appliedStage() works from
    // them. An interrupted glide thus goes on from where it was instead of jumping.
    Stages now;

    for (int stage = 0; stage < kMaxStages; ++stage)
        now[(size_t) stage] = appliedStage (stage);

    way[0] = now;

    for (int i = 0; i < legs; ++i)
        way[(size_t) i + 1] = waypoints[i];

    numLegs = legs;
    // Rounds down to whole steps, at least one per leg. If a step were 32 samples, 1000 samples
    // over 2 legs would give 1000 / 64 = 15 steps per leg and a length of 960.
    stepsPerLeg = std::max (1, lengthSamples / (legs * kGlideStepSamples));
    glideLength = legs * stepsPerLeg * kGlideStepSamples;
    glidePosition = 0;
    rebuildSlots();
}

// Bit s keeps stage s in the pipeline even while it is an identity, so it goes on updating its
// state.
void BiquadCascade::holdStages (std::uint32_t mask) noexcept
{
    if (mask == held)
        return;

    held = mask;
    rebuildSlots();
}

// Position 0 already runs at step 1, so the glide's last segment runs at the final waypoint: with
// 30 steps of 32 samples, positions 928 to 959 give step 30. The cap serves stages deep in the
// pipeline, which ask for positions past the end.
int BiquadCascade::glideStepAt (int position) const noexcept
{
    return position < 0 ? 0 : std::min (numLegs * stepsPerLeg, position / kGlideStepSamples + 1);
}

// Interpolates linearly within a leg. With 15 steps per leg, step 20 lies in leg 1 at f = 5 / 15,
// a third of the way from way[1] to way[2]. The final step returns the last waypoint itself, which
// also keeps leg + 1 in range.
FilterDesign::PreciseBiquad BiquadCascade::stageAtStep (int stage, int step) const noexcept
{
    if (step >= numLegs * stepsPerLeg)
        return way[(size_t) numLegs][(size_t) stage];

    const int leg = step / stepsPerLeg;
    const double f = (double) (step - leg * stepsPerLeg) / (double) stepsPerLeg;
    const auto& a = way[(size_t) leg][(size_t) stage];
    const auto& b = way[(size_t) leg + 1][(size_t) stage];
    return { a.b0 + (b.b0 - a.b0) * f, a.b1 + (b.b1 - a.b1) * f, a.b2 + (b.b2 - a.b2) * f, a.a1 + (b.a1 - a.a1) * f, a.a2 + (b.a2 - a.a2) * f };
}

FilterDesign::PreciseBiquad BiquadCascade::appliedStage (int stage) const noexcept
{
    if (stage < 0 || stage >= kMaxStages)
        return {};

    if (! isGliding())
        return way[(size_t) numLegs][(size_t) stage];

    // The step its last sample ran with: the stage at pipeline position k runs k samples ahead.
    if (glidePosition == 0)
        return way[0][(size_t) stage];

    return stageAtStep (stage, glideStepAt (glidePosition + std::max (0, stagePosition[(size_t) stage]) - 1));
}

// Chooses the stages to run and gives each a position and a slot. It has to follow a change to
// way, held or the number of legs, because process() reads the slots and not the waypoints.
void BiquadCascade::rebuildSlots() noexcept
{
    std::array<int, kMaxStages> active {};
    numActive = 0;

    for (int stage = 0; stage < kMaxStages; ++stage)
    {
        bool needed = (held & (1u << stage)) != 0;

        // One waypoint that is not an identity keeps the stage in for the whole glide, so
        // positions do not shift while the coefficients move.
        for (int w = isGliding() ? 0 : numLegs; w <= numLegs && ! needed; ++w)
            needed = ! way[(size_t) w][(size_t) stage].isIdentity();

        stagePosition[(size_t) stage] = needed ? numActive : -1;

        if (needed)
            active[(size_t) numActive++] = stage;
    }

    numVectors = (numActive + kLanes - 1) / kLanes;

    // The start table depends only on how many stages run; a glide starting or ending with
    // the same count (all of automation) keeps it.
    const bool sameCount = startedTableFor == numActive;
    startedTableFor = numActive;

    for (int slot = 0; slot < kMaxStages; ++slot)
    {
        // Consecutive positions go to consecutive vectors, not lanes, so each vector takes its
        // input from the one before. With 2 vectors, slots 0 to 7 hold positions 0, 2, 4, 6, 1, 3,
        // 5, 7; with 5 stages, positions 5 to 7 are padding.
        const int position = slot / kLanes + (slot % kLanes) * numVectors;
        const bool used = slot < numVectors * kLanes && position < numActive;
        slotStage[(size_t) slot] = used ? active[(size_t) position] : -1;

        if (! sameCount)
            for (int row = 0; row <= kMaxStages; ++row)
                layout.started[row][slot] = used && position < row ? -1 : 0;
    }

    // The waypoints in slot order, once per glide, so that laying out a block is a straight
    // run over the slots.
    for (int w = isGliding() ? 0 : numLegs; w <= numLegs; ++w)
    {
        auto& set = slotWay[(size_t) w];

        for (int slot = 0; slot < kMaxStages; ++slot)
        {
            const int stage = slotStage[(size_t) slot];
            // Padding slots take a default biquad, since the signal still passes through them on
            // its way to the last lane.
            const auto stageDesign = stage >= 0 ? way[(size_t) w][(size_t) stage] : FilterDesign::PreciseBiquad {};
            set.b0[slot] = stageDesign.b0;
            set.b1[slot] = stageDesign.b1;
            set.b2[slot] = stageDesign.b2;
            set.a1[slot] = stageDesign.a1;
            set.a2[slot] = stageDesign.a2;
        }
    }

    // With no switches, process() runs the whole block on layout.start, so outside a glide this
    // layout serves until the next rebuild.
    numSwitches = 0;
    fill (layout.start, isGliding() ? glideStepAt (glidePosition) : numLegs * stepsPerLeg);
}

void BiquadCascade::fill (Coefficients& set, int step) const noexcept
{
    // Every stage is at the same point of the same leg: where that is is worked out once.
    const bool done = step >= numLegs * stepsPerLeg;
    // When done, both ends are the last waypoint and f is 0, so the result is exact and no
    // division by stepsPerLeg takes place.
    const int leg = done ? numLegs : step / stepsPerLeg;
    const double f = done ? 0.0 : (double) (step - leg * stepsPerLeg) / (double) stepsPerLeg;
    const double* from = &slotWay[(size_t) leg].b0[0];
    const double* to = &slotWay[(size_t) std::min (leg + 1, numLegs)].b0[0];
    double* out = &set.b0[0];

    for (int i = 0; i < kSetStride; ++i)
        out[i] = from[i] + (to[i] - from[i]) * f;
}

// The change per step is constant within a leg, so one set serves all of its switches.
void BiquadCascade::fillIncrement (Coefficients& set, int leg) const noexcept
{
    const double share = 1.0 / (double) stepsPerLeg;
    const double* from = &slotWay[(size_t) leg].b0[0];
    const double* to = &slotWay[(size_t) leg + 1].b0[0];
    double* out = &set.b0[0];

    for (int i = 0; i < kSetStride; ++i)
        out[i] = (to[i] - from[i]) * share;
}

void BiquadCascade::beginBlock (int numSamples) noexcept
{
    numSwitches = 0;

    if (! isGliding() || numVectors == 0 || numSamples <= 0)
        return;

    // Includes the draining steps, because later positions still work past numSamples and can meet
    // a switch there.
    const int steps = numSamples + numVectors * kLanes - 1;
    const int first = glideStepAt (glidePosition);
    const int last = numLegs * stepsPerLeg;

    fill (layout.start, first);
    // Steps until the glide enters its next segment: with 32-sample steps and position 50, 32 - 18
    // = 14.
    firstSwitch = kGlideStepSamples - glidePosition % kGlideStepSamples;
    // Counts the switches that fall inside the block: with 71 steps, a first switch at 14 and
    // segments of 32, (70 - 14) / 32 + 1 = 2, at steps 14 and 46. The cap below stops the glide at
    // its last waypoint.
    const int possible = firstSwitch < steps ? (steps - 1 - firstSwitch) / kGlideStepSamples + 1 : 0;
    numSwitches = std::min (possible, last - first);
    numIncrements = 0;

    // Switch i takes the glide from step first + i to first + i + 1, inside leg (first + i) / stepsPerLeg.
    for (int i = 0; i < numSwitches && numIncrements < kMaxWaypoints;)
    {
        const int leg = (first + i) / stepsPerLeg;
        fillIncrement (layout.increments[numIncrements], leg);
        layout.incrementFrom[numIncrements++] = i;
        // Jumps to the first switch of the next leg. With first = 13 and 15 steps per leg,
        // switches 0 and 1 belong to leg 0 and the next increment applies from switch 15 - 13 = 2.
        i = (leg + 1) * stepsPerLeg - first;
    }
}

// Moves the glide on once for all signals, so it comes after the last process() call of the block.
void BiquadCascade::endBlock (int numSamples) noexcept
{
    numSwitches = 0;

    if (! isGliding() || numSamples <= 0)
        return;

    glidePosition += numSamples;

    // Mid-glide, the next beginBlock() lays out the start of the next block.
    if (glidePosition >= glideLength)
    {
        // The glide's end becomes the resting set, and the rebuild drops stages that were needed
        // only on the way, unless they are held.
        way[0] = way[(size_t) numLegs];
        numLegs = 0;
        glideLength = 0;
        glidePosition = 0;
        rebuildSlots();
    }
}

void BiquadCascade::process (float* data, int numSamples, State& state) const noexcept
{
    static_assert (sizeof (Coefficients) == kSetStride * sizeof (double), "the kernels step through the sets by kSetStride");

    // With no stage to run, the signal stays as it is.
    if (numVectors == 0 || numSamples <= 0)
        return;

    const int slots = numVectors * kLanes;
    alignas (32) double s1[kMaxStages];
    alignas (32) double s2[kMaxStages];

    // State is stored by stage number, not by slot, so it stays with its stage when a rebuild
    // moves that stage to another slot.
    for (int slot = 0; slot < slots; ++slot)
    {
        const int stage = slotStage[(size_t) slot];
        s1[slot] = stage >= 0 ? state.s1[(size_t) stage] : 0.0;
        s2[slot] = stage >= 0 ? state.s2[(size_t) stage] : 0.0;
    }

    const Pipeline pipeline { &layout.start.b0[0], &layout.increments[0].b0[0], layout.incrementFrom, numIncrements, numSwitches, firstSwitch, kGlideStepSamples, &layout.started[0][0], s1, s2 };

#if SONVEL_CASCADE_HAS_AVX2_KERNEL
    if (activeKernel() == Kernel::avx2Fma)
        dispatchAvx2 (numVectors, pipeline, data, numSamples);
    else
#endif
        dispatchPortable (numVectors, pipeline, data, numSamples);

    for (int slot = 0; slot < slots; ++slot)
    {
        const int stage = slotStage[(size_t) slot];

        if (stage >= 0)
        {
            // Flushing here instead of in the kernels costs one comparison per value and block,
            // not one per sample.
            state.s1[(size_t) stage] = std::abs (s1[slot]) <= kStateFlushThreshold ? 0.0 : s1[slot];
            state.s2[(size_t) stage] = std::abs (s2[slot]) <= kStateFlushThreshold ? 0.0 : s2[slot];
        }
    }
}
