#include "curve/EarGains.h"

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

bool EarGains::operator== (const EarGains& other) const noexcept
{
    return perEar == other.perEar && left == other.left && (! perEar || right == other.right);
}
