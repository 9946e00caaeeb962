#include "engine/CorrectionEqualiser.h"

#include "engine/SampleChecks.h"

CorrectionEqualiser::CorrectionEqualiser()
{
    states.resize (2);
}

void CorrectionEqualiser::prepare (double newSampleRate, int, int channelCapacity)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    numChannels = 2;

    const auto capacity = (size_t) juce::jmax (2, channelCapacity);

    if (states.size() < capacity)
        states.resize (capacity);

    for (auto& channel : states)
        channel.reset();

    solver.prepare (sampleRate, kQ);

    for (int band = 0; band < kNumBands; ++band)
    {
        const double frequency = exactBandCentreFrequency (band);
        const double w0 = juce::MathConstants<double>::twoPi * frequency / sampleRate;
        const bool below = FilterDesign::isBelowNyquist (sampleRate, frequency);
        bellCos[(size_t) band] = below ? std::cos (w0) : 0.0;
        bellAlpha[(size_t) band] = below ? std::sin (w0) / (2.0 * FilterDesign::warpCompensatedQ (sampleRate, frequency, kQ)) : 0.0;
    }

    glideFrom.fill (0.0);
    glideTo.fill (0.0);
    glideElapsed = 0;
    targetGains.fill (0.0f);
    filterGains.fill (0.0);
    designs.fill ({});
    cascade.setStages (designs.data(), kNumBands);
    cascade.holdStages (0);
    lastSolve = {};
    linearisation.valid = false;
    solvedTargetsValid = false;
    needsSolve = false;
    applyNextChangeAtOnce = true;
    glideSamples = juce::roundToInt (kGlideSeconds * sampleRate);
    minSolveIntervalSamples = juce::roundToInt (kMinSolveIntervalSeconds * sampleRate);
    movingSolveIntervalSamples = juce::roundToInt (kMovingSolveIntervalSeconds * sampleRate);
    samplesSinceSolve = movingSolveIntervalSamples;
    samplesSinceMove = movingSolveIntervalSamples;
    movedSinceLastBlock = false;
}

void CorrectionEqualiser::setBandGain (int band, float gainDb) noexcept
{
    if (band < 0 || band >= kNumBands || ! std::isfinite (gainDb))
        return;

    auto& current = targetGains[(size_t) band];

    if (std::abs (current - gainDb) < kRebuildThresholdDb)
        return;

    current = gainDb;
    needsSolve = true;
    movedSinceLastBlock = true;
}

void CorrectionEqualiser::updateFilters() noexcept
{
    if (! needsSolve)
        return;

    needsSolve = false;
    samplesSinceSolve = 0;

    // Automation moves the curve a little between solves: starting from the last solution,
    // with the Jacobian kept from the solve before, takes one or two response evaluations and
    // no factorisation, where a fresh solve takes three or more of both. A solve
    // that ended short of the tolerance (a curve no chain can follow) is not a start to build
    // on, so the next one starts afresh and the answer never depends on the way there.
    if (solvedTargetsValid && lastSolve.maxErrorDb <= BandInteractionSolver::kToleranceDb)
        lastSolve = solver.solveFrom (targetGains, solvedTargets, filterGains, &linearisation);
    else
        lastSolve = solver.solve (targetGains, filterGains, &linearisation);

    solvedTargets = targetGains;
    solvedTargetsValid = true;
    redesignFilters();
}

namespace
{
constexpr double kLn10Over40 = 2.302585092994045684 / 40.0;
}

FilterDesign::PreciseBiquad CorrectionEqualiser::designBell (int band, double gainDb) const noexcept
{
    if (! std::isfinite (gainDb))
        return {};

    return designBellOfAmplitude (band, std::exp (gainDb * kLn10Over40)); // 10^(gain / 40); exactly 1 at 0 dB, so b = a
}

FilterDesign::PreciseBiquad CorrectionEqualiser::designBellOfAmplitude (int band, double a) const noexcept
{
    const double alpha = bellAlpha[(size_t) band];

    // Bands not below Nyquist take no part. A flat band is a unity-gain bell rather than the
    // identity: the cascade leaves it out once it holds nothing, and until then it rings out
    // through its own poles.
    if (! (alpha > 0.0) || ! (a > 0.0) || ! std::isfinite (a))
        return {};

    const double a0 = 1.0 + alpha / a;

    FilterDesign::PreciseBiquad design;
    design.b0 = (1.0 + alpha * a) / a0;
    design.b1 = design.a1 = -2.0 * bellCos[(size_t) band] / a0;
    design.b2 = (1.0 - alpha * a) / a0;
    design.a2 = (1.0 - alpha / a) / a0;

    return design;
}

// The gains in force now, interpolated in decibels: 240 samples into a 960-sample glide from 0 to
// 4 dB gives 1 dB. A change arriving in mid-glide starts from here rather than from either end.
FilterGains CorrectionEqualiser::appliedFilterGains() const noexcept
{
    if (! cascade.isGliding() || glideSamples <= 0)
        return glideTo;

    const double f = juce::jmin (1.0, (double) glideElapsed / (double) glideSamples);
    FilterGains gains;

    for (size_t band = 0; band < gains.size(); ++band)
        gains[band] = glideFrom[band] + (glideTo[band] - glideFrom[band]) * f;

    return gains;
}

void CorrectionEqualiser::redesignFilters() noexcept
{
    if (applyNextChangeAtOnce)
    {
        for (int band = 0; band < kNumBands; ++band)
            designs[(size_t) band] = designBell (band, filterGains[(size_t) band]);

        cascade.setStages (designs.data(), kNumBands);
        glideFrom = glideTo = filterGains;
        applyNextChangeAtOnce = false;
        return;
    }

    const FilterGains start = appliedFilterGains();

    for (int band = 0; band < kNumBands; ++band)
    {
        const double from = start[(size_t) band];
        const double to = filterGains[(size_t) band];
        const auto final = designBell (band, to);
        const bool direct = std::abs (to - from) < kGlideFreeStepDb;

        // Evenly spaced gains are evenly spaced in log amplitude: each waypoint's amplitude is
        // the last one's times a fixed ratio, which saves an exponential per waypoint.
        const double ratio = direct ? 1.0 : std::exp ((to - from) * kLn10Over40 / (double) kGlideWaypoints);
        double amplitude = direct ? 1.0 : std::exp (from * kLn10Over40);

        for (int w = 0; w + 1 < kGlideWaypoints; ++w)
        {
            amplitude *= ratio;
            waypoints[(size_t) w][(size_t) band] = direct ? final : designBellOfAmplitude (band, amplitude);
        }

        waypoints[kGlideWaypoints - 1][(size_t) band] = final;
    }

    designs = waypoints[kGlideWaypoints - 1];
    cascade.glideThrough (waypoints.data(), kGlideWaypoints, glideSamples);
    glideFrom = start;
    glideTo = filterGains;
    glideElapsed = 0;
}

// Sets bit n when band n is heading for an identity design but some channel still holds filter
// state for it; bands 0 and 3 give 9. process() passes the mask to holdStages() so those tails can
// ring out.
std::uint32_t CorrectionEqualiser::stagesStillRinging() const noexcept
{
    std::uint32_t mask = 0;

    for (int band = 0; band < kNumBands; ++band)
    {
        if (! designs[(size_t) band].isIdentity())
            continue;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto& state = states[(size_t) channel];

            if (state.s1[(size_t) band] != 0.0 || state.s2[(size_t) band] != 0.0)
            {
                mask |= 1u << band;
                break;
            }
        }
    }

    return mask;
}

void CorrectionEqualiser::setChannelCount (int newCount)
{
    // Only a buffer wider than anything prepared for gets here with an allocation.
    if ((int) states.size() < newCount)
        states.resize ((size_t) newCount);

    // Every channel loses its filter history here, including those that were already running.
    for (auto& channel : states)
        channel.reset();

    numChannels = newCount;
}

void CorrectionEqualiser::process (juce::AudioBuffer<float>& buffer) noexcept
{
    process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

bool CorrectionEqualiser::solveIsDue() const noexcept
{
    if (! needsSolve)
        return false;

    const int sinceMove = movedSinceLastBlock ? 0 : samplesSinceMove;
    return applyNextChangeAtOnce || samplesSinceSolve >= movingSolveIntervalSamples || sinceMove >= minSolveIntervalSamples;
}

void CorrectionEqualiser::takeSolveFrom (const CorrectionEqualiser& twin) noexcept
{
    if (! solveIsDue() || twin.needsSolve || twin.sampleRate != sampleRate || twin.targetGains != targetGains)
        return;

    needsSolve = false;
    samplesSinceSolve = 0;
    filterGains = twin.filterGains;
    lastSolve = twin.lastSolve;
    linearisation = twin.linearisation;
    solvedTargets = twin.solvedTargets;
    solvedTargetsValid = twin.solvedTargetsValid;
    redesignFilters();
}

void CorrectionEqualiser::process (float* const* channelData, int channels, int samples) noexcept
{
    if (juce::jmax (1, channels) != numChannels)
        setChannelCount (juce::jmax (1, channels));

    if (solveIsDue())
        updateFilters();

    if (samples <= 0)
        return;

    if (movedSinceLastBlock)
        samplesSinceMove = 0;

    movedSinceLastBlock = false;
    samplesSinceSolve = juce::jmin (samplesSinceSolve + samples, movingSolveIntervalSamples);
    samplesSinceMove = juce::jmin (samplesSinceMove + samples, movingSolveIntervalSamples);

    cascade.beginBlock (samples);

    for (int channel = 0; channel < channels; ++channel)
    {
        float* data = channelData[channel];
        auto& channelState = states[(size_t) channel];
        cascade.process (data, samples, channelState);

        if (! SampleChecks::allFinite (data, samples))
        {
            juce::FloatVectorOperations::clear (data, samples);
            channelState.reset();
        }
    }

    cascade.holdStages (stagesStillRinging());
    cascade.endBlock (samples);
    glideElapsed = juce::jmin (glideElapsed + samples, glideSamples);

    // The filters now hold the signal that has passed (flat or not), so from here every change,
    // the first curve included, must glide: switching them at once would click.
    applyNextChangeAtOnce = false;
}
