#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Whole-block sample tests used on the audio thread. */
namespace SampleChecks
{
/** True when no sample is NaN or infinite. Works on the exponent bits so the compiler can
    vectorise it (a floating-point comparison loop would not). */
inline bool allFinite (const float* data, int numSamples) noexcept
{
    std::uint32_t allOnesExponent = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        allOnesExponent |= ((bits & 0x7f800000u) == 0x7f800000u) ? 1u : 0u;
    }

    return allOnesExponent == 0;
}

/** True when every sample lies within +-threshold. NaN counts as silent, matching a test of
    the form "not above the threshold". */
inline bool allWithin (const float* data, int numSamples, float threshold) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (data[i] > threshold || data[i] < -threshold)
            return false;

    return true;
}

/** A finite value, or the fallback when it is NaN or infinite. */
template <typename T>
inline T finiteOr (T value, T fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace SampleChecks
