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

/** A biquad normalised so that a0 = 1, in double precision. The correction chain runs these:
    at 192 kHz and above the lowest bands' poles sit so close to z = 1 that float coefficients
    no longer describe the bell (band 0 at +12 dB came out at +8.8 dB at 384 kHz). */
struct PreciseBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    bool isIdentity() const noexcept { return b0 == 1.0 && b1 == a1 && b2 == a2; }
};

/** Fraction of the sample rate used in place of a band-pass centre that is not below Nyquist. */
constexpr double kHighestBandPassFraction = 0.49;

Raw unity() noexcept;

/** gainDb above -100 gives the factor 10^(gainDb/20), anything else a factor of 0 (a notch). */
Raw peak (double sampleRate, double frequency, float q, float gainDb) noexcept;

/** The Q that gives a cookbook bell at this frequency the bandwidth the analog bell has:
    q x sin(w0) / w0. The bilinear transform squeezes bells towards Nyquist (at 48 kHz a Q 1.2
    bell at 20 kHz is five times narrower than at low frequencies), which left a 3 dB dip
    between the two top bands; below a few kHz the two are the same. */
double warpCompensatedQ (double sampleRate, double frequency, double q) noexcept;

/** The cookbook peaking design in double precision; identity for a frequency not below Nyquist
    and for a gain of exactly 0 dB. */
PreciseBiquad peakPrecise (double sampleRate, double frequency, double q, double gainDb) noexcept;

Raw bandPass (double sampleRate, double frequency, float q) noexcept;

/** Sections of the steep band-pass that the calibration noise and the audition play. */
constexpr int kBandPassSections = 3;
using BandPassSections = std::array<PreciseBiquad, kBandPassSections>;

/** A sixth-order Butterworth band-pass (three biquads, 0 dB at the centre) with the same -3 dB
    edges as the cookbook band-pass of this Q: the cookbook design is the second-order member of
    the same family, so a width named by its Q keeps its bandwidth, while the skirts fall three
    times as steeply (18 dB per octave far out instead of 6). Edges and centre are prewarped as
    the cookbook prewarps its centre, so the match holds up to Nyquist. A centre not below Nyquist
    is placed at kHighestBandPassFraction of the rate, as bandPass() does; a rate or Q that is
    not positive gives identity sections. */
BandPassSections bandPassSections (double sampleRate, double frequency, double q) noexcept;

/** True when a cookbook design at this frequency is well-formed. */
bool isBelowNyquist (double sampleRate, double frequency) noexcept;
} // namespace FilterDesign
