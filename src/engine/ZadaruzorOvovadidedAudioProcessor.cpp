#include "engine/ZadaruzorOvovadidedAudioProcessor.h"

#include "engine/HostStateChunk.h"
#include "engine/NoiseMode.h"
#include "engine/ParameterAnnouncement.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"
#include "engine/SafeHeadroom.h"
#include "engine/SampleChecks.h"

namespace
{
constexpr float kSilenceThreshold = 1.0e-8f;
static_assert (std::atomic<double>::is_always_lock_free, "the audio thread must never take a lock");
} // namespace

juce::AudioProcessor::BusesProperties ZadaruzorOvovadidedAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ZadaruzorOvovadidedAudioProcessor::ZadaruzorOvovadidedAudioProcessor()
    : AudioProcessor (makeBuses())
    , parameters (*this, nullptr, kStateType, createParameterLayout())
{
    masterGainValue = parameters.getRawParameterValue (ParameterIds::masterGain);
    fineTuneModeValue = parameters.getRawParameterValue (ParameterIds::fineTuneMode);
    noiseColourValue = parameters.getRawParameterValue (ParameterIds::noiseColor);

    for (int i = 0; i < kNumBands; ++i)
        bandValues[(size_t) i] = parameters.getRawParameterValue (ParameterIds::band (i));

    // Every band compared with the reference until a balance says otherwise.
    for (auto& comparison : control.comparisonBands)
        comparison.store (-1, std::memory_order_relaxed);

    noise.setLevel (1.0f);
    noise.prepare (44100.0, 0);

    const int channels = juce::jmax (1, getTotalNumOutputChannels());
    fineTune.prepare (44100.0, 512, channels);
    equalisers.prepare (44100.0, 512);
    noiseLimiter.prepare (44100.0, 512);
    auditionLimiter.prepare (44100.0, 512);

    processedLastBlock = instanceClaim.isHeld();
    headroomStage.prepare (44100.0, 0.0f);
    updateTimer();
}

ZadaruzorOvovadidedAudioProcessor::~ZadaruzorOvovadidedAudioProcessor()
{
    // Some hosts (LV2 among them) destroy an instance on a thread of their own while the
    // retry runs on the message thread, and stopping a timer does not wait for a callback in
    // progress. Holding the message thread's lock while stopping does: callbacks run between
    // its messages. An instance that took the claim has stopped retrying already.
    // The parameter tree's timer runs for the whole life of the instance and stops only as the
    // tree is destroyed, after this body; in the LV2 it runs on the wrapper's own message
    // thread, never the host's, so there the lock is held until the tree is gone (the
    // sanitizer build found a tree freed under its own callback when JUCE's LV2 host replaced
    // an instance). That thread waits on nothing of the host's, so taking its lock cannot
    // deadlock.
    if (isTimerRunning() || wrapperType == wrapperType_LV2)
        messageThreadHeld.emplace();

    stopTimer();
}

void ZadaruzorOvovadidedAudioProcessor::timerCallback()
{
    // The holder lets go only in its destructor, after its last block, so a claim taken here
    // never overlaps another instance's processing.
    if (! instanceClaim.isHeld())
        instanceClaim.tryClaim();

    if (isSafeHeadroomOn())
        refreshHeadroom();

    updateTimer();
}

void ZadaruzorOvovadidedAudioProcessor::updateTimer()
{
    // One timer for both jobs: retrying the claim while muted, and following the curve while
    // "Safe headroom" is on (the host's automation changes it with no message-thread call).
    const int interval = isSafeHeadroomOn() ? kHeadroomCheckMs : (instanceClaim.isHeld() ? 0 : kClaimRetryMs);

    if (interval == 0)
        stopTimer();
    else if (getTimerInterval() != interval)
        startTimer (interval);
}

const juce::String ZadaruzorOvovadidedAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

const juce::String ZadaruzorOvovadidedAudioProcessor::getProgramName (int)
{
    // VST3 hosts see the single program as a program list, and a nameless program fails
    // validation.
    return kProgramName;
}

double ZadaruzorOvovadidedAudioProcessor::getTailLengthSeconds() const
{
    // The noise plays without any input.
    return std::numeric_limits<double>::infinity();
}

bool ZadaruzorOvovadidedAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void ZadaruzorOvovadidedAudioProcessor::releaseResources()
{
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessor::setNoiseMode (NoiseMode mode) noexcept
{
    control.requestedNoiseMode.store (mode, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setHeldComparison (bool on) noexcept
{
    control.heldComparison.store (on, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setNoiseBand (int band) noexcept
{
    control.noiseBand.store (clampBand (band), std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setCalibrationBalance (const CalibrationBalance& balance)
{
    calibrationBalance = balance;

    for (int configuration = 0; configuration < CalibrationBalance::kNumConfigurations; ++configuration)
        for (int band = 0; band < kNumBands; ++band)
        {
            const auto index = (size_t) (configuration * kNumBands + band);
            control.balanceOffsets[index].store (balance.offsets[(size_t) configuration][(size_t) band], std::memory_order_relaxed);
            control.comparisonBands[index].store (balance.comparisons[(size_t) configuration][(size_t) band], std::memory_order_relaxed);
            control.comparisonOffsets[index].store (balance.comparisonOffsets[(size_t) configuration][(size_t) band], std::memory_order_relaxed);
        }

    control.referenceScaleDb.store (balance.referenceScaleDb, std::memory_order_relaxed);
    control.balancedBands.store (balance.balanced, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setNoiseBandGains (const BandGains& gains) noexcept
{
    for (size_t i = 0; i < gains.size(); ++i)
        control.noiseBandGains[i].store (gains[i], std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setBandNoiseWidth (BandNoiseWidth width) noexcept
{
    control.bandNoiseWidth.store (width, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setBypassCorrections (bool shouldBypass) noexcept
{
    control.bypassCorrections.store (shouldBypass, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setAuditionActive (bool shouldBeActive) noexcept
{
    control.auditionActive.store (shouldBeActive, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setAuditionBand (int band) noexcept
{
    control.auditionBand.store (clampBand (band), std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setAuditionMode (int mode) noexcept
{
    control.auditionMode.store (juce::jlimit (0, 1, mode), std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setAuditionBoost (int index) noexcept
{
    control.auditionBoost.store (juce::jlimit (0, 2, index), std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setAuditionDuck (int index) noexcept
{
    control.auditionDuck.store (juce::jlimit (0, 3, index), std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::restartAlternation() noexcept
{
    control.alternationRestarts.fetch_add (1, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setSelectedEar (Ear ear) noexcept
{
    control.selectedEar.store (ear, std::memory_order_relaxed);
}

void ZadaruzorOvovadidedAudioProcessor::setEarOffsets (const BandGains& leftOffsets, const BandGains& rightOffsets, bool perEar)
{
    BandGains left {}, right {};

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = perEar ? HostStateChunk::validEarOffset (leftOffsets[i]) : 0.0f;
        right[i] = perEar ? HostStateChunk::validEarOffset (rightOffsets[i]) : 0.0f;
        control.leftEarOffsets[i].store (left[i], std::memory_order_relaxed);
        control.rightEarOffsets[i].store (right[i], std::memory_order_relaxed);
    }

    perEarCurve.store (perEar, std::memory_order_relaxed);

    {
        const juce::ScopedLock lock (statePropertyLock);

        if (perEar)
        {
            parameters.state.setProperty (kLeftEarOffsetsKey, HostStateChunk::formatEarOffsets (left), nullptr);
            parameters.state.setProperty (kRightEarOffsetsKey, HostStateChunk::formatEarOffsets (right), nullptr);
        }
        else
        {
            parameters.state.removeProperty (kLeftEarOffsetsKey, nullptr);
            parameters.state.removeProperty (kRightEarOffsetsKey, nullptr);
        }
    }

    if (isSafeHeadroomOn())
        refreshHeadroom();
}

BandGains ZadaruzorOvovadidedAudioProcessor::getEarOffsets (Ear ear) const noexcept
{
    BandGains offsets {};
    const auto& source = ear == Ear::right ? control.rightEarOffsets : control.leftEarOffsets;

    for (size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = source[i].load (std::memory_order_relaxed);

    return offsets;
}

void ZadaruzorOvovadidedAudioProcessor::takeEarOffsetsFromState()
{
    juce::String leftText, rightText;

    {
        const juce::ScopedLock lock (statePropertyLock);
        leftText = parameters.state.getProperty (kLeftEarOffsetsKey).toString();
        rightText = parameters.state.getProperty (kRightEarOffsetsKey).toString();
    }

    // A damaged record, or one ear without the other, makes a linked curve rather than half
    // of a per-ear one.
    const auto left = HostStateChunk::parseEarOffsets (leftText);
    const auto right = HostStateChunk::parseEarOffsets (rightText);

    if (left.has_value() && right.has_value())
        setEarOffsets (*left, *right, true);
    else
        setEarOffsets ({}, {}, false);
}

void ZadaruzorOvovadidedAudioProcessor::setSafeHeadroom (bool shouldBeOn)
{
    {
        // Written only while on, so a project that never used it keeps the bytes it had.
        const juce::ScopedLock lock (statePropertyLock);

        if (shouldBeOn)
            parameters.state.setProperty (kSafeHeadroomKey, true, nullptr);
        else
            parameters.state.removeProperty (kSafeHeadroomKey, nullptr);
    }

    // The gain first, so the block that sees the switch on already has the curve's figure.
    if (shouldBeOn)
        refreshHeadroom();

    control.safeHeadroom.store (shouldBeOn, std::memory_order_relaxed);
    updateTimer();
}

float ZadaruzorOvovadidedAudioProcessor::getHeadroomGainDb() const noexcept
{
    return isSafeHeadroomOn() ? control.headroomGainDb.load (std::memory_order_relaxed) : 0.0f;
}

void ZadaruzorOvovadidedAudioProcessor::refreshHeadroom()
{
    // Each ear's curve as setEarGains hands it to the equalisers.
    BandGains left {}, right {};
    const bool perEar = isPerEar();
    const auto limit = ParameterIds::kBandGainLimitDb;

    for (int band = 0; band < kNumBands; ++band)
    {
        const float shared = readBandGain (band);
        const auto i = (size_t) band;
        left[i] = perEar ? juce::jlimit (-limit, limit, shared + control.leftEarOffsets[i].load (std::memory_order_relaxed)) : shared;
        right[i] = perEar ? juce::jlimit (-limit, limit, shared + control.rightEarOffsets[i].load (std::memory_order_relaxed)) : shared;
    }

    const double rate = headroomRate.load (std::memory_order_relaxed);
    const juce::ScopedLock lock (headroomLock);

    if (rate == headroomComputedRate && left == headroomLeft && right == headroomRight)
        return;

    const double gain = perEar ? SafeHeadroom::gainDb (left, right, rate) : SafeHeadroom::gainDb (left, rate);
    control.headroomGainDb.store ((float) gain, std::memory_order_relaxed);
    headroomLeft = left;
    headroomRight = right;
    headroomComputedRate = rate;
}

void ZadaruzorOvovadidedAudioProcessor::takeHeadroomFromState()
{
    bool on = false;

    {
        const juce::ScopedLock lock (statePropertyLock);
        const auto value = parameters.state.getProperty (kSafeHeadroomKey);
        // Only a clear "on" turns it on: a damaged value leaves the output as it was made.
        on = value.toString().trim() == "1" || value.toString().trim().equalsIgnoreCase ("true");
    }

    setSafeHeadroom (on);
}

void ZadaruzorOvovadidedAudioProcessor::applyHeadroom (juce::AudioBuffer<float>& buffer) noexcept
{
    float target = 0.0f;

    if (control.safeHeadroom.load (std::memory_order_relaxed))
    {
        // The figure comes from the message thread a little after a change of the curve (the
        // host's automation above all); the chain's response at each centre is the band value
        // itself, so until the figure catches up the centres at least stay under full scale.
        const auto centres = (float) SafeHeadroom::gainForBoostDb ((double) largestBandValueDb);
        target = juce::jmin (control.headroomGainDb.load (std::memory_order_relaxed), centres);
    }

    headroomStage.setTargetDb (target);
    headroomStage.process (buffer);
}

//==============================================================================
float ZadaruzorOvovadidedAudioProcessor::readMasterGain() const noexcept
{
    const float value = SampleChecks::finiteOr (masterGainValue->load (std::memory_order_relaxed), ParameterIds::kMasterGainDefault);
    return juce::jlimit (0.0f, 1.0f, value);
}

float ZadaruzorOvovadidedAudioProcessor::readBandGain (int band) const noexcept
{
    const float value = SampleChecks::finiteOr (bandValues[(size_t) band]->load (std::memory_order_relaxed), 0.0f);
    return juce::jlimit (-ParameterIds::kBandGainLimitDb, ParameterIds::kBandGainLimitDb, value);
}

void ZadaruzorOvovadidedAudioProcessor::setEarGains (int bufferChannels) noexcept
{
    // A mono output is one signal for both ears: it gets the curve they share, the band
    // parameters themselves.
    const bool perChannel = bufferChannels > 1 && getTotalNumOutputChannels() > 1;
    largestBandValueDb = 0.0f;

    for (int band = 0; band < kNumBands; ++band)
    {
        const float shared = readBandGain (band);
        float left = shared, right = shared;

        if (perChannel)
        {
            const auto limit = ParameterIds::kBandGainLimitDb;
            left = juce::jlimit (-limit, limit, shared + control.leftEarOffsets[(size_t) band].load (std::memory_order_relaxed));
            right = juce::jlimit (-limit, limit, shared + control.rightEarOffsets[(size_t) band].load (std::memory_order_relaxed));
        }

        equalisers.setBandGain (Ear::left, band, left);
        equalisers.setBandGain (Ear::right, band, right);
        largestBandValueDb = juce::jmax (largestBandValueDb, left, right);
    }
}

NoiseColour ZadaruzorOvovadidedAudioProcessor::readNoiseColour() const noexcept
{
    const float value = SampleChecks::finiteOr (noiseColourValue->load (std::memory_order_relaxed), 0.0f);
    return noiseColourFromIndex (juce::roundToInt (value));
}

void ZadaruzorOvovadidedAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int channels = juce::jmax (1, getTotalNumOutputChannels(), getTotalNumInputChannels());

    noise.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    equalisers.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    headroomRate.store (currentSampleRate, std::memory_order_relaxed);
    // The equalisers apply the first curve at once after preparing, and so does the gain.
    headroomStage.prepare (currentSampleRate, getHeadroomGainDb());
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    fineTune.prepare (currentSampleRate, preparedBlockSize, channels);
    dryBlock.setSize (channels, preparedBlockSize, false, false, true);
    verificationBand.setSize (channels, preparedBlockSize, false, true, true);
    bypassMix.reset (currentSampleRate, kBypassFadeSeconds);
    bypassMix.setCurrentAndTargetValue (0.0f);
    noiseLimiter.prepare (currentSampleRate, preparedBlockSize);
    auditionLimiter.prepare (currentSampleRate, preparedBlockSize);
    noise.setLevel (readMasterGain());

    // A host that re-prepares silences a playing reference or band noise.
    control.requestedNoiseMode.store (NoiseMode::off, std::memory_order_relaxed);
    appliedNoiseMode = NoiseMode::off;
    noise.setMode (NoiseMode::off);

    appliedColour = readNoiseColour();
    appliedAlternationRestarts = control.alternationRestarts.load (std::memory_order_relaxed);
    control.alternationSound.store (0, std::memory_order_relaxed);
    appliedNoiseBand = clampBand (control.noiseBand.load (std::memory_order_relaxed));
    control.noiseBand.store (appliedNoiseBand, std::memory_order_relaxed);
    appliedWidth = bandNoiseWidthFromIndex (bandNoiseWidthIndex (control.bandNoiseWidth.load (std::memory_order_relaxed)));
    noise.setBand (appliedNoiseBand);
    noise.setWidth (appliedWidth);
    noise.setColour (appliedColour);

    if (wrapperType == wrapperType_LV2)
        announceEveryParameterValue (*this);
}

void ZadaruzorOvovadidedAudioProcessor::handOverNoiseSettings (NoiseMode effectiveMode) noexcept
{
    if (effectiveMode != appliedNoiseMode)
    {
        appliedNoiseMode = effectiveMode;
        noise.setMode (effectiveMode);
    }

    const int band = clampBand (control.noiseBand.load (std::memory_order_relaxed));

    if (band != appliedNoiseBand)
    {
        appliedNoiseBand = band;
        noise.setBand (band);
    }

    const auto width = bandNoiseWidthFromIndex (bandNoiseWidthIndex (control.bandNoiseWidth.load (std::memory_order_relaxed)));

    if (width != appliedWidth)
    {
        appliedWidth = width;
        noise.setWidth (width);
    }

    const auto colour = readNoiseColour();

    if (colour != appliedColour)
    {
        appliedColour = colour;
        noise.setColour (colour);
    }

    if (effectiveMode != NoiseMode::off)
    {
        BandGains offsets;
        const size_t first = (size_t) (CalibrationBalance::configuration (bandNoiseWidthIndex (width), colour == NoiseColour::pink ? 0 : 1) * kNumBands);

        for (size_t i = 0; i < offsets.size(); ++i)
            offsets[i] = control.balanceOffsets[first + i].load (std::memory_order_relaxed);

        noise.setBalance (offsets, control.referenceScaleDb.load (std::memory_order_relaxed), control.balancedBands.load (std::memory_order_relaxed));

        std::array<int, kNumBands> comparisonBands;
        BandGains comparisonOffsets;

        for (size_t i = 0; i < comparisonBands.size(); ++i)
        {
            comparisonBands[i] = control.comparisonBands[first + i].load (std::memory_order_relaxed);
            comparisonOffsets[i] = control.comparisonOffsets[first + i].load (std::memory_order_relaxed);
        }

        noise.setComparisons (comparisonBands, comparisonOffsets);
        noise.setComparisonInReference (control.heldComparison.load (std::memory_order_relaxed));
    }

    const int restarts = control.alternationRestarts.load (std::memory_order_relaxed);

    if (restarts != appliedAlternationRestarts)
    {
        appliedAlternationRestarts = restarts;
        noise.restartAlternation();
    }
}

void ZadaruzorOvovadidedAudioProcessor::fillChannelsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    // Channels past the host's inputs are scratch memory (in the VST3 wrapper they keep what
    // the previous block left there), so nothing below may read them as they come. A mono
    // input is heard on every output, as the noise already is: a mono track corrected for
    // headphones belongs in both ears, not in the left one only. Any other shortfall (no
    // input at all) leaves the extra outputs silent.
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const int inputs = juce::jlimit (0, numChannels, getTotalNumInputChannels());

    for (int channel = inputs; channel < numChannels; ++channel)
    {
        if (inputs == 1)
            buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
        else
            buffer.clear (channel, 0, numSamples);
    }
}

void ZadaruzorOvovadidedAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void ZadaruzorOvovadidedAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, true);
}

void ZadaruzorOvovadidedAudioProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples < 1 || numChannels < 1)
        return;

    bypassMix.setTargetValue (bypassed ? 1.0f : 0.0f);
    const bool mixing = bypassMix.isSmoothing() || bypassMix.getCurrentValue() > 0.0f;

    if (! mixing)
    {
        processWithoutBypass (buffer);
        return;
    }

    // The dry block as the host gave it, with the channels it left without input filled as
    // the processing fills them. Only a block larger than any prepared for grows the copy.
    fillChannelsWithoutInput (buffer);

    if (dryBlock.getNumChannels() < numChannels || dryBlock.getNumSamples() < numSamples)
        dryBlock.setSize (juce::jmax (numChannels, dryBlock.getNumChannels()), juce::jmax (numSamples, dryBlock.getNumSamples()), false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
        dryBlock.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    processWithoutBypass (buffer);

    if (! bypassMix.isSmoothing())
    {
        // Fully bypassed: exactly the dry signal.
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, dryBlock, channel, 0, numSamples);

        return;
    }

    auto* const* out = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float dry = bypassMix.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            out[channel][i] = (1.0f - dry) * out[channel][i] + dry * dryBlock.getSample (channel, i);
    }
}

void ZadaruzorOvovadidedAudioProcessor::processWithoutBypass (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (! instanceClaim.isHeld())
    {
        buffer.clear();
        processedLastBlock = false;
        return;
    }

    processClaimedBlock (buffer);

    if (! processedLastBlock)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, 0.0f, 1.0f);

        processedLastBlock = true;
    }
}

void ZadaruzorOvovadidedAudioProcessor::processVerification (juce::AudioBuffer<float>& buffer) noexcept
{
    // The band's part runs through the correction, the reference's does not. The scratch
    // holds one prepared block, so a larger block from the host is worked in pieces of that
    // size rather than grown here. Views of a few channels live on the stack.
    const int numSamples = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), verificationBand.getNumChannels());
    const int piece = verificationBand.getNumSamples();

    if (channels < 1 || piece < 1)
    {
        noise.process (buffer);
        return;
    }

    for (int start = 0; start < numSamples; start += piece)
    {
        const int length = std::min (piece, numSamples - start);
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), channels, start, length);
        juce::AudioBuffer<float> bandPart (verificationBand.getArrayOfWritePointers(), channels, 0, length);
        noise.process (part, &bandPart);
        equalisers.process (bandPart);

        for (int channel = 0; channel < channels; ++channel)
            part.addFrom (channel, 0, bandPart, channel, 0, length);
    }

    // Outputs past the prepared channels hear what every channel of the noise hears.
    for (int channel = channels; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
}

void ZadaruzorOvovadidedAudioProcessor::processClaimedBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    juce::ScopedNoDenormals noDenormals;
    fillChannelsWithoutInput (buffer);

    const bool fineTuneOn = fineTuneModeValue->load (std::memory_order_relaxed) > 0.5f;
    noise.setLevel (readMasterGain());

    // The control words hold what the editor stored; they are clamped where they are read.
    const auto requested = noiseModeFromIndex (static_cast<int> (control.requestedNoiseMode.load (std::memory_order_relaxed)));
    const auto effectiveMode = fineTuneOn ? NoiseMode::off : requested;
    handOverNoiseSettings (effectiveMode);

    setEarGains (numChannels);

    if (effectiveMode != NoiseMode::off)
    {
        // Reference mode too: for a chained band its comparison plays its anchor band's node value.
        {
            BandGains gains;

            for (size_t i = 0; i < gains.size(); ++i)
                gains[i] = control.noiseBandGains[i].load (std::memory_order_relaxed);

            noise.setBandGains (gains);
        }

        buffer.clear();

        if (effectiveMode == NoiseMode::verify)
            processVerification (buffer);
        else
            noise.process (buffer);

        // Calibrating one ear: the other is exactly silent.
        const auto ear = earFromIndex (earIndex (control.selectedEar.load (std::memory_order_relaxed)));

        if (numChannels > 1 && ear != Ear::both)
            buffer.clear (ear == Ear::left ? 1 : 0, 0, numSamples);

        noiseLimiter.process (buffer);
        control.alternationSound.store (noise.getAlternationSound(), std::memory_order_relaxed);
        return;
    }

    control.alternationSound.store (0, std::memory_order_relaxed);
    noiseLimiter.reset();

    bool silent = true;

    for (int channel = 0; channel < numChannels && silent; ++channel)
        silent = SampleChecks::allWithin (buffer.getReadPointer (channel), numSamples, kSilenceThreshold);

    if (silent)
        return;

    if (! fineTuneOn)
    {
        auditionLimiter.reset();
        equalisers.process (buffer);
        applyHeadroom (buffer);
        return;
    }

    FineTuneMixer::Settings settings;
    settings.bypassCorrections = control.bypassCorrections.load (std::memory_order_relaxed);
    settings.auditionActive = control.auditionActive.load (std::memory_order_relaxed);
    settings.auditionBand = control.auditionBand.load (std::memory_order_relaxed);
    settings.auditionMode = control.auditionMode.load (std::memory_order_relaxed);
    settings.boostIndex = control.auditionBoost.load (std::memory_order_relaxed);
    settings.duckIndex = control.auditionDuck.load (std::memory_order_relaxed);
    settings.width = appliedWidth;
    settings.ear = numChannels > 1 ? earFromIndex (earIndex (control.selectedEar.load (std::memory_order_relaxed))) : Ear::both;

    const bool overlayInBlock = settings.auditionActive || fineTune.getAuditionAmount() > 0.0f;
    fineTune.process (buffer, equalisers, settings);
    applyHeadroom (buffer);

    if (overlayInBlock || ! auditionLimiter.isAtRest())
        auditionLimiter.process (buffer);
}

//==============================================================================
void ZadaruzorOvovadidedAudioProcessor::setStateProperty (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock lock (statePropertyLock);
    parameters.state.setProperty (key, value, nullptr);
}

void ZadaruzorOvovadidedAudioProcessor::removeStateProperty (const juce::Identifier& key)
{
    const juce::ScopedLock lock (statePropertyLock);
    parameters.state.removeProperty (key, nullptr);
}

void ZadaruzorOvovadidedAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;

    {
        const juce::ScopedLock lock (statePropertyLock);
        state = parameters.copyState();
    }

    HostStateChunk::write (state, destData);
}

void ZadaruzorOvovadidedAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto restored = HostStateChunk::read (data, sizeInBytes, parameters))
    {
        {
            const juce::ScopedLock lock (statePropertyLock);
            parameters.replaceState (*restored);
        }

        takeEarOffsetsFromState();
        takeHeadroomFromState();

        // Only without an open editor: an open one follows the restore itself.
        if (getActiveEditor() == nullptr)
            editorMemory.reset();
    }

    noise.setLevel (readMasterGain());

    if (wrapperType == wrapperType_LV2)
        announceEveryParameterValue (*this);
}
