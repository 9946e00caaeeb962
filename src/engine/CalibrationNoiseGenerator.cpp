#include "engine/CalibrationNoiseGenerator.h"

#include "engine/FilterDesign.h"
#include "engine/SampleChecks.h"

CalibrationNoiseGenerator::CalibrationNoiseGenerator()
    : bandPassCoefficients (new juce::dsp::IIR::Coefficients<float> (FilterDesign::unity()))
    , bandPass (bandPassCoefficients)
{
    random.setSeedRandomly();
    bandFactors.fill (0.0f);
}

void CalibrationNoiseGenerator::prepare (double newSampleRate, int maximumBlockSize) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = maximumBlockSize > 0 ? maximumBlockSize : 0;
    pink.fill (0.0);
    referenceLeveller.prepare (sampleRate, blockSize);
    bandLeveller.prepare (sampleRate, blockSize);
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

    if (colour == 0)
        pink.fill (0.0);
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

    const float currentLevel = level.load (std::memory_order_relaxed);
    float scale = currentLevel;

    if (mode == noiseReference)
        scale = referenceLeveller.update (out, numSamples) * currentLevel;
    else if (mode == noiseBand)
        scale = bandLeveller.update (out, numSamples) * bandFactors[(size_t) band] * currentLevel;

    juce::FloatVectorOperations::multiply (out, scale, numSamples);

    for (int channel = 1; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, out, numSamples);
}
