/*
 * Converts a curve between two forms: a full set of band values for each ear, and one shared set
 * plus each ear's offset from it. The perEar flag travels with the offsets, so join can tell a
 * linked curve from separated ears that happen to agree.
 */
#include "curve/EarGains.h"

#include <cmath>
#include <cstddef>

EarGains EarGains::linked (const BandGains& gains) noexcept
{
    EarGains ears;
    ears.left = gains;
    ears.right = gains;
    return ears;
}

EarGains EarGains::separate (const BandGains& leftGains, const BandGains& rightGains) noexcept
{
    if (leftGains == rightGains)
        return linked (leftGains);

    EarGains ears;
    ears.perEar = true;
    ears.left = leftGains;
    ears.right = rightGains;
    return ears;
}

BandGains EarGains::mean() const noexcept
{
    if (! perEar)
        return left;

    BandGains gains {};

    for (std::size_t i = 0; i < gains.size(); ++i)
        gains[i] = 0.5f * (left[i] + right[i]);

    return gains;
}

float EarGains::onParameterGrid (float gainDb) noexcept
{
    // Halves round away from zero: 1.25 becomes 1.3 and -1.25 becomes -1.3.
    return std::round (gainDb * 10.0f) / 10.0f;
}

EarGains::Split EarGains::split() const noexcept
{
    Split parts;

    if (! perEar)
    {
        // A linked curve's values pass through unrounded, even when they lie off the grid.
        parts.shared = left;
        return parts;
    }

    parts.offsets.perEar = true;

    for (std::size_t i = 0; i < parts.shared.size(); ++i)
    {
        // Offsets are measured from the rounded value, so join still gives back each ear, up to
        // float precision: 1.0 and 1.5 give shared 1.3 with offsets -0.3 and +0.2.
        parts.shared[i] = onParameterGrid (0.5f * (left[i] + right[i]));
        parts.offsets.left[i] = left[i] - parts.shared[i];
        parts.offsets.right[i] = right[i] - parts.shared[i];
    }

    return parts;
}

EarGains EarGains::join (const BandGains& shared, const Offsets& offsets) noexcept
{
    if (! offsets.perEar)
        return linked (shared);

    EarGains ears;
    ears.perEar = true;

    for (std::size_t i = 0; i < shared.size(); ++i)
    {
        ears.left[i] = shared[i] + offsets.left[i];
        ears.right[i] = shared[i] + offsets.right[i];
    }

    return ears;
}

bool EarGains::Offsets::operator== (const Offsets& other) const noexcept
{
    return perEar == other.perEar && left == other.left && right == other.right;
}

bool EarGains::operator== (const EarGains& other) const noexcept
{
    // While linked, only left counts, as in mean and split.
    return perEar == other.perEar && left == other.left && (! perEar || right == other.right);
}
