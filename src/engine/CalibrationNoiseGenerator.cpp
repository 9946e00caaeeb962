#include "engine/CalibrationNoiseGenerator.h"

#include "engine/FilterDesign.h"
#include "engine/NoisePower.h"
#include "engine/SampleChecks.h"

#include <cmath>
#include <limits>

CalibrationNoiseGenerator::CalibrationNoiseGenerator()
{
    random.setSeedRandomly();
    bandFactors.fill (0.0f);
    bandMeanSquares.fill (std::numeric_limits<double>::quiet_NaN());
}

void CalibrationNoiseGenerator::prepare (double newSampleRate, int) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    pink.fill (0.0);
    referenceLeveller.reset();
    bandLeveller.reset();
    bandMeanSquares.fill (std::numeric_limits<double>::quiet_NaN());
    referenceNeedsLevel = true;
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

void CalibrationNoiseGenerator::setWidth (BandNoiseWidth newWidth) noexcept
{
    if (newWidth == width)
        return;

    width = newWidth;
    rebuildBandPass();
}

void CalibrationNoiseGenerator::setColour (NoiseColour newColour) noexcept
{
    if (newColour == colour)
        return;

    colour = newColour;
    referenceNeedsLevel = true;
    bandNeedsLevel = true;

    if (colour == NoiseColour::pink)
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
    bandPass.setSections (FilterDesign::bandPassSections (sampleRate, bandCentreFrequency (band), bandNoiseWidthQ (width)));
    bandNeedsLevel = true;
}

double CalibrationNoiseGenerator::getExpectedBandMeanSquare() noexcept
{
    const size_t key = (size_t) ((clampBand (band) * kNumBandNoiseWidths + bandNoiseWidthIndex (width)) * 2 + (colour == NoiseColour::pink ? 0 : 1));
    auto& cached = bandMeanSquares[key];

    if (std::isnan (cached))
        cached = NoisePower::bandMeanSquare (bandPass.getSections(), colour);

    return cached;
}

void CalibrationNoiseGenerator::levelForMode() noexcept
{
    if (mode == NoiseMode::reference && referenceNeedsLevel)
    {
        referenceLeveller.setMeanSquare (colour == NoiseColour::pink ? NoisePower::pinkMeanSquare() : NoisePower::whiteMeanSquare());
        referenceNeedsLevel = false;
    }
    else if (mode == NoiseMode::band && bandNeedsLevel)
    {
        bandLeveller.setMeanSquare (getExpectedBandMeanSquare());
        bandNeedsLevel = false;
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

    levelForMode();
    float* out = buffer.getWritePointer (0);

    if (mode == NoiseMode::off)
    {
        juce::FloatVectorOperations::clear (out, numSamples);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float w = nextWhite();
            out[i] = colour == NoiseColour::pink ? nextPink (w) : w;
        }

        if (mode == NoiseMode::band)
            bandPass.process (out, numSamples);
    }

    const float currentLevel = level.load (std::memory_order_relaxed);
    float scale = currentLevel;

    if (mode == NoiseMode::reference)
        scale = referenceLeveller.getGain() * currentLevel;
    else if (mode == NoiseMode::band)
        scale = bandLeveller.getGain() * bandFactors[(size_t) band] * currentLevel;

    juce::FloatVectorOperations::multiply (out, scale, numSamples);

    for (int channel = 1; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, out, numSamples);
}
