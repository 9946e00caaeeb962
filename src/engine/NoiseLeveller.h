#pragma once

/** The gain that holds a noise signal at a target RMS of 0.1 (-20 dBFS), from the signal's
    mean square as its filters give it (NoisePower), not as measured.

    The gain is fixed while the signal stays the same, so the level wanders exactly as much as
    the noise itself does. A gain that followed a measurement would chase the noise's own
    envelope: a band a few hertz wide changes its power over seconds, and a block-wise leveller
    smoothing over 0.3 s moved the lowest bands' gain by several dB while long settled.

    The gain is clamped, so the weakest raw signals (white noise in the narrowest lowest bands)
    stay below the target. The clamp is 6 x sqrt(1.5): the band noise's second-order band-pass
    passed 1.5 times the noise power of the sixth-order one of the same -3 dB width, and with
    a clamp of 6 set which bands fell short and by how much; this clamp keeps those levels. */
class NoiseLeveller
{
public:
    static constexpr float kTargetMeanSquare = 0.1f * 0.1f;
    static constexpr float kMaxGain = 7.3484692f; // 6 x sqrt(1.5)

    /** Back to the state after construction: gain 1, no mean square known. */
    void reset() noexcept;

    /** Takes the mean square of the signal to level; the gain jumps to the value that levels
        it. A value that is not finite or is negative is ignored. */
    void setMeanSquare (double expectedMeanSquare) noexcept;

    float getGain() const noexcept { return gain; }
    double getMeanSquare() const noexcept { return meanSquare; }

private:
    double meanSquare = 0.0;
    float gain = 1.0f;
};
