// Proves that processBlock never touches the heap once the processor is prepared, in every
// mode, while every band parameter is automated and the control values keep changing.
#include "engine/ParameterIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Replaces the program's global operator new and delete so that requests made through them reach
// two helpers, which count a request only while the calling thread has its flag raised.
// CountAllocations raises that flag for one scope. The first test shows that the counter responds;
// the second runs one processor through a table of modes and compares the counter before and after
// each block. Buffers, parameter lookups and message-thread work stay outside the counted scope.
thread_local bool countingOnThisThread = false;
// Shared by all threads, hence atomic, and never cleared by the scope itself: a test zeroes it or
// compares it with an earlier reading.
std::atomic<int> allocationsWhileCounting { 0 };

void* allocate (std::size_t size)
{
    if (countingOnThisThread)
        allocationsWhileCounting.fetch_add (1);

    // malloc (0) may return null, which would be taken for exhausted memory here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingOnThisThread)
        allocationsWhileCounting.fetch_add (1);

    const auto align = static_cast<std::size_t> (alignment);

    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become 128.
    if (void* p = std::aligned_alloc (align, ((size + align - 1) / align) * align))
        return p;

    throw std::bad_alloc();
}

// Scopes must not be nested on one thread: the destructor clears the flag outright, so the end of
// an inner scope would also stop the outer one counting.
struct CountAllocations
{
    CountAllocations() { countingOnThisThread = true; }
    ~CountAllocations() { countingOnThisThread = false; }
};
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
// The language picks the align_val_t forms for types aligned more strictly than plain new
// guarantees; without them such requests would go uncounted.
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
// Memory from malloc and from aligned_alloc is both released by free, so every form of delete can
// ignore its size and alignment arguments. Releases are not counted.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

// Guards the test below against passing only because the counter is dead: one new must count as
// exactly one, and its delete as nothing.
TEST (RealtimeSafety, CounterSeesAllocations)
{
    allocationsWhileCounting = 0;
    {
        CountAllocations counting;
        auto* p = new int (3);
        delete p;
    }
    EXPECT_EQ (allocationsWhileCounting.load(), 1);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesInAnyModeUnderAutomation)
{
    constexpr int kBlock = 256;
    testutils::ProcessorHarness harness (48000.0, kBlock);
    auto& p = *harness;
    ASSERT_TRUE (p.holdsSingleInstance());

    // Gathered before any counting, so the vector's growth and the lookups by ID are not charged
    // to a block.
    std::vector<juce::RangedAudioParameter*> bands;

    for (int i = 0; i < kNumBands; ++i)
        bands.push_back (&harness.parameter (ParameterIds::band (i)));

    auto& fineTune = harness.parameter (ParameterIds::fineTuneMode);
    auto& colour = harness.parameter (ParameterIds::noiseColor);
    auto& master = harness.parameter (ParameterIds::masterGain);

    // What a host's automation does on the audio thread.
    auto automate = [] (juce::RangedAudioParameter& param, float normalised) {
        // setValue does not call the listeners by itself, so the second call is what passes the
        // change on to them.
        param.setValue (normalised);
        param.sendValueChangedMessageToListeners (normalised);
    };

    struct Step
    {
        const char* what;
        NoiseMode noiseMode;
        bool fineTuneOn, bypass, audition, silent;
        int channels, samples;
        bool hostBypass = false;
        int repeats = 4;
    };

    // The order matters, because one processor plays all rows and carries its state from each into
    // the next: "audition fading out" needs the audition of the row before it, and "stereo again"
    // follows the mono rows. 700 blocks of 256 samples last about 3.7 s at 48 kHz.
    const Step steps[] = {
        { "equaliser", NoiseMode::off, false, false, false, false, 2, kBlock },
        { "reference noise", NoiseMode::reference, false, false, false, false, 2, kBlock },
        { "band noise", NoiseMode::band, false, false, false, false, 2, kBlock },
        // Long enough for every segment of the alternation, a band change while the band
        // sounds and a restart.
        { "alternation", NoiseMode::alternate, false, false, false, false, 2, kBlock, false, 700 },
        { "alternation, odd blocks", NoiseMode::alternate, false, false, false, false, 2, 100 },
        // The band through the correction: the scratch buffer and the views of it.
        { "verification", NoiseMode::verify, false, false, false, false, 2, kBlock, false, 700 },
        { "verification, odd blocks", NoiseMode::verify, false, false, false, false, 2, 100 },
        { "verification, mono", NoiseMode::verify, false, false, false, false, 1, kBlock },
        { "fine-tune", NoiseMode::off, true, false, false, false, 2, kBlock },
        { "fine-tune, flat", NoiseMode::off, true, true, false, false, 2, kBlock },
        { "fine-tune, audition", NoiseMode::off, true, false, true, false, 2, kBlock },
        { "fine-tune, audition fading out", NoiseMode::off, true, true, false, false, 2, 100 },
        { "silence", NoiseMode::off, false, false, false, true, 2, kBlock },
        { "fine-tune silence", NoiseMode::off, true, false, true, true, 2, kBlock },
        { "mono equaliser", NoiseMode::off, false, false, false, false, 1, kBlock },
        { "mono fine-tune audition", NoiseMode::off, true, false, true, false, 1, 64 },
        { "stereo again", NoiseMode::off, true, false, true, false, 2, kBlock },
        { "host bypass", NoiseMode::off, false, false, false, false, 2, kBlock, true },
        { "host bypass, fine-tune audition", NoiseMode::off, true, false, true, false, 2, 100, true },
        { "host bypass ends", NoiseMode::off, false, false, false, false, 2, kBlock },
    };

    // Both hold kBlock samples per channel, so no row may ask for a longer block.
    juce::AudioBuffer<float> stereo (2, kBlock), mono (1, kBlock);
    juce::Random random (5);
    allocationsWhileCounting = 0;
    int blockIndex = 0;

    // Rounds 1 and 3 play a per-ear curve (set on the message thread, as the window does);
    // rounds 2 and 3 run with "Safe headroom" on, its gain gliding after the automated curve,
    // and the message thread working the gain out again between blocks as its timer does.
    BandGains leftOffsets {}, rightOffsets {};

    // Offsets cycle through -2 to 2 with the right ear mirroring the left: index 4 gives 2 and -2.
    for (size_t g = 0; g < leftOffsets.size(); ++g)
    {
        leftOffsets[g] = (float) (g % 5) - 2.0f;
        rightOffsets[g] = -leftOffsets[g];
    }

    for (int round = 0; round < 4; ++round)
    {
        if (round % 2 == 1)
            p.setEarOffsets (leftOffsets, rightOffsets, true);
        else
            p.setEarOffsets ({}, {}, false);

        p.setSafeHeadroom (round >= 2);

        for (const auto& step : steps)
        {
            for (int repeat = 0; repeat < step.repeats; ++repeat, ++blockIndex)
            {
                auto& storage = step.channels == 1 ? mono : stereo;
                // Wraps the storage allocated above instead of owning samples, which lets each row
                // choose its own channel count and length.
                juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), step.channels, step.samples);

                for (int c = 0; c < step.channels; ++c)
                    for (int i = 0; i < step.samples; ++i)
                        buffer.setSample (c, i, step.silent ? 0.0f : random.nextFloat() - 0.5f);

                if (p.isSafeHeadroomOn())
                    p.refreshHeadroom();

                // Read afresh for each block, so a failure is reported for the block that caused
                // it and does not spill into later ones.
                const int startBefore = allocationsWhileCounting.load();
                {
                    // The scope closes before the expectation below, whose message may itself
                    // allocate.
                    CountAllocations counting;

                    // Yields normalised values from 0 to 1 that differ between neighbouring bands:
                    // block 10, band 2 gives 76 % 101, or 0.76.
                    for (size_t b = 0; b < bands.size(); ++b)
                        automate (*bands[b], (float) ((blockIndex * 7 + (int) b * 3) % 101) / 100.0f);

                    automate (fineTune, step.fineTuneOn ? 1.0f : 0.0f);
                    automate (colour, (float) (blockIndex % 2));
                    automate (master, 0.25f + 0.5f * (float) (blockIndex % 3) / 2.0f);

                    // The setters are called inside the counted scope, so they are held to the
                    // same rule as the processing.
                    p.setNoiseMode (step.noiseMode);
                    p.setNoiseBand (blockIndex % kNumBands);
                    p.setBandNoiseWidth (bandNoiseWidthFromIndex (blockIndex % 3));
                    p.setBypassCorrections (step.bypass);
                    p.setAuditionActive (step.audition);
                    p.setAuditionBand ((blockIndex * 5) % kNumBands);
                    p.setAuditionMode (blockIndex % 2);
                    p.setAuditionBoost (blockIndex % 3);
                    p.setAuditionDuck (blockIndex % 4);
                    p.setSelectedEar (earFromIndex (blockIndex % 3));

                    // blockIndex runs on across rows and rounds. In the first round the
                    // alternation row covers blocks 12 to 711, so restarts at 250 and 500 fall in
                    // the middle of it.
                    if (blockIndex % 250 == 0)
                        p.restartAlternation();

                    BandGains gains {};
                    for (size_t g = 0; g < gains.size(); ++g)
                        gains[g] = (float) ((blockIndex + (int) g) % 25 - 12);
                    p.setNoiseBandGains (gains);

                    if (step.hostBypass)
                        p.processBlockBypassed (buffer, harness.midi);
                    else
                        harness.process (buffer);
                }

                EXPECT_EQ (allocationsWhileCounting.load(), startBefore) << step.what << ", round " << round;
            }
        }
    }
}
