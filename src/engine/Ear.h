#pragma once

/** Which ear a control acts on: both (a linked curve, the noise in both ears), or one of the
    headphones' ears, heard on output channel 0 (left) and 1 (right). */
enum class Ear : int
{
    both = 0,
    left = 1,
    right = 2
};

/** The output channel of a single ear; both ears start at the left one. */
constexpr int outputChannel (Ear ear) noexcept
{
    return ear == Ear::right ? 1 : 0;
}

/** The ear output channel 0 or 1 is heard in. */
constexpr Ear earOfChannel (int channel) noexcept
{
    return channel == 1 ? Ear::right : Ear::left;
}

/** An ear from a number that crossed a boundary (a list box's item, a stored word); anything
    out of range counts as both. */
constexpr Ear earFromIndex (int index) noexcept
{
    return index == 1 ? Ear::left : (index == 2 ? Ear::right : Ear::both);
}

constexpr int earIndex (Ear ear) noexcept
{
    return static_cast<int> (ear);
}
