#pragma once

/** The timeline of a guided match: the reference, a gap, the band, a gap, round and round,
    each sound faded in and out so that nothing clicks. It decides, sample for sample, which
    sound plays and at what gain; the generator makes the sounds.

    The envelope is a ramp shaped by a smoothstep, so its slope is zero at both ends and it
    never overshoots: the loudest any sample gets is the settled sound itself.

    Audio thread only; plain arithmetic, no allocation. */
class NoiseAlternation
{
public:
    enum Sound : int
    {
        silence = 0,
        reference = 1,
        band = 2
    };

    /** About a second of each sound: long enough for its loudness to build up fully (the ear
        integrates over a few hundred milliseconds) and to be held in memory against the other,
        short enough that the reference is still fresh when the band plays. */
    static constexpr double kSoundSeconds = 1.0;

    /** A short silence between the sounds, so that each is heard as a sound of its own rather
        than as one noise changing colour (which invites judging the change, not the loudness). */
    static constexpr double kGapSeconds = 0.3;

    /** Fades of 20 ms: far too short to change a loudness judged over a second, long enough to
        leave no click even in the highest band. */
    static constexpr double kFadeSeconds = 0.02;

    /** Back to the start: the reference fades in from the first sample. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** The sound under way ends with its fade-out from where its envelope is now; after a gap
        the reference starts again. */
    void restart() noexcept;

    /** The band sound under way fades out now and the next starts after the usual gap; used
        when the band itself changes, which must not happen while it sounds. */
    void endBandSound() noexcept;

    Sound getSound() const noexcept { return segmentSound (segment); }

    /** Samples until the current segment ends (at least 1). */
    int getSamplesLeft() const noexcept { return samplesLeft; }

    /** The envelope for the next sample, moving on by that sample. Call only while the sound is
        not silence. */
    float nextGain() noexcept;

    /** Moves on by `numSamples` without sound (a gap), which must not pass the end of the
        current segment; at its end the next segment starts. */
    void advance (int numSamples) noexcept;

    /** The envelope as it is now (0..1, before shaping). */
    float getEnvelope() const noexcept { return envelope; }

    int getSoundSamples() const noexcept { return soundSamples; }
    int getGapSamples() const noexcept { return gapSamples; }
    int getFadeSamples() const noexcept { return fadeSamples; }

private:
    static Sound segmentSound (int index) noexcept { return index == 0 ? reference : (index == 2 ? band : silence); }
    void startSegment (int index) noexcept;
    void fadeOutNow() noexcept;

    int soundSamples = 44100;
    int gapSamples = 13230;
    int fadeSamples = 882;
    float fadeStep = 1.0f / 882.0f;

    // 0 reference, 1 gap, 2 band, 3 gap.
    int segment = 0;
    int samplesLeft = 44100;
    float envelope = 0.0f;
    bool restartPending = false;
};
