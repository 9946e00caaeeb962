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
constexpr double kStateFlushThreshold = 1.0e-8;

std::atomic<int> forcedKernel { (int) BiquadCascade::Kernel::automatic };

using Vec = double __attribute__ ((vector_size (32)));
using Mask = long long __attribute__ ((vector_size (32)));

// The row of the start table whose masks mark the stages that have begun by step t: stage
// position k starts at step k and is done with a block of n samples after step k + n - 1, so
// the stages live at step t are started (t) and not started (t - n).
inline int startedRow (int t, int depth) noexcept
{
    return t < 0 ? 0 : (t >= depth ? depth : t + 1);
}

struct Pipeline
{
    const double* b0;
    const double* b1;
    const double* b2;
    const double* a1;
    const double* a2;
    const long long* started; // (kMaxStages + 1) rows of slot masks, see BiquadCascade::Layout
    double* s1;
    double* s2;
};

// The portable kernel: S vectors of four stages. Step t feeds sample t into stage 0 and takes
// sample t - (4 S - 1) out of the last stage.
template <int S>
struct PortablePipeline
{
    static constexpr int depth = 4 * S;
    Vec b0[(size_t) S], b1[(size_t) S], b2[(size_t) S], a1[(size_t) S], a2[(size_t) S], s1[(size_t) S], s2[(size_t) S], y[(size_t) S];
    const long long* started;

    template <bool masked>
    __attribute__ ((always_inline)) inline void step (float* data, int t, int numSamples) noexcept
    {
        const double in = t < numSamples ? (double) data[t] : 0.0;
        const Vec last = y[S - 1];
        const Vec first = { in, last[0], last[1], last[2] };
        const long long* startedNow = started + startedRow (t, depth) * BiquadCascade::kMaxStages;
        const long long* finished = started + startedRow (t - numSamples, depth) * BiquadCascade::kMaxStages;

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

        if (t >= depth - 1)
            data[t - (depth - 1)] = (float) y[S - 1][3];
    }
};

template <int S>
void runPortable (const Pipeline& p, float* data, int numSamples) noexcept
{
    PortablePipeline<S> q;
    q.started = p.started;

    for (int v = 0; v < S; ++v)
    {
        __builtin_memcpy (&q.b0[v], p.b0 + 4 * v, sizeof (Vec));
        __builtin_memcpy (&q.b1[v], p.b1 + 4 * v, sizeof (Vec));
        __builtin_memcpy (&q.b2[v], p.b2 + 4 * v, sizeof (Vec));
        __builtin_memcpy (&q.a1[v], p.a1 + 4 * v, sizeof (Vec));
        __builtin_memcpy (&q.a2[v], p.a2 + 4 * v, sizeof (Vec));
        __builtin_memcpy (&q.s1[v], p.s1 + 4 * v, sizeof (Vec));
        __builtin_memcpy (&q.s2[v], p.s2 + 4 * v, sizeof (Vec));
        q.y[v] = Vec {};
    }

    const int steps = numSamples + PortablePipeline<S>::depth - 1;
    int t = 0;

    for (; t < PortablePipeline<S>::depth - 1; ++t)
        q.template step<true> (data, t, numSamples);

    for (; t < numSamples; ++t)
        q.template step<false> (data, t, numSamples);

    for (; t < steps; ++t)
        q.template step<true> (data, t, numSamples);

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
    const long long* started;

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
        q.b0[v] = _mm256_loadu_pd (p.b0 + 4 * v);
        q.b1[v] = _mm256_loadu_pd (p.b1 + 4 * v);
        q.b2[v] = _mm256_loadu_pd (p.b2 + 4 * v);
        q.a1[v] = _mm256_loadu_pd (p.a1 + 4 * v);
        q.a2[v] = _mm256_loadu_pd (p.a2 + 4 * v);
        q.s1[v] = _mm256_loadu_pd (p.s1 + 4 * v);
        q.s2[v] = _mm256_loadu_pd (p.s2 + 4 * v);
        q.y[v] = _mm256_setzero_pd();
    }

    const int steps = numSamples + Avx2Pipeline<S>::depth - 1;
    int t = 0;

    for (; t < Avx2Pipeline<S>::depth - 1; ++t)
        q.template step<true> (data, t, numSamples);

    for (; t < numSamples; ++t)
        q.template step<false> (data, t, numSamples);

    for (; t < steps; ++t)
        q.template step<true> (data, t, numSamples);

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

BiquadCascade::Kernel BiquadCascade::activeKernel() noexcept
{
    const auto forced = (Kernel) forcedKernel.load (std::memory_order_relaxed);

    if (forced == Kernel::portable || ! cpuHasAvx2Fma())
        return Kernel::portable;

    return Kernel::avx2Fma;
}

void BiquadCascade::setStages (const FilterDesign::PreciseBiquad* stages, int numStages) noexcept
{
    std::array<int, kMaxStages> active {};
    numActive = 0;

    for (int stage = 0; stage < std::min (numStages, kMaxStages); ++stage)
        if (! stages[stage].isIdentity())
            active[(size_t) numActive++] = stage;

    numVectors = (numActive + kLanes - 1) / kLanes;

    for (int slot = 0; slot < numVectors * kLanes; ++slot)
    {
        const int position = slot / kLanes + (slot % kLanes) * numVectors;
        const int stage = position < numActive ? active[(size_t) position] : -1;
        const FilterDesign::PreciseBiquad c = stage >= 0 ? stages[stage] : FilterDesign::PreciseBiquad {};

        layout.b0[slot] = c.b0;
        layout.b1[slot] = c.b1;
        layout.b2[slot] = c.b2;
        layout.a1[slot] = c.a1;
        layout.a2[slot] = c.a2;
        slotStage[(size_t) slot] = stage;

        for (int row = 0; row <= kMaxStages; ++row)
            layout.started[row][slot] = position < row ? -1 : 0;
    }
}

void BiquadCascade::process (float* data, int numSamples, State& state) const noexcept
{
    if (numVectors == 0 || numSamples <= 0)
        return;

    const int slots = numVectors * kLanes;
    alignas (32) double s1[kMaxStages];
    alignas (32) double s2[kMaxStages];

    for (int slot = 0; slot < slots; ++slot)
    {
        const int stage = slotStage[(size_t) slot];
        s1[slot] = stage >= 0 ? state.s1[(size_t) stage] : 0.0;
        s2[slot] = stage >= 0 ? state.s2[(size_t) stage] : 0.0;
    }

    const Pipeline pipeline { layout.b0, layout.b1, layout.b2, layout.a1, layout.a2, &layout.started[0][0], s1, s2 };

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
            state.s1[(size_t) stage] = std::abs (s1[slot]) <= kStateFlushThreshold ? 0.0 : s1[slot];
            state.s2[(size_t) stage] = std::abs (s2[slot]) <= kStateFlushThreshold ? 0.0 : s2[slot];
        }
    }
}
