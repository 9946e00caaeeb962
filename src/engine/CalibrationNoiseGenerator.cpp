#include "engine/CalibrationNoiseGenerator.h"

#include "engine/FilterDesign.h"
#include "engine/NoisePower.h"
#include "engine/SampleChecks.h"

#include <cmath>
#include <limits>

namespace
{
// The pink filter's slowest section (pole 0.99886) has a time constant of about 877 samples;
// after two of them a cleared filter is within a few per cent of its settled power.
constexpr int kPinkSettlingSamples = 2 * 877;
} // namespace

CalibrationNoiseGenerator::CalibrationNoiseGenerator()
    : bandPassCoefficients (new juce::dsp::IIR::Coefficients<float> (FilterDesign::unity()))
    , bandPass (bandPassCoefficients)
{
    random.setSeedRandomly();
    bandFactors.fill (0.0f);
    bandMeanSquares.fill (std::numeric_limits<double>::quiet_NaN());
}

void CalibrationNoiseGenerator::prepare (double newSampleRate, int maximumBlockSize) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = maximumBlockSize > 0 ? maximumBlockSize : 0;
    pink.fill (0.0);
    pinkSettling = kPinkSettlingSamples;
    referenceLeveller.prepare (sampleRate, blockSize);
    bandLeveller.prepare (sampleRate, blockSize);
    bandMeanSquares.fill (std::numeric_limits<double>::quiet_NaN());
    referenceNeedsSeed = true;
    referenceHold = 0;
    bandPass.reset();
    rebuildBandPass();
}

void CalibrationNoiseGenerator::setLevel (float newLevel) noexcept
{
    level.store (juce::jlimit (0.0f, 1.0f, SampleChecks::finiteOr (newLevel, 1.0f)), std::memory_order_relaxed);
}

void CalibrationNoiseGenerator::setBand (int newBand) noexcept
{
    band = clampBand (newBand);
    rebuildBandPass();
}

void CalibrationNoiseGenerator::setWidth (int newWidth) noexcept
{
    if (newWidth == width)
        return;

    width = newWidth;
    rebuildBandPass();
}

void CalibrationNoiseGenerator::setColour (int newColour) noexcept
{
    if (newColour == colour)
        return;

    colour = newColour;
    referenceNeedsSeed = true;
    bandNeedsSeed = true;

    if (colour == 0)
    {
        pink.fill (0.0);
        pinkSettling = kPinkSettlingSamples;
    }
}

void CalibrationNoiseGenerator::setBandGains (const BandGains& gains) noexcept
{
    for (size_t i = 0; i < gains.size(); ++i)
    {
        const float gain = juce::jlimit (-12.0f, 12.0f, SampleChecks::finiteOr (gains[i], 0.0f));
        bandGains[i] = gain;
        bandFactors[i] = std::pow (10.0f, 0.05f * gain);
    }
}

void CalibrationNoiseGenerator::rebuildBandPass() noexcept
{
    *bandPassCoefficients = FilterDesign::bandPass (sampleRate, bandCentreFrequency (band), bandNoiseWidthQ (width));
    bandPass.reset();
    bandNeedsSeed = true;
    bandHold = 0;
}

double CalibrationNoiseGenerator::getExpectedBandMeanSquare() noexcept
{
    const size_t key = (size_t) ((clampBand (band) * 3 + clampWidthIndex (width)) * 2 + (colour == 0 ? 0 : 1));
    auto& cached = bandMeanSquares[key];

    if (std::isnan (cached))
    {
        const auto* c = bandPassCoefficients->getRawCoefficients();
        cached = NoisePower::bandMeanSquare ({ c[0], c[1], c[2], c[3], c[4] }, colour);
    }

    return cached;
}

int CalibrationNoiseGenerator::bandPassSettlingSamples() const noexcept
{
    // Two time constants of the band-pass's poles (radius sqrt(a2)): its output power is then
    // within 2 % of settled. Narrow low bands take longest (about 0.14 s for 1/3 octave at
    // 20 Hz); half a second bounds it for any design.
    const double radius = std::sqrt (std::abs ((double) bandPassCoefficients->getRawCoefficients()[4]));
    const double timeConstant = radius < 1.0 ? 1.0 / (1.0 - radius) : sampleRate;
    return (int) std::min (2.0 * timeConstant, 0.5 * sampleRate);
}

void CalibrationNoiseGenerator::seedLevellerForMode() noexcept
{
    const int pinkHold = colour == 0 ? pinkSettling : 0;

    if (mode == noiseReference && referenceNeedsSeed)
    {
        referenceLeveller.seed (colour == 0 ? NoisePower::pinkMeanSquare() : NoisePower::whiteMeanSquare());
        referenceHold = pinkHold;
        referenceNeedsSeed = false;
    }
    else if (mode == noiseBand && bandNeedsSeed)
    {
        bandLeveller.seed (getExpectedBandMeanSquare());
        bandHold = std::max (bandPassSettlingSamples(), pinkHold);
        bandNeedsSeed = false;
    }
}

float CalibrationNoiseGenerator::nextWhite() noexcept
{
    return 2.0f * random.nextFloat() - 1.0f;
}

float CalibrationNoiseGenerator::nextPink (float white) noexcept
{
    // Paul Kellet's refined pink filter; the output uses the previous sample's b6.
    const double w = white;
    auto& b = pink;
    b[0] = 0.99886 * b[0] + 0.0555179 * w;
    b[1] = 0.99332 * b[1] + 0.0750759 * w;
    b[2] = 0.969 * b[2] + 0.153852 * w;
    b[3] = 0.8665 * b[3] + 0.3104856 * w;
    b[4] = 0.55 * b[4] + 0.5329522 * w;
    b[5] = -0.7616 * b[5] - 0.016898 * w;
    const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * w;
    b[6] = 0.115926 * w;
    return (float) out;
}

void CalibrationNoiseGenerator::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples < 1 || numChannels < 1)
        return;

    seedLevellerForMode();
    float* out = buffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        float x = 0.0f;

        if (mode != noiseOff)
        {
            const float w = nextWhite();
            x = colour == 0 ? nextPink (w) : w;

            if (mode == noiseBand)
                x = bandPass.processSample (x);
        }

        out[i] = x;
    }

    if (mode == noiseBand)
        bandPass.snapToZero();

    if (mode != noiseOff)
        pinkSettling = std::max (0, pinkSettling - numSamples);

    // A leveller that is holding its seeded gain does not measure: the filters are still
    // building up and would read low.
    auto levelledGain = [out, numSamples] (NoiseLeveller& leveller, int& hold) {
        const float gain = hold > 0 ? leveller.getGain() : leveller.update (out, numSamples);
        hold = std::max (0, hold - numSamples);
        return gain;
    };

    const float currentLevel = level.load (std::memory_order_relaxed);
    float scale = currentLevel;

    if (mode == noiseReference)
        scale = levelledGain (referenceLeveller, referenceHold) * currentLevel;
    else if (mode == noiseBand)
        scale = levelledGain (bandLeveller, bandHold) * bandFactors[(size_t) band] * currentLevel;

    juce::FloatVectorOperations::multiply (out, scale, numSamples);

    for (int channel = 1; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, out, numSamples);
}
