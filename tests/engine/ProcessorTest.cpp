#include "engine/ParameterIds.h"
#include "support/AudioTestUtils.h"
#include "support/BandAudibility.h"
#include "support/MessagePump.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

using testutils::ProcessorHarness;

namespace
{
void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, int seed = 3)
{
    juce::Random random (seed);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
}

/** Runs the processor for `seconds`, its input noise (which the calibration noise must
    replace), and returns channel 0 after the first 0.25 s. */
std::vector<float> playNoise (ProcessorHarness& harness, double sampleRate, double seconds)
{
    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<float> out;
    const int blocks = (int) (seconds * sampleRate / 512.0);
    const int skipped = (int) (0.25 * sampleRate / 512.0);

    for (int b = 0; b < blocks; ++b)
    {
        fillNoise (buffer, 0.5f, 100 + b);
        harness.process (buffer);

        if (b >= skipped)
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }

    return out;
}

double rmsDb (const std::vector<float>& signal)
{
    return testutils::toDb (testutils::rms (signal.data(), (int) signal.size()));
}

/** Mean power density (per hertz) of the spectrum between two frequencies, in dB. */
double densityDb (const testutils::PowerSpectrum& spectrum, double low, double high)
{
    double sum = 0.0;
    int bins = 0;

    for (size_t k = 1; k < spectrum.power.size(); ++k)
    {
        const double f = (double) k * spectrum.binWidth;

        if (f >= low && f < high)
        {
            sum += spectrum.power[k];
            ++bins;
        }
    }

    return 10.0 * std::log10 (sum / std::max (1, bins) / spectrum.binWidth);
}

bool isExactSilence (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (c, i) != 0.0f)
                return false;

    return true;
}
} // namespace

TEST (Processor, IdentityBusesAndParameters)
{
    ProcessorHarness harness;
    auto& p = *harness;

    EXPECT_EQ (p.getName(), "Sonvel");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_TRUE (std::isinf (p.getTailLengthSeconds()));
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create5point1());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::quadraphonic();
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout));

    struct Expected
    {
        juce::String id, name;
        float min, max, def;
    };

    std::vector<Expected> expected {
        { "masterGain", "Master Gain", 0.0f, 1.0f, 0.75f },
        { "fineTuneMode", "Fine-Tune With Music", 0.0f, 1.0f, 0.0f },
        { "instructionsVisible", "Instructions Visible", 0.0f, 1.0f, 1.0f },
        { "noiseColor", "Noise Color", 0.0f, 1.0f, 0.0f },
    };

    for (int i = 0; i < 24; ++i)
        expected.push_back ({ "band" + juce::String (i), "Band " + juce::String (i), -12.0f, 12.0f, 0.0f });

    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 28);

    for (int i = 0; i < 28; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        const auto& e = expected[(size_t) i];
        EXPECT_EQ (ranged->getParameterID(), e.id);
        EXPECT_EQ (ranged->getName (100), e.name);
        EXPECT_EQ (ranged->getNormalisableRange().start, e.min) << e.id;
        EXPECT_EQ (ranged->getNormalisableRange().end, e.max) << e.id;
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), e.def) << e.id;
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_EQ (ranged->getLabel(), "");
    }

    EXPECT_EQ (p.getValueTreeState().getParameterRange ("masterGain").interval, 0.001f);
    EXPECT_EQ (p.getValueTreeState().getParameterRange ("band7").interval, 0.1f);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (params[3])->choices, juce::StringArray ("Pink", "White"));
}

TEST (Processor, ControlInterfaceClampsAsDocumented)
{
    ProcessorHarness harness;
    auto& p = *harness;
    const auto& control = p.getControlBlock();

    p.setNoiseBand (30);
    EXPECT_EQ (control.noiseBand.load(), 23);
    p.setNoiseBand (-4);
    EXPECT_EQ (control.noiseBand.load(), 0);
    p.setAuditionDuck (-1);
    EXPECT_EQ (control.auditionDuck.load(), 0);
    p.setAuditionDuck (9);
    EXPECT_EQ (control.auditionDuck.load(), 3);
    p.setAuditionBoost (5);
    EXPECT_EQ (control.auditionBoost.load(), 2);
    p.setAuditionMode (-2);
    EXPECT_EQ (control.auditionMode.load(), 0);
    p.setAuditionBand (99);
    EXPECT_EQ (control.auditionBand.load(), 23);

    // Stored as given, clamped where it is read.
    p.setBandNoiseWidth (static_cast<BandNoiseWidth> (7));
    EXPECT_EQ (bandNoiseWidthIndex (control.bandNoiseWidth.load()), 7);
    p.setNoiseMode (NoiseMode::band);
    juce::AudioBuffer<float> buffer (2, 64);
    harness.process (buffer);
    EXPECT_EQ (p.getNoiseGenerator().getWidth(), BandNoiseWidth::thirdOctave);
}

TEST (Processor, PrepareReplacesNonsenseAndStopsTheNoise)
{
    ProcessorHarness harness;
    auto& p = *harness;
    p.setNoiseMode (NoiseMode::reference);
    p.prepareToPlay (0.0, 0);

    EXPECT_EQ (p.getPreparedSampleRate(), 44100.0);
    EXPECT_EQ (p.getPreparedBlockSize(), 1);
    EXPECT_EQ (p.getControlBlock().requestedNoiseMode.load(), NoiseMode::off);
    EXPECT_EQ (p.getFineTuneMixer().getRampLengthSamples(), 220);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    harness.process (buffer);
    EXPECT_TRUE (isExactSilence (buffer));
}

TEST (Processor, ReportsNoLatencyInAnyModeOnceItPlays)
{
    // A host compensates what the processor reports, read whenever it likes (most after the
    // first blocks). The chain is minimum-phase and the fades work in place, so the report is
    // 0 at every rate, in every mode, before and after processing.
    for (const double rate : { 44100.0, 96000.0 })
    {
        ProcessorHarness harness (rate, 256);
        auto& p = *harness;
        EXPECT_EQ (p.getLatencySamples(), 0) << rate << " Hz, after prepare";

        juce::AudioBuffer<float> buffer (2, 256);
        juce::Random random (3);

        const auto playBlocks = [&] (const char* mode) {
            for (int block = 0; block < 4; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

                harness.process (buffer);
            }

            EXPECT_EQ (p.getLatencySamples(), 0) << rate << " Hz, " << mode;
        };

        harness.set ("band7", 6.0f);
        playBlocks ("correcting the host's audio");
        harness.set ("fineTuneMode", 1.0f);
        playBlocks ("fine-tune mode");
        p.setAuditionActive (true);
        playBlocks ("auditioning a band");
        p.setAuditionActive (false);
        harness.set ("fineTuneMode", 0.0f);
        p.setNoiseMode (NoiseMode::reference);
        playBlocks ("reference noise");
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.getLatencySamples(), 0) << rate << " Hz, prepared again";
    }
}

TEST (Processor, NoiseReplacesTheInputAndFollowsMasterGainColourAndBand)
{
    // What comes out, measured: the reference at 0.1 x Master Gain RMS (-22.5 dBFS at the
    // default 0.75), pink falling 3 dB per octave and white flat, the band noise centred on
    // its band with its width's edges and the band's gain, silence at level 0, and the host's
    // audio untouched in fine-tune mode. The input (loud noise) never leaks through.
    constexpr double kRate = 48000.0;
    ProcessorHarness harness (kRate, 512);
    auto& p = *harness;
    const double octaves[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

    p.setNoiseMode (NoiseMode::reference);
    const auto pink = playNoise (harness, kRate, 6.0);
    EXPECT_EQ (p.getAppliedNoiseMode(), NoiseMode::reference);
    EXPECT_NEAR (rmsDb (pink), -22.5, 0.3); // six seconds of pink noise vary by about 0.1 dB
    EXPECT_NEAR (p.getCalibrationBalance().referenceRmsDbfs (0.75f), -22.5, 0.01) << "the level the window shows is the level that plays";

    const auto pinkSpectrum = testutils::measureSpectrum (pink, kRate, 14);

    for (double f : octaves)
        EXPECT_NEAR (densityDb (pinkSpectrum, f / 1.26, f * 1.26) - densityDb (pinkSpectrum, 707.0, 1414.0), -10.0 * std::log10 (f / 1000.0), 1.0)
            << "pink at " << f << " Hz";

    harness.set (ParameterIds::noiseColor, 1.0f);
    const auto white = playNoise (harness, kRate, 6.0);
    EXPECT_NEAR (rmsDb (white), -22.5, 0.3);
    const auto whiteSpectrum = testutils::measureSpectrum (white, kRate, 14);

    for (double f : octaves)
        EXPECT_NEAR (densityDb (whiteSpectrum, f / 1.26, f * 1.26), densityDb (whiteSpectrum, 707.0, 1414.0), 1.0) << "white at " << f << " Hz";

    // Balanced bands play the reference lower by the listening level's scale; the level the
    // window shows for a setting follows.
    CalibrationBalance quieter;
    quieter.balanced = true;
    quieter.sampleRate = kRate;
    quieter.referenceScaleDb = ListeningLevel::referenceScaleDb (ListeningLevel::kModerate);
    p.setCalibrationBalance (quieter);
    harness.set (ParameterIds::masterGain, 0.5f);
    const auto scaled = playNoise (harness, kRate, 6.0);
    EXPECT_NEAR (rmsDb (scaled), -20.0 - 6.02 - 18.0, 0.3);
    EXPECT_NEAR (p.getCalibrationBalance().referenceRmsDbfs (0.5f), rmsDb (scaled), 0.3);
    EXPECT_EQ (p.getCalibrationBalance().referenceRmsDbfs (0.0f), -std::numeric_limits<float>::infinity());
    p.setCalibrationBalance ({});

    harness.set (ParameterIds::masterGain, 0.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 0.5f);
    harness.process (buffer);
    EXPECT_TRUE (isExactSilence (buffer)); // level 0 silences the noise, input discarded

    // Band 9 (298 Hz) at +5 dB, white, full level: the band's RMS is the reference's plus
    // 5 dB. Its shape is read from power per unit of log-frequency, on which scale the
    // band-pass is symmetric: the centroid sits on the band's centre, and the share of power
    // between the -3 dB edges of Q 1.2 is the sixth-order Butterworth band's (0.875; the
    // octave width gives 0.934, the 1/3-octave width 1.0, a second-order band 0.618). Both
    // sum over a hundred bins and hardly move between runs (the noise starts afresh from its random key).
    harness.set (ParameterIds::masterGain, 1.0f);
    BandGains gains {};
    gains[9] = 5.0f;
    p.setNoiseBandGains (gains);
    p.setNoiseBand (9);
    p.setNoiseMode (NoiseMode::band);
    const auto band = playNoise (harness, kRate, 8.0);
    EXPECT_NEAR (rmsDb (band), -20.0 + 5.0, 0.3);

    const double centre = exactBandCentreFrequency (9);
    const auto [low, high] = testutils::bandPassEdges (kRate, centre, 1.2);
    const auto bandSpectrum = testutils::measureSpectrum (band, kRate, 15);
    double total = 0.0, logMoment = 0.0, inside = 0.0;

    for (size_t k = 1; k < bandSpectrum.power.size(); ++k)
    {
        const double f = (double) k * bandSpectrum.binWidth;

        if (f < centre / 8.0 || f > centre * 8.0)
            continue;

        const double w = bandSpectrum.power[k] / f;
        total += w;
        logMoment += w * std::log (f);
        inside += (f >= low && f <= high) ? w : 0.0;
    }

    double expectedTotal = 0.0, expectedInside = 0.0;

    for (int i = 0; i < 20000; ++i)
    {
        const double ratio = std::exp (std::log (8.0) * (2.0 * (i + 0.5) / 20000.0 - 1.0));
        const double detuning = 1.2 * (ratio - 1.0 / ratio);
        const double response = 1.0 / (1.0 + std::pow (detuning, 6.0));
        expectedTotal += response;
        expectedInside += (ratio >= low / centre && ratio <= high / centre) ? response : 0.0;
    }

    EXPECT_NEAR (std::exp (logMoment / total) / centre, 1.0, 0.02);
    EXPECT_NEAR (inside / total, expectedInside / expectedTotal, 0.025);
    EXPECT_LT (densityDb (bandSpectrum, centre * 3.8, centre * 4.2) - densityDb (bandSpectrum, centre / 1.05, centre * 1.05), -30.0);
    EXPECT_LT (densityDb (bandSpectrum, centre / 4.2, centre / 3.8) - densityDb (bandSpectrum, centre / 1.05, centre * 1.05), -30.0);

    // Fine-tune mode forces the noise off: the block goes through the fine-tune path.
    harness.set (ParameterIds::fineTuneMode, 1.0f);
    fillNoise (buffer, 0.5f);
    juce::AudioBuffer<float> input (buffer);
    harness.process (buffer);
    EXPECT_EQ (p.getAppliedNoiseMode(), NoiseMode::off);

    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1.0e-5f);
}

TEST (Processor, MasterGainNeverScalesHostAudio)
{
    ProcessorHarness harness;
    juce::AudioBuffer<float> buffer (2, 512);

    for (const float gain : { 0.0f, 1.0f })
    {
        harness.set (ParameterIds::masterGain, gain);
        fillNoise (buffer, 0.5f);
        juce::AudioBuffer<float> input (buffer);
        harness.process (buffer);

        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (1, i), input.getSample (1, i), 1.0e-5f);
    }
}

TEST (Processor, DigitalSilenceAndEmptyBlocksAreLeftUntouched)
{
    ProcessorHarness harness;
    auto& p = *harness;
    harness.set (ParameterIds::band (3), 12.0f);

    for (const bool fineTune : { false, true })
    {
        harness.set (ParameterIds::fineTuneMode, fineTune ? 1.0f : 0.0f);
        p.setAuditionActive (fineTune);

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        buffer.setSample (0, 10, 1.0e-8f);
        buffer.setSample (1, 20, -5.0e-9f);
        harness.process (buffer);
        EXPECT_EQ (buffer.getSample (0, 10), 1.0e-8f);
        EXPECT_EQ (buffer.getSample (1, 20), -5.0e-9f);
        EXPECT_EQ (p.getEqualiser().getBandGain (3), 12.0f); // gains still follow the parameters
    }

    // A zero-length block changes nothing, not even the applied noise mode.
    harness.set (ParameterIds::fineTuneMode, 0.0f);
    p.setNoiseMode (NoiseMode::reference);
    juce::AudioBuffer<float> empty (2, 0);
    harness.process (empty);
    EXPECT_EQ (p.getAppliedNoiseMode(), NoiseMode::off);
}

TEST (Processor, SilentBlocksDoNotAdvanceTheFilters)
{
    // The output after a silent block must continue exactly as if the silent block had never
    // been sent: the filters' state did not move.
    ProcessorHarness harness;
    harness.set (ParameterIds::band (8), 9.0f);

    CorrectionEqualiser reference;
    reference.prepare (44100.0, 256);
    reference.setBandGain (8, harness.get (ParameterIds::band (8)));

    juce::AudioBuffer<float> buffer (2, 256), expected (2, 256), silence (2, 256);
    juce::int64 phase = 0;

    for (int block = 0; block < 6; ++block)
    {
        if (block == 3)
        {
            silence.clear();
            harness.process (silence);
        }

        testutils::fillSine (buffer, 221.0, 44100.0, 0.4f, phase);
        expected.makeCopyOf (buffer);
        harness.process (buffer);
        reference.process (expected);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (0, i), expected.getSample (0, i)) << "block " << block;
    }
}

TEST (Processor, NonFiniteParameterValuesCountAsDefaults)
{
    ProcessorHarness harness;
    auto& p = *harness;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // What a host sending a NaN normalised value leaves in the raw parameter values.
    p.getValueTreeState().getRawParameterValue ("band6")->store (nan);
    p.getValueTreeState().getRawParameterValue ("masterGain")->store (nan);
    p.getValueTreeState().getRawParameterValue ("noiseColor")->store (nan);

    juce::AudioBuffer<float> buffer (2, 256);
    fillNoise (buffer, 0.3f);
    harness.process (buffer);
    EXPECT_TRUE (testutils::allFinite (buffer));
    EXPECT_EQ (p.getEqualiser().getBandGain (6), 0.0f);
    EXPECT_FLOAT_EQ (p.getNoiseGenerator().getLevel(), 0.75f);

    BandGains gains {};
    gains.fill (std::numeric_limits<float>::infinity());
    p.setNoiseBandGains (gains);
    p.setNoiseMode (NoiseMode::band);
    harness.process (buffer);
    EXPECT_TRUE (testutils::allFinite (buffer));
    EXPECT_FALSE (isExactSilence (buffer));
}

TEST (Processor, OnlyOneInstanceProcesses)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    auto processesSound = [&] (ZadaruzorOvovadidedAudioProcessor& p) {
        p.prepareToPlay (44100.0, 256);
        bool allSilent = true;

        for (auto mode : { NoiseMode::off, NoiseMode::reference, NoiseMode::band })
        {
            p.setNoiseMode (mode);
            fillNoise (buffer, 0.5f);
            p.processBlock (buffer, midi);
            allSilent = allSilent && isExactSilence (buffer);
        }

        return ! allSilent;
    };

    auto first = std::make_unique<ZadaruzorOvovadidedAudioProcessor>();
    auto second = std::make_unique<ZadaruzorOvovadidedAudioProcessor>();
    EXPECT_TRUE (first->holdsSingleInstance());
    EXPECT_FALSE (second->holdsSingleInstance());
    EXPECT_TRUE (processesSound (*first));
    EXPECT_FALSE (processesSound (*second));

    // A waiting instance never takes over from a holder that is still there...
    testutils::pumpMessagesFor (3 * 200);
    EXPECT_FALSE (second->holdsSingleInstance());
    EXPECT_FALSE (processesSound (*second));

    // ...and takes over well within a second of its going, on the message thread.
    first.reset();
    EXPECT_TRUE (testutils::pumpMessagesUntil ([&] { return second->holdsSingleInstance(); }, 1000));
    EXPECT_TRUE (processesSound (*second));

    // One constructed while the new holder plays waits in turn.
    auto third = std::make_unique<ZadaruzorOvovadidedAudioProcessor>();
    EXPECT_FALSE (third->holdsSingleInstance());
    EXPECT_FALSE (processesSound (*third));
}

TEST (Processor, AnInstanceThatTakesOverFadesIn)
{
    auto first = std::make_unique<ZadaruzorOvovadidedAudioProcessor>();
    ZadaruzorOvovadidedAudioProcessor second;
    second.prepareToPlay (44100.0, 256);
    first.reset();
    ASSERT_TRUE (testutils::pumpMessagesUntil ([&] { return second.holdsSingleInstance(); }, 1000));

    // A constant input: the correction is flat, so a step would show as the first sample.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 2; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 256);

        second.processBlock (buffer, midi);

        if (block == 0)
        {
            EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
            EXPECT_NEAR (buffer.getSample (0, 128), 0.25f, 0.01f);
        }
        else
        {
            EXPECT_NEAR (buffer.getSample (0, 0), 0.5f, 1.0e-4f) << "only the first block fades";
        }
    }
}

TEST (Processor, ChannelsWithoutInputNeverReplayTheirOldContent)
{
    // A mono track on a stereo bus (1 in / 2 out) and a host that sends no input at all. As in
    // the VST3 wrapper, the host never writes channel 1: it holds whatever the previous block
    // left there. A mono input is heard on both outputs; without input they stay silent.
    struct Case
    {
        const char* what;
        juce::AudioChannelSet input;
        bool monoOnBoth;
    };

    const Case cases[] = {
        { "mono in, stereo out", juce::AudioChannelSet::mono(), true },
        { "no input, stereo out", juce::AudioChannelSet::disabled(), false },
    };

    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness harness;
        auto& p = *harness;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (kRate, kBlock);

        for (int band = 0; band < kNumBands; ++band)
            harness.set (ParameterIds::band (band), 12.0f);

        juce::AudioBuffer<float> buffer (2, kBlock);
        buffer.clear();

        auto hostFills = [&] (float amplitude, juce::int64& phase) {
            if (c.input.isDisabled())
                return;

            for (int i = 0; i < kBlock; ++i, ++phase)
                buffer.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 992.0 * (double) phase / kRate));
        };

        // Reference noise, then Stop.
        juce::int64 phase = 0;
        p.setNoiseMode (NoiseMode::reference);

        for (int block = 0; block < 20; ++block)
        {
            hostFills (0.0f, phase);
            harness.process (buffer);
        }

        p.setNoiseMode (NoiseMode::off);

        for (int block = 0; block < 5; ++block)
        {
            hostFills (0.0f, phase);
            harness.process (buffer);
            ASSERT_TRUE (isExactSilence (buffer)) << "block " << block << " after Stop";
        }

        // A tone with every band at +12 dB for about 1.2 s, then silence, 10 s in all. The
        // filter gains are solved for the bells' overlap, so the tone rises by the curve's
        // +12 dB (a chain that stacked its bells, as before the solve, would raise it by about
        // 43 dB); an equaliser fed its own output grows without bound.
        constexpr float kTone = 0.01f;
        float peak = 0.0f;
        float settledPeak = 0.0f;

        for (int block = 0; block < (int) (10.0 * kRate / kBlock); ++block)
        {
            hostFills (block < 100 ? kTone : 0.0f, phase);
            harness.process (buffer);
            ASSERT_TRUE (testutils::allFinite (buffer)) << "block " << block;
            peak = juce::jmax (peak, buffer.getMagnitude (0, kBlock));

            if (block >= 50 && block < 100)
                settledPeak = juce::jmax (settledPeak, buffer.getMagnitude (0, kBlock));

            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ (buffer.getSample (1, i), c.monoOnBoth ? buffer.getSample (0, i) : 0.0f) << "block " << block;
        }

        EXPECT_TRUE (isExactSilence (buffer));

        if (c.monoOnBoth)
        {
            // Settled, the tone's gain is the curve's; the onset may ring a little above it.
            EXPECT_NEAR (juce::Decibels::gainToDecibels (settledPeak / kTone), 12.0f, 0.5f);
            EXPECT_LT (juce::Decibels::gainToDecibels (peak / kTone), 13.0f);
        }
        else
        {
            EXPECT_EQ (peak, 0.0f);
        }
    }
}
