#pragma once

/** Holds a noise signal at a target RMS of 0.1 (-20 dBFS) with a block-wise gain.

    Each update measures one block's mean square, smooths it with a 0.3 s time constant and
    moves the gain towards the level-correcting value with a 0.08 s time constant. The time
    constants are counted in prepared blocks, so a prepared block size of 0 levels every
    block on its own mean square alone. The gain is clamped to 0..6. */
class NoiseLeveller
{
public:
    static constexpr float kTargetMeanSquare = 0.1f * 0.1f;
    static constexpr float kMaxGain = 6.0f;

    void prepare (double sampleRate, int blockSize) noexcept;

    /** Measures numSamples samples and returns the gain for this block. */
    float update (const float* samples, int numSamples) noexcept;

    /** Starts from a known mean square, as if it had been measured for a long time: the
        smoothed mean square takes it and the gain jumps to the value that levels it. Used
        when the signal changes (another band, width or colour), so the gain never carries
        over from a signal of another level. A value that is not finite is ignored. */
    void seed (double expectedMeanSquare) noexcept;

    float getGain() const noexcept { return gain; }
    float getSmoothedMeanSquare() const noexcept { return smoothedMeanSquare; }

private:
    double sampleRate = 44100.0;
    int blockSize = 0;
    double meanSquareCoefficient = 0.0; // a: weight of the previous smoothed mean square
    double gainCoefficient = 0.0;       // b: weight of the previous gain
    float smoothedMeanSquare = 1.0e-6f;
    float gain = 1.0f;
};
