#include "engine/BiquadCascade.h"
#include "engine/CorrectionEqualiser.h"
#include "engine/CurveCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
/** The chain written the obvious way: every sample through every band in turn, double state,
    double between the stages, and the equaliser's end-of-block rule that flushes state values
    of 1e-8 or less to zero (with one-sample blocks that rule alone moves the output by about
    -100 dB against a chain without it, so the reference keeps it to compare the arithmetic). */
class ReferenceChain
{
public:
    explicit ReferenceChain (int channels)
        : state ((size_t) channels)
    {
    }

    void process (const CorrectionEqualiser& eq, std::vector<std::vector<double>>& data, size_t start, size_t count)
    {
        for (size_t c = 0; c < state.size(); ++c)
        {
            for (size_t i = start; i < start + count; ++i)
            {
                double x = data[c][i];

                for (int band = 0; band < kNumBands; ++band)
                {
                    const auto& k = eq.getBandCoefficients (band);
                    auto& s = state[c][(size_t) band];
                    const double y = k.b0 * x + s[0];
                    s[0] = k.b1 * x - k.a1 * y + s[1];
                    s[1] = k.b2 * x - k.a2 * y;
                    x = y;
                }

                data[c][i] = x;
            }

            for (auto& s : state[c])
                for (auto& v : s)
                    v = std::abs (v) <= 1.0e-8 ? 0.0 : v;
        }
    }

private:
    std::vector<std::array<std::array<double, 2>, kNumBands>> state;
};

void setCurve (CorrectionEqualiser& eq, const BandGains& gains)
{
    for (int band = 0; band < kNumBands; ++band)
        eq.setBandGain (band, gains[(size_t) band]);

    eq.updateFilters();
}

struct KernelChoice
{
    explicit KernelChoice (BiquadCascade::Kernel kernel) { BiquadCascade::forceKernel (kernel); }
    ~KernelChoice() { BiquadCascade::forceKernel (BiquadCascade::Kernel::automatic); }
};

const char* kernelName (BiquadCascade::Kernel kernel)
{
    return kernel == BiquadCascade::Kernel::portable ? "portable" : "AVX2/FMA";
}
} // namespace

TEST (BiquadCascade, BothKernelsEqualAPlainDoubleChain)
{
    // Each run plays noise through one curve, switches to the next at a block boundary (the
    // set of transparent bands changes, and states must follow their bands), and compares
    // the whole output with the plain chain fed the same float input.
    std::vector<BandGains> curves;

    for (const auto& c : testutils::followableCurves())
        curves.push_back (c.gains);

    curves.push_back (testutils::zigzagCurve());
    BandGains lowest {};
    lowest[0] = 12.0f;
    curves.push_back (lowest);

    const BiquadCascade::Kernel kernels[] = { BiquadCascade::Kernel::portable, BiquadCascade::Kernel::avx2Fma };
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blocks[] = { 1, 7, 64, 512, 4096 };
    constexpr size_t kLength = 8192;

    juce::Random random (11);
    std::vector<std::vector<float>> noise (2, std::vector<float> (kLength));

    for (auto& channel : noise)
        for (auto& sample : channel)
            sample = random.nextFloat() * 1.6f - 0.8f;

    double worstDb = -400.0;

    for (auto kernel : kernels)
    {
        if (kernel == BiquadCascade::Kernel::avx2Fma && ! BiquadCascade::cpuHasAvx2Fma())
        {
            ADD_FAILURE() << "this CPU has no AVX2/FMA, so that kernel is not covered";
            continue;
        }

        const KernelChoice choice (kernel);
        ASSERT_EQ (BiquadCascade::activeKernel(), kernel);

        for (size_t curve = 0; curve < curves.size(); ++curve)
            for (double rate : rates)
                for (int block : blocks)
                    for (int channels = 1; channels <= 2; ++channels)
                    {
                        CorrectionEqualiser eq;
                        eq.prepare (rate, block);
                        ReferenceChain reference (channels);

                        std::vector<std::vector<double>> expected ((size_t) channels, std::vector<double> (kLength));
                        juce::AudioBuffer<float> buffer (channels, block);
                        std::vector<std::vector<float>> actual ((size_t) channels, std::vector<float> (kLength));

                        for (int c = 0; c < channels; ++c)
                            for (size_t i = 0; i < kLength; ++i)
                                expected[(size_t) c][i] = noise[(size_t) c][i];

                        for (size_t start = 0; start < kLength; start += (size_t) block)
                        {
                            if (start == 0)
                                setCurve (eq, curves[curve]);
                            else if (start >= kLength / 2 && start < kLength / 2 + (size_t) block)
                                setCurve (eq, curves[(curve + 1) % curves.size()]);

                            const auto count = std::min ((size_t) block, kLength - start);
                            buffer.setSize (channels, (int) count, false, false, true);

                            for (int c = 0; c < channels; ++c)
                                std::copy_n (noise[(size_t) c].data() + start, count, buffer.getWritePointer (c));

                            eq.process (buffer);
                            reference.process (eq, expected, start, count);

                            for (int c = 0; c < channels; ++c)
                                std::copy_n (buffer.getReadPointer (c), count, actual[(size_t) c].data() + start);
                        }

                        double error = 0.0, energy = 0.0;

                        for (int c = 0; c < channels; ++c)
                            for (size_t i = 0; i < kLength; ++i)
                            {
                                const double d = actual[(size_t) c][i] - expected[(size_t) c][i];
                                error += d * d;
                                energy += expected[(size_t) c][i] * expected[(size_t) c][i];
                            }

                        const double errorDb = 10.0 * std::log10 (std::max (error, 1.0e-300) / energy);
                        worstDb = std::max (worstDb, errorDb);
                        EXPECT_LT (errorDb, -100.0) << kernelName (kernel) << ", curve " << curve << ", " << rate
                                                    << " Hz, blocks of " << block << ", " << channels << " channel(s)";
                    }
    }

    std::cout << "worst error relative to the plain chain: " << worstDb << " dB\n";
}

TEST (BiquadCascade, KernelsAgreeOnAFullChainAfterEveryBlockLength)
{
    // The pipeline fills and drains within each block: lengths around its depth (23 samples
    // of skew for 24 stages) are where a masking fault would show, so every length from 1 to
    // 40 is compared between the kernels.
    if (! BiquadCascade::cpuHasAvx2Fma())
        GTEST_SKIP() << "no AVX2/FMA on this CPU";

    std::array<FilterDesign::PreciseBiquad, BiquadCascade::kMaxStages> stages {};

    for (int band = 0; band < BiquadCascade::kMaxStages; ++band)
        stages[(size_t) band] = FilterDesign::peakPrecise (48000.0, CorrectionEqualiser::bandCentreFrequency (band), 1.2, (band % 5) - 2.0);

    BiquadCascade cascade;
    cascade.setStages (stages.data(), (int) stages.size());
    ASSERT_EQ (cascade.getNumActiveStages(), 19); // every fifth band is at 0 dB

    BiquadCascade::State portableState, avx2State;
    juce::Random random (3);

    for (int length = 1; length <= 40; ++length)
    {
        std::vector<float> portable ((size_t) length), avx2;

        for (auto& s : portable)
            s = random.nextFloat() - 0.5f;

        avx2 = portable;

        {
            const KernelChoice choice (BiquadCascade::Kernel::portable);
            cascade.process (portable.data(), length, portableState);
        }
        {
            const KernelChoice choice (BiquadCascade::Kernel::avx2Fma);
            cascade.process (avx2.data(), length, avx2State);
        }

        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (portable[(size_t) i], avx2[(size_t) i], 1.0e-6f) << "block of " << length << ", sample " << i;
    }
}
