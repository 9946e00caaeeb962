#include "HostTestSupport.h"
#include "engine/CurveCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <iterator>
#include <vector>

// Every way the applied curve changes while music plays (the host's parameters, a project's
// state, another curve), measured on the built VST3 and LV2 as a host runs them: a 997 Hz tone
// at -6 dBFS, the change at a block boundary, eight boundaries per case, blocks of 512 and 64.
//
// "Step" is the largest sample-to-sample jump from the change on, against the largest jump of
// either settled waveform: a change that moves the filters smoothly adds about 0 dB, one that
// leaves a discontinuity in the recursion (a click) adds several. "Peak" is the largest sample
// from the change on against the louder settled waveform's.
namespace
{
constexpr double kRate = 48000.0;
constexpr double kToneHz = 997.0;
constexpr float kAmplitude = 0.5011872f; // -6 dBFS
constexpr int kBoundaries = 8;

BandGains flatCurve()
{
    return {};
}

BandGains headphoneCurve()
{
    return testutils::followableCurves()[1].gains;
}

// Another user's curve: a different shape, mostly on the other side of 0 dB.
BandGains otherCurve()
{
    return testutils::curveFrom ({ -2.0f, -2.5f, -3.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 2.5f, 3.0f, 3.0f, 2.0f, 1.0f, 0.0f, 1.0f, 3.0f, 5.0f, 6.0f, 4.0f, 1.0f, -2.0f, -4.0f, -3.0f });
}

BandGains band16At12()
{
    BandGains gains {};
    gains[16] = 12.0f;
    return gains;
}

BandGains zigzag()
{
    BandGains gains {};

    for (size_t band = 0; band < gains.size(); ++band)
        gains[band] = band % 2 == 0 ? 12.0f : -12.0f;

    return gains;
}

void setCurve (juce::AudioPluginInstance& instance, const BandGains& gains)
{
    for (int band = 0; band < kNumBands; ++band)
        hosttest::findParameter (instance, "Band " + juce::String (band))->setValueNotifyingHost ((gains[(size_t) band] + 12.0f) / 24.0f);
}

enum class Format
{
    vst3,
    lv2
};

void PrintTo (Format format, std::ostream* out)
{
    *out << (format == Format::vst3 ? "VST3" : "LV2");
}

/** Plays the tone through the instance, one block at a time, and keeps channel 0. beforeBlock
    runs before each block with the block's index. */
class TonePlayer
{
public:
    TonePlayer (juce::AudioPluginInstance& instanceToUse, int blockSize, Format formatOfInstance)
        : instance (instanceToUse)
        , block (blockSize)
        , buffer (2, blockSize)
        , format (formatOfInstance)
    {
    }

    /** From a fresh prepare. JUCE's LV2 host replaces the plug-in in every prepare while the
        old one still holds the single-instance claim, so the first replacement stays silent
        and a second prepare makes the one that plays (hosttest::instantiate does the same). */
    std::vector<float> play (int blocks, const std::function<void (int)>& beforeBlock)
    {
        instance.prepareToPlay (kRate, block);

        if (format == Format::lv2)
            instance.prepareToPlay (kRate, block);

        return playOn (blocks, beforeBlock);
    }

    /** On from where the instance is, with no prepare. */
    std::vector<float> playOn (int blocks, const std::function<void (int)>& beforeBlock)
    {
        std::vector<float> out;
        out.reserve ((size_t) (blocks * block));
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            beforeBlock (b);

            for (int i = 0; i < block; ++i, ++index)
            {
                const auto v = kAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * kToneHz * (double) index / kRate);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }

            instance.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }

        return out;
    }

private:
    juce::AudioPluginInstance& instance;
    int block;
    juce::AudioBuffer<float> buffer;
    Format format;
    juce::int64 index = 0;
};

struct Extremes
{
    double step = 0.0;
    double peak = 0.0;
};

Extremes extremesOf (const std::vector<float>& out, size_t from, size_t to)
{
    Extremes e;

    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
    {
        e.step = std::max (e.step, (double) std::abs (out[i] - out[i - 1]));
        e.peak = std::max (e.peak, (double) std::abs (out[i]));
    }

    return e;
}

int blocksFor (double seconds, int block)
{
    return (int) std::ceil (seconds * kRate / block);
}

/** The tone through one curve once it has settled. */
Extremes settled (juce::AudioPluginInstance& instance, int block, const BandGains& curve, Format format)
{
    TonePlayer player (instance, block, format);
    const int blocks = blocksFor (0.5, block);
    const auto out = player.play (blocks, [&] (int b) {
        if (b == 0)
            setCurve (instance, curve);
    });
    return extremesOf (out, out.size() / 2, out.size());
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

struct HostedTransitions : public ::testing::TestWithParam<Format>
{
    void SetUp() override
    {
        instance = instantiate (512);
        ASSERT_NE (instance, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (int block)
    {
        if (GetParam() == Format::vst3)
            return hosttest::instantiate (vst3, kRate, block);

        return hosttest::instantiate (lv2, kRate, block);
    }

    Extremes settled (int block, const BandGains& curve) { return ::settled (*instance, block, curve, GetParam()); }

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedTransitions,
                          ::testing::Values (Format::vst3, Format::lv2),
                          [] (const ::testing::TestParamInfo<Format>& info) { return std::string (info.param == Format::vst3 ? "VST3" : "LV2"); });

TEST_P (HostedTransitions, NoChangeOfTheCurveClicksOrOvershoots)
{
    // The headphone curve as a project's state, saved from this instance.
    juce::MemoryBlock headphoneState;
    setCurve (*instance, headphoneCurve());
    hosttest::exchangeParameters (*instance);
    instance->getStateInformation (headphoneState);

    struct Case
    {
        const char* name;
        BandGains before, after;
        std::function<void (juce::AudioPluginInstance&)> change;
    };

    const auto byParameters = [] (BandGains curve) { return [curve] (juce::AudioPluginInstance& p) { setCurve (p, curve); }; };

    const Case cases[] = {
        { "flat to headphone curve, 24 parameters", flatCurve(), headphoneCurve(), byParameters (headphoneCurve()) },
        { "flat to headphone curve, state restore", flatCurve(), headphoneCurve(), [&] (juce::AudioPluginInstance& p) {
             p.setStateInformation (headphoneState.getData(), (int) headphoneState.getSize());
         } },
        { "headphone curve to flat", headphoneCurve(), flatCurve(), byParameters (flatCurve()) },
        { "curve A to curve B", headphoneCurve(), otherCurve(), byParameters (otherCurve()) },
        { "curve B to curve A", otherCurve(), headphoneCurve(), byParameters (headphoneCurve()) },
        { "band 16 from 0 to +12 dB in one block", flatCurve(), band16At12(), byParameters (band16At12()) },
    };

    for (int block : { 512, 64 })
    {
        for (const auto& c : cases)
        {
            const auto before = settled (block, c.before);
            const auto after = settled (block, c.after);
            const double settledStep = std::max (before.step, after.step);
            const double settledPeak = std::max (before.peak, after.peak);
            double worstStepDb = -100.0, worstPeakDb = -100.0;

            for (int boundary = 0; boundary < kBoundaries; ++boundary)
            {
                // The change lands at a different phase of the tone at every boundary.
                const int changeAt = blocksFor (0.3, block) + boundary;
                TonePlayer player (*instance, block, GetParam());
                const auto out = player.play (changeAt + blocksFor (0.3, block), [&] (int b) {
                    if (b == 0)
                        setCurve (*instance, c.before);
                    else if (b == changeAt)
                        c.change (*instance);
                });

                const auto changed = extremesOf (out, (size_t) (changeAt * block), out.size());
                worstStepDb = std::max (worstStepDb, decibels (changed.step / settledStep));
                worstPeakDb = std::max (worstPeakDb, decibels (changed.peak / settledPeak));
            }

            std::cout << c.name << ", blocks of " << block << ": step " << worstStepDb << " dB, peak " << worstPeakDb << " dB\n";
            EXPECT_LE (worstStepDb, 1.0) << c.name << ", blocks of " << block;
            EXPECT_LE (worstPeakDb, 0.5) << c.name << ", blocks of " << block;
        }
    }
}

TEST_P (HostedTransitions, AutomationAlternatingAZigzagWithFlatStaysSmoothAndBounded)
{
    // The adversarial case: every band jumps by 12 dB every four blocks, for a second.
    for (int block : { 512, 64 })
    {
        const auto flat = settled (block, flatCurve());
        const auto jagged = settled (block, zigzag());
        const double settledStep = std::max (flat.step, jagged.step);
        const double settledPeak = std::max (flat.peak, jagged.peak);
        const int start = blocksFor (0.3, block);
        double worstStepDb = -100.0, worstPeakDb = -100.0;

        for (int boundary = 0; boundary < kBoundaries; ++boundary)
        {
            TonePlayer player (*instance, block, GetParam());
            const int alternateFrom = start + boundary;
            const auto out = player.play (alternateFrom + blocksFor (1.0, block), [&] (int b) {
                if (b == 0)
                    setCurve (*instance, flatCurve());
                else if (b >= alternateFrom && (b - alternateFrom) % 4 == 0)
                    setCurve (*instance, ((b - alternateFrom) / 4) % 2 == 0 ? zigzag() : flatCurve());
            });

            const auto during = extremesOf (out, (size_t) (alternateFrom * block), out.size());
            worstStepDb = std::max (worstStepDb, decibels (during.step / settledStep));
            worstPeakDb = std::max (worstPeakDb, decibels (during.peak / settledPeak));

            for (float sample : out)
                ASSERT_TRUE (std::isfinite (sample));
        }

        std::cout << "zigzag/flat alternation, blocks of " << block << ": step " << worstStepDb << " dB, peak " << worstPeakDb << " dB\n";
        EXPECT_LE (worstStepDb, 3.0) << "blocks of " << block;
        EXPECT_LE (worstPeakDb, 0.5) << "blocks of " << block;
    }
}

// A new instance that has played the music flat for a second, then meets its first curve: the
// filters have been running, so the first curve glides in like any other.
TEST_P (HostedTransitions, AFreshInstanceThatHasPlayedFlatGlidesToItsFirstCurve)
{
    juce::MemoryBlock headphoneState;
    setCurve (*instance, headphoneCurve());
    hosttest::exchangeParameters (*instance);
    instance->getStateInformation (headphoneState);

    struct Case
    {
        const char* name;
        BandGains settledA, settledB;
        double secondsAfter;
        double stepLimitDb;
        // Runs before every block from the first change on, with the blocks since it.
        std::function<void (juce::AudioPluginInstance&, int)> change;
    };

    const auto once = [] (BandGains curve) {
        return [curve] (juce::AudioPluginInstance& p, int since) {
            if (since == 0)
                setCurve (p, curve);
        };
    };

    const Case cases[] = {
        { "flat to headphone curve, 24 parameters", flatCurve(), headphoneCurve(), 0.3, 1.0, once (headphoneCurve()) },
        { "flat to headphone curve, state restore", flatCurve(), headphoneCurve(), 0.3, 1.0, [&] (juce::AudioPluginInstance& p, int since) {
             if (since == 0)
                 p.setStateInformation (headphoneState.getData(), (int) headphoneState.getSize());
         } },
        { "band 16 from 0 to +12 dB in one block", flatCurve(), band16At12(), 0.3, 1.0, once (band16At12()) },
        { "+-12 dB zigzag alternating with flat every 4 blocks", flatCurve(), zigzag(), 1.0, 3.0, [] (juce::AudioPluginInstance& p, int since) {
             if (since % 4 == 0)
                 setCurve (p, (since / 4) % 2 == 0 ? zigzag() : flatCurve());
         } },
    };

    for (int block : { 512, 64 })
    {
        struct Settled
        {
            double step, peak;
        };

        std::vector<Settled> references;

        for (const auto& c : cases)
        {
            const auto a = settled (block, c.settledA);
            const auto b = settled (block, c.settledB);
            references.push_back ({ std::max (a.step, b.step), std::max (a.peak, b.peak) });
        }

        // Only one instance plays at a time: the fresh ones below need the claim.
        instance.reset();

        for (size_t k = 0; k < std::size (cases); ++k)
        {
            const auto& c = cases[k];
            double worstStepDb = -100.0, worstPeakDb = -100.0;

            for (int boundary = 0; boundary < kBoundaries; ++boundary)
            {
                auto fresh = instantiate (block);
                ASSERT_NE (fresh, nullptr);
                const int changeAt = blocksFor (1.0, block) + boundary;
                TonePlayer player (*fresh, block, GetParam());
                const auto out = player.playOn (changeAt + blocksFor (c.secondsAfter, block), [&] (int b) {
                    if (b >= changeAt)
                        c.change (*fresh, b - changeAt);
                });

                // The flat second really played: the tone at its own level.
                const auto flat = extremesOf (out, (size_t) (changeAt * block) / 2, (size_t) (changeAt * block));
                ASSERT_NEAR (flat.peak, kAmplitude, 0.01) << c.name << ", blocks of " << block;

                const auto changed = extremesOf (out, (size_t) (changeAt * block), out.size());
                worstStepDb = std::max (worstStepDb, decibels (changed.step / references[k].step));
                worstPeakDb = std::max (worstPeakDb, decibels (changed.peak / references[k].peak));
            }

            std::cout << "fresh instance, " << c.name << ", blocks of " << block << ": step " << worstStepDb << " dB, peak " << worstPeakDb << " dB\n";
            EXPECT_LE (worstStepDb, c.stepLimitDb) << c.name << ", blocks of " << block;
            EXPECT_LE (worstPeakDb, 0.5) << c.name << ", blocks of " << block;
        }

        instance = instantiate (block);
        ASSERT_NE (instance, nullptr);
    }
}
