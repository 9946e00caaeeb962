/*
 * Runs a signal through the sections in place, then tidies the state at the end of the block, so
 * neither non-finite values nor tiny residues are carried into the next one.
 */
#include "engine/BandPassFilter.h"

#include <cmath>

void BandPassFilter::setSections (const FilterDesign::BandPassSections& newSections) noexcept
{
    sections = newSections;
    reset();
}

void BandPassFilter::reset() noexcept
{
    for (auto& s : state)
        s = { 0.0, 0.0 };
}

void BandPassFilter::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = processSample (samples[i]);

    endBlock();
}

void BandPassFilter::endBlock() noexcept
{
    for (const auto& s : state)
    {
        if (! std::isfinite (s[0]) || ! std::isfinite (s[1]))
        {
            // One section feeds the next and the recursion would keep a bad value, so all sections
            // are cleared together.
            reset();
            break;
        }
    }

    snapToZero();
}

void BandPassFilter::snapToZero() noexcept
{
    for (auto& s : state)
        for (auto& value : s)
            if (std::abs (value) < 1.0e-15)
                value = 0.0;
}
