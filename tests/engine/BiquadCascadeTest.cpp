#include "engine/BiquadCascade.h"
#include "engine/CorrectionEqualiser.h"
#include "engine/CurveCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Stages = std::array<FilterDesign::PreciseBiquad, BiquadCascade::kMaxStages>;

/** The chain written the obvious way: every sample through every stage in turn, double state,
    double between the stages, and the end-of-block rule that flushes state values of 1e-8 or
    less to zero (with one-sample blocks that rule alone moves the output by about -100 dB
    against a chain without it, so the reference keeps it to compare the arithmetic).

    A glide is modelled from its definition: it runs from the chain applied before through the
    waypoints, M steps per leg (M = length / (4 legs), at least 1), step j of a leg running
    start + (end - start) j / M; the stage at pipeline position k (its rank among the stages
    that run) takes sample q of the glide with step min (legs M, (q + k) / 4 + 1). */
class ReferenceChain
{
public:
    explicit ReferenceChain (int channels)
        : state ((size_t) channels)
    {
    }

    void setStages (const Stages& stages)
    {
        way.assign (1, stages);
        glideLength = 0;
    }

    void glideThrough (const std::vector<Stages>& waypoints, int lengthSamples)
    {
        way = { way.back() };
        way.insert (way.end(), waypoints.begin(), waypoints.end());
        const int legs = (int) waypoints.size();
        stepsPerLeg = std::max (1, lengthSamples / (legs * BiquadCascade::kGlideStepSamples));
        glideLength = legs * stepsPerLeg * BiquadCascade::kGlideStepSamples;
        glidePosition = 0;
        rank.fill (-1);
        int next = 0;

        for (size_t stage = 0; stage < rank.size(); ++stage)
            for (const auto& w : way)
                if (! w[stage].isIdentity() && rank[stage] < 0)
                    rank[stage] = next++;
    }

    void process (std::vector<std::vector<double>>& data, size_t start, size_t count)
    {
        for (size_t c = 0; c < state.size(); ++c)
        {
            for (size_t i = start; i < start + count; ++i)
            {
                double x = data[c][i];

                for (size_t stage = 0; stage < rank.size(); ++stage)
                {
                    const auto k = coefficients (stage, glidePosition + (int) (i - start));
                    auto& s = state[c][stage];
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

        if (glideLength > 0)
        {
            glidePosition += (int) count;

            if (glidePosition >= glideLength)
                glideLength = 0;
        }
    }

private:
    FilterDesign::PreciseBiquad coefficients (size_t stage, int position) const
    {
        const int legs = (int) way.size() - 1;
        const int last = legs * stepsPerLeg;

        if (glideLength == 0 || rank[stage] < 0)
            return way.back()[stage];

        const int step = std::min (last, (position + rank[stage]) / BiquadCascade::kGlideStepSamples + 1);

        if (step == last)
            return way.back()[stage];

        const int leg = step / stepsPerLeg;
        const double f = (double) (step - leg * stepsPerLeg) / stepsPerLeg;
        const auto& a = way[(size_t) leg][stage];
        const auto& b = way[(size_t) leg + 1][stage];
        return { a.b0 + (b.b0 - a.b0) * f, a.b1 + (b.b1 - a.b1) * f, a.b2 + (b.b2 - a.b2) * f, a.a1 + (b.a1 - a.a1) * f, a.a2 + (b.a2 - a.a2) * f };
    }

    std::vector<std::array<std::array<double, 2>, BiquadCascade::kMaxStages>> state;
    std::vector<Stages> way { Stages {} };
    std::array<int, BiquadCascade::kMaxStages> rank {};
    int stepsPerLeg = 1, glideLength = 0, glidePosition = 0;
};

Stages designsFor (double rate, const BandGains& gains)
{
    CorrectionEqualiser eq;
    eq.prepare (rate, 512);

    for (int band = 0; band < kNumBands; ++band)
        eq.setBandGain (band, gains[(size_t) band]);

    eq.updateFilters();
    Stages stages {};

    // Flat bands as the plain identity: this chain is not the equaliser, so nothing holds them
    // while they ring out, and they glide to the identity instead.
    for (int band = 0; band < kNumBands; ++band)
        if (! eq.getBandCoefficients (band).isIdentity())
            stages[(size_t) band] = eq.getBandCoefficients (band);

    return stages;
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

TEST (BiquadCascade, BothKernelsEqualAPlainDoubleChainThroughAGlide)
{
    // Each run plays noise through one curve's filters, glides to the next curve's from a block
    // boundary on (the set of transparent bands changes, states must follow their bands, and
    // the glide's steps fall inside blocks, at their edges and across several blocks), and
    // compares the whole output with the plain chain fed the same float input.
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
                        const auto& next = curves[(curve + 1) % curves.size()];
                        BandGains between {};

                        for (size_t band = 0; band < between.size(); ++band)
                            between[band] = 0.5f * (curves[curve][band] + next[band]);

                        const Stages first = designsFor (rate, curves[curve]);
                        const std::vector<Stages> waypoints { designsFor (rate, between), designsFor (rate, next) };
                        const int glide = (int) (0.02 * rate);
                        BiquadCascade cascade;
                        std::vector<BiquadCascade::State> states ((size_t) channels);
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
                            {
                                cascade.setStages (first.data(), (int) first.size());
                                reference.setStages (first);
                            }
                            else if (start >= kLength / 4 && start < kLength / 4 + (size_t) block)
                            {
                                cascade.glideThrough (waypoints.data(), (int) waypoints.size(), glide);
                                reference.glideThrough (waypoints, glide);
                            }

                            const auto count = std::min ((size_t) block, kLength - start);
                            buffer.setSize (channels, (int) count, false, false, true);
                            cascade.beginBlock ((int) count);

                            for (int c = 0; c < channels; ++c)
                            {
                                std::copy_n (noise[(size_t) c].data() + start, count, buffer.getWritePointer (c));
                                cascade.process (buffer.getWritePointer (c), (int) count, states[(size_t) c]);
                            }

                            cascade.endBlock ((int) count);
                            reference.process (expected, start, count);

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
