#pragma once

#include "engine/FilterDesign.h"

#include <cstddef>

/** The steep band-pass (FilterDesign::bandPassSections) run on one signal: three biquads in
    transposed direct form II, coefficients and state in double precision. At 192 kHz the
    lowest band's poles sit within 1e-4 of z = 1, where float coefficients would move the
    centre by several per cent.

    Audio thread only; never allocates. */
class BandPassFilter
{
public:
    /** Takes new sections and clears the state (the old state would ring into the new band). */
    void setSections (const FilterDesign::BandPassSections& newSections) noexcept;

    const FilterDesign::BandPassSections& getSections() const noexcept { return sections; }

    void reset() noexcept;

    /** Filters in place; a state that has become non-finite is cleared at the end of the block. */
    void process (float* samples, int numSamples) noexcept;

    float processSample (float input) noexcept
    {
        double x = input;

        for (std::size_t k = 0; k < sections.size(); ++k)
        {
            const auto& c = sections[k];
            auto& s = state[k];
            const double y = c.b0 * x + s[0];
            s[0] = c.b1 * x - c.a1 * y + s[1];
            s[1] = c.b2 * x - c.a2 * y;
            x = y;
        }

        return (float) x;
    }

    /** After a block run through processSample: what process does at a block's end. */
    void endBlock() noexcept;

    /** Clears state values too small to matter, so a fading tail never turns denormal. */
    void snapToZero() noexcept;

private:
    FilterDesign::BandPassSections sections {};
    std::array<std::array<double, 2>, FilterDesign::kBandPassSections> state {};
};
