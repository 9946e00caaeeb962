// Per-block cost of each processing mode, against a bare 48-biquad loop in the same run, so the
// framework's overhead reads as a ratio that holds on a noisy machine.
#include "engine/BandInteractionSolver.h"
#include "engine/BiquadCascade.h"
#include "engine/CalibrationNoiseGenerator.h"
#include "engine/CorrectionEqualiser.h"
#include "engine/FilterDesign.h"
#include "engine/NoisePower.h"
#include "engine/ParameterIds.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
enum Mode
{
    equaliserPath,
    referenceNoise,
    bandNoise,
    fineTuneAudition,
    equaliserAutomated,
    equaliserPerEar
};

const char* modeName (int mode)
{
    switch (mode)
    {
        case equaliserPath:
            return "EQ";
        case referenceNoise:
            return "Reference";
        case bandNoise:
            return "Band";
        case fineTuneAudition:
            return "FineTuneAudition";
        case equaliserPerEar:
            return "EQ, per-ear curve";
        default:
            return "EQ, band 12 automated every block";
    }
}

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (42);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
}

float curveGain (int band)
{
    return (float) ((band * 5) % 17 - 8) * 0.75f;
}

void runProcessBlock (benchmark::State& state, int mode, double rate, int block)
{
    ZadaruzorOvovadidedAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    auto& tree = processor.getValueTreeState();

    for (int band = 0; band < kNumBands; ++band)
    {
        auto* p = tree.getParameter (ParameterIds::band (band));
        p->setValueNotifyingHost (p->convertTo0to1 (curveGain (band)));
    }

    if (mode == equaliserPerEar)
    {
        // Each ear a little apart from the other at every band: two curves to solve and run.
        BandGains left {}, right {};

        for (size_t band = 0; band < left.size(); ++band)
        {
            left[band] = (float) (band % 3) * 0.5f;
            right[band] = -left[band];
        }

        processor.setEarOffsets (left, right, true);
    }

    if (mode == fineTuneAudition)
    {
        tree.getParameter (ParameterIds::fineTuneMode)->setValueNotifyingHost (1.0f);
        processor.setAuditionBand (12);
        processor.setAuditionActive (true);
    }

    processor.setNoiseBand (12);
    processor.setNoiseMode (mode == referenceNoise ? NoiseMode::reference : (mode == bandNoise ? NoiseMode::band : NoiseMode::off));

    juce::AudioBuffer<float> source (2, block), buffer (2, block);
    fillNoise (source);
    juce::MidiBuffer midi;
    auto* automated = tree.getParameter (ParameterIds::band (12));
    float automatedGain = curveGain (12);

    for (auto _ : state)
    {
        if (mode == equaliserAutomated)
        {
            // A slow sweep, as a host's automation lane sends it: a new value every block.
            automatedGain = automatedGain > 6.0f ? -6.0f : automatedGain + 0.05f;
            automated->setValueNotifyingHost (automated->convertTo0to1 (automatedGain));
        }

        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * block);
    state.SetLabel (modeName (mode));
}

void processBlock (benchmark::State& state)
{
    runProcessBlock (state, (int) state.range (0), (double) state.range (1), (int) state.range (2));
}

/** The EQ path with the correction chain's kernel forced: 1 = portable (baseline x86-64:
    SSE2), 2 = AVX2/FMA. processBlock above runs whichever the CPU selects. */
void eqPathByKernel (benchmark::State& state)
{
    const auto kernel = (BiquadCascade::Kernel) state.range (0);

    if (kernel == BiquadCascade::Kernel::avx2Fma && ! BiquadCascade::cpuHasAvx2Fma())
    {
        state.SkipWithError ("no AVX2/FMA on this CPU");
        return;
    }

    BiquadCascade::forceKernel (kernel);
    runProcessBlock (state, equaliserPath, (double) state.range (1), (int) state.range (2));
    BiquadCascade::forceKernel (BiquadCascade::Kernel::automatic);
    state.SetLabel (kernel == BiquadCascade::Kernel::portable ? "EQ, portable kernel" : "EQ, AVX2/FMA kernel");
}

/** The bare arithmetic: 24 peaking biquads per channel, transposed direct form II. */
void baselineBiquads (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);

    struct Biquad
    {
        float b0, b1, b2, a1, a2;
        float s1 = 0.0f, s2 = 0.0f;
    };

    std::vector<Biquad> filters;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int band = 0; band < kNumBands; ++band)
        {
            const auto raw = FilterDesign::peak (rate, CorrectionEqualiser::bandCentreFrequency (band), 1.2f, curveGain (band));
            const float inv = 1.0f / raw[3];
            filters.push_back ({ raw[0] * inv, raw[1] * inv, raw[2] * inv, raw[4] * inv, raw[5] * inv });
        }
    }

    juce::AudioBuffer<float> source (2, block), buffer (2, block);
    fillNoise (source);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);

        for (int channel = 0; channel < 2; ++channel)
        {
            float* data = buffer.getWritePointer (channel);

            for (int band = 0; band < kNumBands; ++band)
            {
                auto& f = filters[(size_t) (channel * kNumBands + band)];
                float s1 = f.s1, s2 = f.s2;

                for (int i = 0; i < block; ++i)
                {
                    const float x = data[i];
                    const float y = f.b0 * x + s1;
                    s1 = f.b1 * x - f.a1 * y + s2;
                    s2 = f.b2 * x - f.a2 * y;
                    data[i] = y;
                }

                f.s1 = s1;
                f.s2 = s2;
            }
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * block);
    state.SetLabel ("Baseline48Biquads");
}

/** What automating every band costs per block: one full re-solve of the filter gains and 24
    in-place filter designs. */
void coefficientUpdate (benchmark::State& state)
{
    CorrectionEqualiser equaliser;
    equaliser.prepare (48000.0, 512);
    float offset = 0.0f;

    for (auto _ : state)
    {
        offset = offset > 0.5f ? 0.0f : offset + 0.05f;

        for (int band = 0; band < kNumBands; ++band)
            equaliser.setBandGain (band, curveGain (band) + offset);

        equaliser.updateFilters();
        benchmark::ClobberMemory();
    }
}

/** The solve alone for curves of rising difficulty; the zigzag cannot be followed and runs
    to the evaluation bound, so it is the worst case. */
void bandInteractionSolve (benchmark::State& state)
{
    BandGains curve {};

    for (int band = 0; band < kNumBands; ++band)
    {
        switch (state.range (0))
        {
            case 0:
                curve[(size_t) band] = 2.0f;
                break;
            case 1:
                curve[(size_t) band] = curveGain (band);
                break;
            case 2:
                curve[(size_t) band] = (band % 2) != 0 ? 7.0f : 0.0f;
                break;
            default:
                curve[(size_t) band] = (band % 2) != 0 ? 12.0f : -12.0f;
                break;
        }
    }

    BandInteractionSolver solver;
    solver.prepare (48000.0, CorrectionEqualiser::kQ);
    FilterGains gains {};
    int evaluations = 0;

    for (auto _ : state)
    {
        evaluations = solver.solve (curve, gains).evaluations;
        benchmark::DoNotOptimize (gains.data());
    }

    const char* const names[] = { "all +2 dB", "mixed curve", "7 dB steps", "+-12 dB zigzag" };
    state.SetLabel (std::string (names[juce::jlimit (0, 3, (int) state.range (0))]) + ", " + std::to_string (evaluations) + " evaluations");
}

/** What the first band-noise block after a change of band, width or colour adds: the band's
    power from its filters (then cached per band, width and colour). The narrowest, lowest
    band at 96 kHz, pink; the cost does not depend on the band. */
void bandPowerFromFilters (benchmark::State& state)
{
    const auto bandPass = FilterDesign::bandPassSections (96000.0, 20.0, 4.318);

    for (auto _ : state)
        benchmark::DoNotOptimize (NoisePower::bandMeanSquare (bandPass, NoiseColour::pink));
}

/** The calibration noise generator alone, settled, at 48 kHz: reference (0) or band noise
    (1), pink, in a mono or stereo buffer (the generator computes one channel and copies it).
    The label gives the share of real time one channel costs. */
void calibrationNoise (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    const bool band = state.range (0) != 0;
    const int channels = (int) state.range (1);
    const int block = (int) state.range (2);

    CalibrationNoiseGenerator generator;
    generator.setSeed (1);
    generator.prepare (rate, block);
    generator.setBand (3);
    generator.setMode (band ? NoiseMode::band : NoiseMode::reference);
    juce::AudioBuffer<float> buffer (channels, block);

    for (int i = 0; i < 100; ++i)
        generator.process (buffer);

    for (auto _ : state)
    {
        generator.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * block);
    state.counters["realtime_per_channel"] = benchmark::Counter ((double) state.iterations() * block * channels / rate,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (band ? "band noise" : "reference noise");
}
} // namespace

BENCHMARK (processBlock)
    ->ArgNames ({ "mode", "rate", "block" })
    ->ArgsProduct ({ { equaliserPath, referenceNoise, bandNoise, fineTuneAudition, equaliserAutomated, equaliserPerEar }, { 44100, 96000, 192000 }, { 64, 512 } });

BENCHMARK (eqPathByKernel)
    ->ArgNames ({ "kernel", "rate", "block" })
    ->ArgsProduct ({ { (int) BiquadCascade::Kernel::portable, (int) BiquadCascade::Kernel::avx2Fma }, { 44100, 96000 }, { 64, 512 } });

BENCHMARK (baselineBiquads)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ { 44100, 96000, 192000 }, { 64, 512 } });

BENCHMARK (coefficientUpdate);

BENCHMARK (bandInteractionSolve)->ArgName ("curve")->DenseRange (0, 3);

BENCHMARK (bandPowerFromFilters);

BENCHMARK (calibrationNoise)
    ->ArgNames ({ "band", "channels", "block" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 }, { 64, 512 } });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
