#include "engine/CalibrationNoiseGenerator.h"

#include "engine/CalibrationBalance.h"
#include "engine/FilterDesign.h"
#include "engine/NoisePower.h"
#include "engine/SampleChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>

CalibrationNoiseGenerator::CalibrationNoiseGenerator()
{
    random.setSeedRandomly();
    bandFactors.fill (0.0f);
    comparisonBands.fill (-1);
    bandMeanSquares.fill (std::numeric_limits<double>::quiet_NaN());
}

void CalibrationNoiseGenerator::prepare (double newSampleRate, int) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    pink.fill (0.0);
    referenceLeveller.reset();
    bandLeveller.reset();
    comparisonLeveller.reset();
    comparisonNeedsRebuild = true;
    bandMeanSquares.fill (std::numeric_limits<double>::quiet_NaN());
    referenceNeedsLevel = true;
    alternation.prepare (sampleRate);
    pendingBand = -1;
    appliedBandFactor = -1.0f;
    rebuildBandPass();
}

void CalibrationNoiseGenerator::setMode (NoiseMode newMode) noexcept
{
    if (isAlternatingMode (newMode) && ! isAlternatingMode (mode))
    {
        alternation.reset();
        appliedBandFactor = -1.0f;
    }

    if (! isAlternatingMode (newMode) && pendingBand >= 0)
    {
        band = pendingBand;
        pendingBand = -1;
        rebuildBandPass();
    }

    mode = newMode;
}

void CalibrationNoiseGenerator::restartAlternation() noexcept
{
    alternation.restart();
}

void CalibrationNoiseGenerator::setLevel (float newLevel) noexcept
{
    // A non-finite level is replaced before clamping, since a NaN fails both of jlimit's
    // comparisons and would pass through.
    level.store (juce::jlimit (0.0f, 1.0f, SampleChecks::finiteOr (newLevel, 1.0f)), std::memory_order_relaxed);
}

void CalibrationNoiseGenerator::setBand (int newBand) noexcept
{
    if (isAlternatingMode (mode) && alternation.getSound() == NoiseAlternation::band)
    {
        pendingBand = clampBand (newBand);
        alternation.endBandSound();
        return;
    }

    // A comparison band sounding as the first sound would change under the listener (and its
    // filter would be swapped mid-sound): it fades out, and the new band is taken in the gap.
    if (mode == NoiseMode::alternate && alternation.getSound() == NoiseAlternation::reference && alternation.getEnvelope() > 0.0f
        && comparisonFor (clampBand (newBand)) != comparisonBand)
    {
        pendingBand = clampBand (newBand);
        alternation.restart();
        return;
    }

    pendingBand = -1;
    band = clampBand (newBand);
    rebuildBandPass();
}

void CalibrationNoiseGenerator::setWidth (BandNoiseWidth newWidth) noexcept
{
    if (newWidth == width)
        return;

    width = newWidth;
    comparisonNeedsRebuild = true;
    rebuildBandPass();
}

void CalibrationNoiseGenerator::setColour (NoiseColour newColour) noexcept
{
    if (newColour == colour)
        return;

    colour = newColour;
    referenceNeedsLevel = true;
    bandNeedsLevel = true;
    comparisonNeedsRebuild = true;

    if (colour == NoiseColour::pink)
        pink.fill (0.0);
}

void CalibrationNoiseGenerator::setBandGains (const BandGains& gains) noexcept
{
    for (size_t i = 0; i < gains.size(); ++i)
    {
        const float gain = juce::jlimit (-12.0f, 12.0f, SampleChecks::finiteOr (gains[i], 0.0f));
        bandGains[i] = gain;
        // Decibels to amplitude: +6 dB gives 10^0.3 = 1.995, and the clamp keeps factors between
        // about 0.251 and 3.981.
        bandFactors[i] = std::pow (10.0f, 0.05f * gain);
    }
}

void CalibrationNoiseGenerator::setBalance (const BandGains& offsetsDb, float scaleDb, bool isBalanced) noexcept
{
    for (size_t i = 0; i < offsetsDb.size(); ++i)
        balanceOffsets[i] = juce::jlimit (-40.0f, 90.0f, SampleChecks::finiteOr (offsetsDb[i], 0.0f));

    referenceScaleDb = juce::jlimit (-60.0f, 0.0f, SampleChecks::finiteOr (scaleDb, 0.0f));
    balanced = isBalanced;
}

void CalibrationNoiseGenerator::setComparisons (const std::array<int, kNumBands>& bands, const BandGains& offsetsDb) noexcept
{
    for (size_t i = 0; i < bands.size(); ++i)
    {
        comparisonBands[i] = bands[i] >= 0 && bands[i] < kNumBands ? bands[i] : -1;
        comparisonOffsets[i] = juce::jlimit (-40.0f, 90.0f, SampleChecks::finiteOr (offsetsDb[i], 0.0f));
    }
}

int CalibrationNoiseGenerator::comparisonFor (int forBand) const noexcept
{
    if (! balanced || (mode == NoiseMode::reference && ! comparisonInReference))
        return -1;

    return comparisonBands[(size_t) clampBand (forBand)];
}

void CalibrationNoiseGenerator::updateComparison() noexcept
{
    const int wanted = comparisonFor (band);

    if (wanted == comparisonBand && ! comparisonNeedsRebuild)
        return;

    comparisonBand = wanted;
    comparisonNeedsRebuild = false;

    if (wanted < 0)
        return;

    comparisonPass.setSections (FilterDesign::bandPassSections (sampleRate, bandCentreFrequency (wanted), bandNoiseWidthQ (width)));
    comparisonLeveller.setMeanSquare (expectedMeanSquare (wanted, comparisonPass.getSections()));
}

float CalibrationNoiseGenerator::comparisonGainDb (float currentLevel) const noexcept
{
    const float headroom = CalibrationBalanceMath::bandHeadroomDb (currentLevel, referenceScaleDb);
    return std::min (bandGains[(size_t) comparisonBand] + comparisonOffsets[(size_t) band], headroom);
}

void CalibrationNoiseGenerator::rebuildBandPass() noexcept
{
    bandPass.setSections (FilterDesign::bandPassSections (sampleRate, bandCentreFrequency (band), bandNoiseWidthQ (width)));
    bandNeedsLevel = true;
}

double CalibrationNoiseGenerator::getExpectedBandMeanSquare() noexcept
{
    return expectedMeanSquare (band, bandPass.getSections());
}

double CalibrationNoiseGenerator::expectedMeanSquare (int forBand, const FilterDesign::BandPassSections& sections) noexcept
{
    const size_t key = (size_t) ((clampBand (forBand) * kNumBandNoiseWidths + bandNoiseWidthIndex (width)) * 2 + (colour == NoiseColour::pink ? 0 : 1));
    auto& cached = bandMeanSquares[key];

    if (std::isnan (cached))
        cached = NoisePower::bandMeanSquare (sections, colour);

    return cached;
}

void CalibrationNoiseGenerator::levelReference() noexcept
{
    if (! referenceNeedsLevel)
        return;

    referenceLeveller.setMeanSquare (colour == NoiseColour::pink ? NoisePower::pinkMeanSquare() : NoisePower::whiteMeanSquare());
    referenceNeedsLevel = false;
}

void CalibrationNoiseGenerator::levelBand() noexcept
{
    if (! bandNeedsLevel)
        return;

    bandLeveller.setMeanSquare (getExpectedBandMeanSquare());
    bandNeedsLevel = false;
}

void CalibrationNoiseGenerator::levelForMode() noexcept
{
    if (mode == NoiseMode::reference || isAlternatingMode (mode))
        levelReference();

    if (mode == NoiseMode::band || isAlternatingMode (mode))
        levelBand();

    // A check compares a chained band with its anchor band as the match did.
    if (mode == NoiseMode::reference || isAlternatingMode (mode))
        updateComparison();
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

void CalibrationNoiseGenerator::process (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>* bandPart) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples < 1 || numChannels < 1)
        return;

    levelForMode();
    float* out = buffer.getWritePointer (0);

    if (isAlternatingMode (mode))
    {
        const bool split = mode == NoiseMode::verify && bandPart != nullptr && bandPart->getNumChannels() >= numChannels
                           && bandPart->getNumSamples() >= numSamples;
        float* bandOut = split ? bandPart->getWritePointer (0) : nullptr;
        processAlternation (out, bandOut, numSamples);

        for (int channel = 1; channel < numChannels; ++channel)
        {
            buffer.copyFrom (channel, 0, out, numSamples);

            if (split)
                bandPart->copyFrom (channel, 0, bandOut, numSamples);
        }

        return;
    }

    if (mode == NoiseMode::off)
    {
        juce::FloatVectorOperations::clear (out, numSamples);
    }
    else
    {
        fillNoise (out, numSamples);

        if (mode == NoiseMode::band)
            bandPass.process (out, numSamples);
        else if (mode == NoiseMode::reference && comparisonBand >= 0)
            comparisonPass.process (out, numSamples);
    }

    const float currentLevel = level.load (std::memory_order_relaxed);
    float scale = currentLevel;

    if (balanced && mode != NoiseMode::off)
    {
        // No clipping of the rare high peaks: even a clip at four times the RMS puts harmonics
        // of a narrow band where the ear is more sensitive, enough to move the match by half a
        // dB. The band's RMS is held low enough instead (CalibrationBalance::kPeakToRms).
        const bool comparison = mode == NoiseMode::reference && comparisonBand >= 0;
        const float levellerGain = comparison ? comparisonLeveller.getGain() : (mode == NoiseMode::reference ? referenceLeveller.getGain() : bandLeveller.getGain());
        float gainDb = 0.0f;

        if (mode == NoiseMode::band)
        {
            const float headroom = CalibrationBalanceMath::bandHeadroomDb (currentLevel, referenceScaleDb);
            gainDb = std::min (bandGains[(size_t) band] + balanceOffsets[(size_t) band], headroom);
        }
        else if (comparison)
        {
            gainDb = comparisonGainDb (currentLevel);
        }

        scale = levellerGain * std::pow (10.0f, 0.05f * (gainDb + referenceScaleDb)) * currentLevel;
    }
    else if (mode == NoiseMode::reference)
    {
        scale = referenceLeveller.getGain() * currentLevel;
    }
    else if (mode == NoiseMode::band)
    {
        scale = bandLeveller.getGain() * bandFactors[(size_t) band] * currentLevel;
    }

    juce::FloatVectorOperations::multiply (out, scale, numSamples);

    for (int channel = 1; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, out, numSamples);
}

void CalibrationNoiseGenerator::fillNoise (float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float w = nextWhite();
        out[i] = colour == NoiseColour::pink ? nextPink (w) : w;
    }
}

void CalibrationNoiseGenerator::processAlternation (float* out, float* bandOut, int numSamples) noexcept
{
    const float currentLevel = level.load (std::memory_order_relaxed);

    // The band's gain as the user moves it glides over this block from where it was. Balanced
    // bands play their balance and the reference scale here as in the plain modes.
    float targetFactor = bandFactors[(size_t) band];
    float referenceFactor = 1.0f;

    if (balanced)
    {
        const float headroom = CalibrationBalanceMath::bandHeadroomDb (currentLevel, referenceScaleDb);
        targetFactor = std::pow (10.0f, 0.05f * (std::min (bandGains[(size_t) band] + balanceOffsets[(size_t) band], headroom) + referenceScaleDb));
        referenceFactor = std::pow (10.0f, 0.05f * referenceScaleDb);
    }

    // A chained band's first sound is its anchor band's noise, filtered from the same source.
    auto comparisonFactor = [this, currentLevel] {
        return comparisonBand >= 0 ? comparisonLeveller.getGain() * std::pow (10.0f, 0.05f * (comparisonGainDb (currentLevel) + referenceScaleDb)) : 0.0f;
    };
    float comparisonScale = comparisonFactor();

    float factor = appliedBandFactor < 0.0f ? targetFactor : appliedBandFactor;
    float factorStep = (targetFactor - factor) / (float) numSamples;
    appliedBandFactor = targetFactor;

    for (int i = 0; i < numSamples;)
    {
        const int length = std::min (numSamples - i, alternation.getSamplesLeft());
        const auto sound = alternation.getSound();

        // The source and the band filter run through every segment, gaps included, so each
        // sound fades in on noise already in its steady state, exactly the noise the plain
        // modes play from the same random key.
        for (int k = i; k < i + length; ++k, factor += factorStep)
        {
            const float w = nextWhite();
            const float x = colour == NoiseColour::pink ? nextPink (w) : w;
            const float y = bandPass.processSample (x);
            const float c = comparisonBand >= 0 ? comparisonPass.processSample (x) : 0.0f;

            if (sound == NoiseAlternation::silence)
                out[k] = 0.0f;
            else if (sound == NoiseAlternation::band)
                out[k] = y * bandLeveller.getGain() * factor * currentLevel * alternation.nextGain();
            else if (comparisonBand >= 0)
                out[k] = c * comparisonScale * currentLevel * alternation.nextGain();
            else
                out[k] = x * referenceLeveller.getGain() * referenceFactor * currentLevel * alternation.nextGain();

            // In a check, what the match set by ear plays through the correction: the band and,
            // for a chained band, its anchor band, so that both sound as they would on the target
            // and the pair is as close as the match made them. The reference is the target's own.
            if (bandOut != nullptr)
            {
                const bool corrected = sound == NoiseAlternation::band || (sound != NoiseAlternation::silence && comparisonBand >= 0);
                bandOut[k] = corrected ? out[k] : 0.0f;

                if (corrected)
                    out[k] = 0.0f;
            }
        }

        if (sound == NoiseAlternation::silence)
        {
            alternation.advance (length);

            // A band asked for while the band sounded is taken in the silence after it; its
            // filter then has the rest of the gap to settle.
            if (pendingBand >= 0)
            {
                band = pendingBand;
                pendingBand = -1;
                rebuildBandPass();
                levelBand();
                updateComparison();
                comparisonScale = comparisonFactor();
                factor = appliedBandFactor = bandFactors[(size_t) band];
                factorStep = 0.0f;
            }
        }

        i += length;
    }

    bandPass.endBlock();

    if (comparisonBand >= 0)
        comparisonPass.endBlock();
}
