// The processor as a host drives it from three threads at once: the audio thread processing
// blocks, the message thread (the editor and automation) changing parameters and controls,
// and a host thread saving and restoring the state. What must hold here is that the audio stays
// finite and bounded and that every saved chunk restores; the same tests, built with
// ThreadSanitizer (scripts/tsan.sh), are what catches a data race between these threads.
#include "engine/NoiseMode.h"
#include "engine/ParameterIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;

/** Processes blocks of a full-scale tone on its own thread until stopped, recording the
    loudest sample and whether any was not finite. */
class AudioThread
{
public:
    explicit AudioThread (ZadaruzorOvovadidedAudioProcessor& p)
        : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    /** Waits until at least `count` more blocks have run, so every change made before has met
        the audio thread. */
    void waitForBlocks (int count) const
    {
        const auto target = blocks.load() + count;

        while (blocks.load() < target)
            std::this_thread::yield();
    }

    int blocksProcessed() const { return blocks.load(); }
    float loudest() const { return peak.load(); }
    void resetLoudest() { peak = 0.0f; }
    bool allFinite() const { return ! sawNonFinite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                const auto sample = (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * 997.0 / kSampleRate;
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, -sample);
            }

            processor.processBlock (buffer, midi);

            float blockPeak = 0.0f;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < kBlockSize; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);

                    if (! std::isfinite (sample))
                        sawNonFinite = true;
                    else
                        blockPeak = std::max (blockPeak, std::abs (sample));
                }

            peak = std::max (peak.load(), blockPeak);
            ++blocks;
        }
    }

    ZadaruzorOvovadidedAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<float> peak { 0.0f };
    std::atomic<bool> sawNonFinite { false };
    std::thread thread;
};

/** Everything the window can change on the processor, stepped through by `step`. */
void changeEverything (testutils::ProcessorHarness& harness, int step)
{
    auto& processor = *harness;
    const auto band = step % kNumBands;

    harness.set (ParameterIds::band (band), (float) ((step * 7) % 25 - 12));
    harness.set (ParameterIds::masterGain, 0.5f + 0.5f * (float) (step % 2));
    harness.set (ParameterIds::fineTuneMode, (float) ((step / 3) % 2));
    harness.set (ParameterIds::noiseColor, (float) ((step / 5) % 2));

    processor.setNoiseMode (noiseModeFromIndex ((step / 2) % 3));
    processor.setNoiseBand ((step * 5) % kNumBands);
    processor.setBandNoiseWidth (bandNoiseWidthFromIndex (step % 3));
    processor.setBypassCorrections (step % 7 == 0);
    processor.setAuditionActive (step % 4 == 1);
    processor.setAuditionBand ((step * 11) % kNumBands);
    processor.setAuditionMode (step % 2);
    processor.setAuditionBoost (step % 3);
    processor.setAuditionDuck (step % 4);

    BandGains gains {};

    for (int i = 0; i < kNumBands; ++i)
        gains[(size_t) i] = (float) ((i + step) % 9 - 4);

    processor.setNoiseBandGains (gains);
    processor.setStateProperty ("activeCurveName", "Curve " + juce::String (step % 10));

    // "Safe headroom" on and off, its gain worked out again as the processor's timer does.
    processor.setSafeHeadroom ((step / 11) % 2 == 0);
    processor.refreshHeadroom();
}
} // namespace

TEST (ProcessorThreading, AudioStaysFiniteWhileTheWindowChangesEverything)
{
    testutils::ProcessorHarness harness (kSampleRate, kBlockSize);
    auto& processor = *harness;
    AudioThread audio (processor);

    for (int step = 0; step < 600; ++step)
    {
        changeEverything (harness, step);

        if (step % 25 == 0)
            audio.waitForBlocks (1);
    }

    // Then the window leaves a flat curve with nothing sounding but the host's audio: once
    // the chain has settled, the tone comes out as it went in. While the values raced the
    // level is not checked (a band jumping 24 dB between blocks makes transients of its
    // own); afterwards, a chain left ringing or unstable by the race would show here.
    processor.setNoiseMode (NoiseMode::off);
    processor.setAuditionActive (false);
    processor.setBypassCorrections (false);
    harness.set (ParameterIds::fineTuneMode, 0.0f);

    for (int band = 0; band < kNumBands; ++band)
        harness.set (ParameterIds::band (band), 0.0f);

    // A flat curve needs no headroom, once the figure has caught up with it.
    processor.refreshHeadroom();

    audio.waitForBlocks (200);
    audio.resetLoudest();
    audio.waitForBlocks (2);
    audio.resetLoudest();
    audio.waitForBlocks (50);
    audio.stop();

    EXPECT_TRUE (audio.allFinite());
    EXPECT_NEAR (audio.loudest(), 1.0f, 0.05f);
}

TEST (ProcessorThreading, HostSavesAndRestoresWhileAudioRunsAndTheWindowEdits)
{
    testutils::ProcessorHarness harness (kSampleRate, kBlockSize);
    AudioThread audio (*harness);

    juce::MemoryBlock saved;
    harness->getStateInformation (saved);

    // The host's own thread saves as a host does on autosave; restores (a host undo, a
    // preset) come on the message thread, between the window's edits.
    std::atomic<bool> done { false };
    std::atomic<int> unreadable { 0 };
    std::atomic<int> saves { 0 };

    std::thread host ([&] {
        while (! done)
        {
            juce::MemoryBlock chunk;
            harness->getStateInformation (chunk);

            if (juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()) == nullptr)
                ++unreadable;

            ++saves;
        }
    });

    for (int step = 0; step < 400 || saves.load() < 20; ++step)
    {
        changeEverything (harness, step);

        if (step % 40 == 0)
            harness->setStateInformation (saved.getData(), (int) saved.getSize());
    }

    done = true;
    host.join();
    audio.waitForBlocks (4);
    audio.stop();

    EXPECT_EQ (unreadable.load(), 0) << "every chunk the host saved must read back";
    EXPECT_TRUE (audio.allFinite());
}
