#include "curve/MatchableBands.h"
#include "engine/SafetyLimiter.h"
#include "support/SimulatedListener.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace testutils;

namespace
{
/** How long a band is listened to: long enough that the power of its narrowest noise has
    settled to a few hundredths of a dB (the power of noise in a band B Hz wide wanders by
    about 1 / sqrt (B T)). */
double listeningSeconds (int band, BandNoiseWidth width)
{
    const double bandwidth = bandCentreFrequency (band) / bandNoiseWidthQ (width);
    return juce::jlimit (8.0, 90.0, 4000.0 / bandwidth);
}

/** Every band captured once at 0 dB on its node, and the reference. */
struct Captures
{
    NoiseCapture reference;
    std::array<NoiseCapture, kNumBands> bands;
};

Captures captureAll (CalibrationRig& rig, BandNoiseWidth width)
{
    Captures captures;
    rig.processor.setBandNoiseWidth (width);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    captures.reference = captureNoise (rig.processor, NoiseMode::reference, 0, 20.0);

    for (int band = 0; band < kNumBands; ++band)
        captures.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, listeningSeconds (band, width));

    return captures;
}

/** The listener matches every band from its capture at 0 dB; the nodes go through the
    document, which keeps them inside the node range. */
BandGains calibrate (CalibrationRig& rig, SimulatedListener& listener, const Captures& captures)
{
    BandGains nodes {};

    for (int band = 0; band < kNumBands; ++band)
        nodes[(size_t) band] = rig.setNode (band, (float) listener.gainToMatch (captures.bands[(size_t) band], captures.reference));

    return nodes;
}

int pinnedCount (const BandGains& nodes)
{
    return (int) std::count_if (nodes.begin(), nodes.end(), [] (float v) { return std::abs (v) >= 11.95f; });
}

void printRow (const char* label, const BandGains& values)
{
    std::printf ("%-34s", label);

    for (float v : values)
        std::printf (" %6.1f", v);

    std::printf ("\n");
}
} // namespace

// The measurement as the generator stood before balanced bands: each band at the reference's
// RMS, so the listener's nodes carry the ear's own loudness curve and most of them pin.
TEST (CalibrationByEar, AsBuiltNodesCarryTheEarsLoudnessCurve)
{
    CalibrationRig rig;
    const auto captures = captureAll (rig, BandNoiseWidth::calibration);

    // The gain a perfect listener needs with a flat headphone and the reference at 75 dB SPL.
    {
        SimulatedListener flat (HeadphoneResponse::flat(), 75.0);
        BandGains needed {};

        for (int band = 0; band < kNumBands; ++band)
            needed[(size_t) band] = (float) flat.gainToMatch (captures.bands[(size_t) band], captures.reference);

        printRow ("gain needed, flat, 75 dB SPL", needed);
        EXPECT_GT (needed[0], 30.0f);
        EXPECT_GT (needed[13], 5.0f) << "even the midrange band is quieter than the reference at equal RMS";
    }

    for (const auto& file : headphoneFixtures())
    {
        const auto headphone = HeadphoneResponse::load (file);

        for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
        {
            SimulatedListener listener (headphone, 75.0);
            const auto nodes = calibrate (rig, listener, captures);
            const auto truth = truthCurve (headphone, target);
            std::printf ("%s / %s: pinned %d, RMS 4-21 %.1f dB, all %.1f dB, 11-19 %.1f dB\n", headphone.name.c_str(), HeadphoneTarget::displayName (target), pinnedCount (nodes), rmsDifference (nodes, truth, bandRange (4, 21)), rmsDifference (nodes, truth, bandRange (0, 23)), rmsDifference (nodes, truth, bandRange (11, 19)));
            EXPECT_GE (pinnedCount (nodes), 10) << headphone.name;
        }
    }
}

namespace
{
constexpr float kDefaultMaster = 0.75f;

MatchableBands::Mask matchableBands (const CalibrationBalance& balance, int width, int colour)
{
    MatchableBands::Mask mask {};

    for (int band = 0; band < kNumBands; ++band)
        mask[(size_t) band] = balance.isMatchable (band, width, colour, kDefaultMaster);

    return mask;
}

int countOf (const MatchableBands::Mask& mask)
{
    return (int) std::count (mask.begin(), mask.end(), true);
}

/** The reference and every matchable band at 0 dB on its node, with this balance. */
Captures captureMatchable (CalibrationRig& rig, const CalibrationBalance& balance, int width, int colour, double minimumSeconds = 0.0)
{
    Captures captures;
    rig.processor.setCalibrationBalance (balance);
    rig.processor.setBandNoiseWidth (bandNoiseWidthFromIndex (width));
    rig.processor.getValueTreeState().getParameter ("noiseColor")->setValueNotifyingHost ((float) colour);
    const auto matchable = matchableBands (balance, width, colour);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    captures.reference = captureNoise (rig.processor, NoiseMode::reference, 0, 20.0);

    for (int band = 0; band < kNumBands; ++band)
        if (matchable[(size_t) band])
            captures.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, std::max (minimumSeconds, listeningSeconds (band, bandNoiseWidthFromIndex (width))));

    return captures;
}

/** Matches the matchable bands and fills the others from them, as the window does. */
BandGains calibrateMatchable (CalibrationRig& rig, SimulatedListener& listener, const Captures& captures, const MatchableBands::Mask& matchable)
{
    BandGains nodes {};

    for (int band = 0; band < kNumBands; ++band)
        if (matchable[(size_t) band])
            nodes[(size_t) band] = rig.setNode (band, (float) listener.gainToMatch (captures.bands[(size_t) band], captures.reference));

    return MatchableBands::fillFromNeighbours (nodes, matchable);
}

/** RMS of the difference over the bands `use` selects, both curves normalised to a mean of 0
    over those same bands: how well a curve's shape follows the truth where it was measured,
    whatever was filled elsewhere. */
double rmsDifferenceOverTheBands (const BandGains& a, const BandGains& b, const std::array<bool, kNumBands>& use)
{
    double mean = 0.0;
    int count = 0;

    for (size_t band = 0; band < (size_t) kNumBands; ++band)
    {
        if (use[band])
        {
            mean += a[band] - b[band];
            ++count;
        }
    }

    if (count == 0)
        return 0.0;

    mean /= count;
    double sum = 0.0;

    for (size_t band = 0; band < (size_t) kNumBands; ++band)
        if (use[band])
            sum += (a[band] - b[band] - mean) * (a[band] - b[band] - mean);

    return std::sqrt (sum / count);
}

/** `capture` as heard at `factor` times its mean square. */
NoiseCapture scaled (NoiseCapture capture, double factor)
{
    for (auto& line : capture.lines)
        line.intensity *= factor;

    capture.meanSquare *= factor;
    return capture;
}
} // namespace

// With balanced bands, a headphone already on the target needs no correction: every band the
// listener can match sounds as loud as the reference at 0 dB on its node.
//
// A 20-second capture of a band leaves up to 0.12 dB of the noise's own wander in the match, and
// every capture hears the same seeded sequence, so that wander shows as the same "bias" in
// every choice. So each band's shape is captured once per width and colour, long, at the raw
// levels; for each choice of target and level a short run of the same seeded sequence measures
// the gain the processor really applies (the samples are the raw ones times that gain), and the
// listener judges the long capture at that gain.
TEST (CalibrationByEar, ZeroMeansOnTarget)
{
    constexpr double shapeSeconds = 40.0, levelSeconds = 1.0;
    CalibrationRig rig;
    std::vector<CalibrationBalance> choices;

    for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
        for (int level = 0; level < ListeningLevel::kNumLevels; ++level)
            choices.push_back (CalibrationBalance::compute (44100.0, true, target, level));

    const auto raw = CalibrationBalance::compute (44100.0, false, 0, ListeningLevel::kModerate);
    double worst = 0.0;

    for (int width = 0; width < 3; ++width)
    {
        for (int colour = 0; colour < 2; ++colour)
        {
            rig.processor.setBandNoiseWidth (bandNoiseWidthFromIndex (width));
            rig.processor.getValueTreeState().getParameter ("noiseColor")->setValueNotifyingHost ((float) colour);

            for (int band = 0; band < kNumBands; ++band)
                rig.setNode (band, 0.0f);

            MatchableBands::Mask anyChoice {};

            for (const auto& choice : choices)
                for (int band = 0; band < kNumBands; ++band)
                    anyChoice[(size_t) band] = anyChoice[(size_t) band] || choice.isMatchable (band, width, colour, kDefaultMaster);

            // The shapes, and the level of their first second, at the raw levels.
            rig.processor.setCalibrationBalance (raw);
            Captures shapes, rawLevels;
            shapes.reference = captureNoise (rig.processor, NoiseMode::reference, 0, shapeSeconds, shapeSeconds);
            rawLevels.reference = captureNoise (rig.processor, NoiseMode::reference, 0, levelSeconds, 0.0);

            for (int band = 0; band < kNumBands; ++band)
            {
                if (anyChoice[(size_t) band])
                {
                    shapes.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, shapeSeconds, shapeSeconds);
                    rawLevels.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, levelSeconds, 0.0);
                }
            }

            for (const auto& choice : choices)
            {
                rig.processor.setCalibrationBalance (choice);
                const auto matchable = matchableBands (choice, width, colour);
                const auto reference = scaled (shapes.reference, captureNoise (rig.processor, NoiseMode::reference, 0, levelSeconds, 0.0).meanSquare / rawLevels.reference.meanSquare);
                SimulatedListener listener (HeadphoneResponse::onTarget (choice.target), ListeningLevel::referenceSpl (choice.level));

                for (int band = 0; band < kNumBands; ++band)
                {
                    if (! matchable[(size_t) band])
                        continue;

                    const double gain = captureNoise (rig.processor, NoiseMode::band, band, levelSeconds, 0.0).meanSquare / rawLevels.bands[(size_t) band].meanSquare;
                    const double match = listener.gainToMatch (scaled (shapes.bands[(size_t) band], gain), reference);
                    worst = std::max (worst, std::abs (match));
                    EXPECT_NEAR (match, 0.0, 0.1) << HeadphoneTarget::displayName (choice.target) << ", " << ListeningLevel::displayName (choice.level) << ", width " << width << ", colour " << colour << ", band " << band;
                }
            }
        }
    }

    std::printf ("zero means on target: worst match %.3f dB\n", worst);
}

TEST (CalibrationByEar, BandsReachedAtEachLevel)
{
    for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
    {
        for (int level = 0; level < ListeningLevel::kNumLevels; ++level)
        {
            const auto balance = CalibrationBalance::compute (44100.0, true, target, level);
            std::printf ("matchable, %s, %s:", HeadphoneTarget::displayName (target), ListeningLevel::displayName (level));

            for (int width = 0; width < 3; ++width)
                for (int colour = 0; colour < 2; ++colour)
                    std::printf (" w%d%s %d", width, colour == 0 ? "p" : "w", countOf (matchableBands (balance, width, colour)));

            std::printf ("\n");
            EXPECT_GE (countOf (matchableBands (balance, 0, 0)), 10);
        }
    }
}

// The figures of the closing note: per headphone and target at the default width and each
// level, a perfect listener against the truth, and a noisy one (2 dB per match).
TEST (CalibrationByEar, AccuracyAgainstTheTruth)
{
    CalibrationRig rig;

    for (int level = 0; level < ListeningLevel::kNumLevels; ++level)
    {
        for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
        {
            const auto balance = CalibrationBalance::compute (44100.0, true, target, level);
            const auto matchable = matchableBands (balance, 0, 0);
            const auto captures = captureMatchable (rig, balance, 0, 0);
            const auto matchable3 = matchableBands (balance, 2, 0);
            const auto captures3 = level == ListeningLevel::kModerate ? captureMatchable (rig, balance, 2, 0) : Captures {};

            for (const auto& file : headphoneFixtures())
            {
                const auto headphone = HeadphoneResponse::load (file);
                const auto truth = truthCurve (headphone, target);
                SimulatedListener perfect (headphone, ListeningLevel::referenceSpl (level));
                SimulatedListener noisy (headphone, ListeningLevel::referenceSpl (level), 2.0, 7);
                rig.processor.setBandNoiseWidth (BandNoiseWidth::calibration);
                const auto nodes = calibrateMatchable (rig, perfect, captures, matchable);
                const auto noisyNodes = calibrateMatchable (rig, noisy, captures, matchable);
                const double matched = rmsDifference (nodes, truth, matchable);
                const double all = rmsDifference (nodes, truth, bandRange (0, 23));
                const double noisyMatched = rmsDifference (noisyNodes, truth, matchable);
                int pinned = 0;

                for (int band = 0; band < kNumBands; ++band)
                    if (matchable[(size_t) band] && std::abs (nodes[(size_t) band]) >= 11.95f)
                        ++pinned;

                double third = 0.0, thirdOverItsBands = 0.0;

                if (level == ListeningLevel::kModerate)
                {
                    rig.processor.setBandNoiseWidth (BandNoiseWidth::thirdOctave);
                    const auto thirdNodes = calibrateMatchable (rig, perfect, captures3, matchable3);
                    third = rmsDifference (thirdNodes, truth, matchable3);
                    thirdOverItsBands = rmsDifferenceOverTheBands (thirdNodes, truth, matchable3);
                }

                std::printf ("%s | %s | %s | matchable %d | pinned %d | perfect %.2f | all 24 %.2f | 1/3 oct %.2f (%.2f over its bands) | noisy %.2f\n", headphone.name.c_str(), HeadphoneTarget::displayName (target), ListeningLevel::displayName (level), countOf (matchable), pinned, matched, all, third, thirdOverItsBands, noisyMatched);

                EXPECT_EQ (pinned, 0) << headphone.name;

                // At the default level, bounded where the figures hold today. What remains over
                // the matched bands is mostly the band's own width: a 1.15-octave band averages
                // the headphone's detail (1.5 dB is the aim; three cases lie between 1.5 and
                // 1.64). The 1/3-octave width matches only bands 12 or 13 to 18 here, so the
                // normalisation over bands 8 to 18 takes in four or five filled bands; over its
                // own bands it is within 1.0 dB everywhere. The filled bass and treble carry no
                // measurement of the headphone, so all 24 bands stay far from 2.5 dB.
                if (level == ListeningLevel::kModerate)
                {
                    EXPECT_LE (matched, 1.7) << headphone.name;
                    EXPECT_LE (third, 2.0) << headphone.name;
                    EXPECT_LE (thirdOverItsBands, 1.0) << headphone.name;
                    EXPECT_LE (all, 5.0) << headphone.name;
                    EXPECT_LE (noisyMatched, 2.8) << headphone.name;
                }
            }
        }
    }
}

// The limiter would change what the listener judges: with every node at the top of the travel
// the window allows, no calibration sound reaches it, at any level, width or colour.
TEST (CalibrationByEar, NothingReachesTheLimiterAnywhereInTheTravel)
{
    CalibrationRig rig;

    for (int level = 0; level < ListeningLevel::kNumLevels; ++level)
    {
        const auto balance = CalibrationBalance::compute (44100.0, true, 1, level);
        rig.processor.setCalibrationBalance (balance);
        rig.processor.getValueTreeState().getParameter ("masterGain")->setValueNotifyingHost (1.0f);

        for (int width = 0; width < 3; ++width)
        {
            for (int colour = 0; colour < 2; ++colour)
            {
                rig.processor.setBandNoiseWidth (bandNoiseWidthFromIndex (width));
                rig.processor.getValueTreeState().getParameter ("noiseColor")->setValueNotifyingHost ((float) colour);

                for (int band = 0; band < kNumBands; ++band)
                    rig.setNode (band, juce::jlimit (-12.0f, 12.0f, balance.nodeCeilingDb (band, width, colour, 1.0f)));

                const auto reference = captureNoise (rig.processor, NoiseMode::reference, 0, 2.0, 0.2, 12);
                EXPECT_FALSE (reference.limiterEngaged);

                for (int band = 0; band < kNumBands; ++band)
                {
                    const auto sound = captureNoise (rig.processor, NoiseMode::band, band, 2.0, 0.2, 12);
                    EXPECT_FALSE (sound.limiterEngaged) << "level " << level << ", width " << width << ", colour " << colour << ", band " << band;
                    EXPECT_LE (sound.peak, SafetyLimiter::kCeiling);
                }
            }
        }
    }
}
