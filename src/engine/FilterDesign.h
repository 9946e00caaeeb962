#pragma once

#include <array>

/** Biquad designs that never allocate and never go unstable.

    Both return the six raw coefficients (b0, b1, b2, a0, a1, a2) of the RBJ cookbook designs,
    ready to be assigned into an existing juce::dsp::IIR::Coefficients object, which is how
    the audio thread updates filters without touching the heap.

    A centre frequency that is not below Nyquist (band 23 at 32 kHz, most bands at the odd
    rates validators try) would give the cookbook design poles outside the unit circle:
    - a peaking band there is made transparent (its content cannot exist at that rate);
    - a band-pass there is designed just below Nyquist, so the band still plays the top
      of the spectrum rather than going silent or unstable. */
namespace FilterDesign
{
using Raw = std::array<float, 6>;

/** Fraction of the sample rate used in place of a band-pass centre that is not below Nyquist. */
constexpr double kHighestBandPassFraction = 0.49;

Raw unity() noexcept;

/** gainDb above -100 gives the factor 10^(gainDb/20), anything else a factor of 0 (a notch). */
Raw peak (double sampleRate, double frequency, float q, float gainDb) noexcept;

Raw bandPass (double sampleRate, double frequency, float q) noexcept;

/** True when a cookbook design at this frequency is well-formed. */
bool isBelowNyquist (double sampleRate, double frequency) noexcept;
} // namespace FilterDesign
