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

/** Every band captured once at 0 dB on its node, and the reference; for a chained band, also
    its comparison (the neighbour's band noise as the engine plays it, every node at 0 dB). */
struct Captures
{
    NoiseCapture reference;
    std::array<NoiseCapture, kNumBands> bands;
    std::array<NoiseCapture, kNumBands> comparisons;
};

/** A chained band's capture: 8 s, against up to 90 s for a band matched against the reference,
    to keep the chains' share of the suite's time small. Its comparison is captured as long as
    the neighbour's own capture, so the two are the same noise and only the band's own wander
    is left in its match: about 0.3 dB for the narrowest band at the default width. */
double chainSeconds (int band, BandNoiseWidth width)
{
    return std::min (8.0, listeningSeconds (band, width));
}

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

/** The bands balanced against the reference itself. */
MatchableBands::Mask directBands (const CalibrationBalance& balance, int width, int colour)
{
    auto mask = matchableBands (balance, width, colour);

    for (int band = 0; band < kNumBands; ++band)
        mask[(size_t) band] = mask[(size_t) band] && balance.comparisonBand (band, width, colour) < 0;

    return mask;
}

int countOf (const MatchableBands::Mask& mask)
{
    return (int) std::count (mask.begin(), mask.end(), true);
}

/** A band compared with the reference itself: with a chained band selected, Reference mode
    plays that band's comparison. */
int referenceBand (const CalibrationBalance& balance, int width, int colour)
{
    for (int band = 13; band < kNumBands; ++band)
        if (balance.comparisonBand (band, width, colour) < 0)
            return band;

    return 13;
}

/** The reference and every matchable band at 0 dB on its node, with this balance; the chained
    ones with their comparisons unless `chains` is off (then only the bands matched against
    the reference). */
Captures captureMatchable (CalibrationRig& rig, const CalibrationBalance& balance, int width, int colour, double minimumSeconds = 0.0, bool chains = true)
{
    Captures captures;
    rig.processor.setCalibrationBalance (balance);
    // As after a node was held: Reference mode plays a chained band's comparison.
    rig.processor.setHeldComparison (true);
    rig.processor.setBandNoiseWidth (bandNoiseWidthFromIndex (width));
    rig.processor.getValueTreeState().getParameter ("noiseColor")->setValueNotifyingHost ((float) colour);
    const auto matchable = matchableBands (balance, width, colour);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    captures.reference = captureNoise (rig.processor, NoiseMode::reference, referenceBand (balance, width, colour), 20.0);

    const auto w = bandNoiseWidthFromIndex (width);

    // A comparison lasts as long as its band's own capture: every capture starts from the same
    // random key, so the two are the same noise, and what that noise's power wanders by in the
    // neighbour's match cancels in the chained band's instead of adding up along the chain.
    auto seconds = [&] (int band) {
        return balance.comparisonBand (band, width, colour) < 0 ? std::max (minimumSeconds, listeningSeconds (band, w)) : chainSeconds (band, w);
    };

    for (int band = 0; band < kNumBands; ++band)
    {
        if (! matchable[(size_t) band])
            continue;

        const int comparison = balance.comparisonBand (band, width, colour);

        if (comparison < 0)
        {
            captures.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, seconds (band));
        }
        else if (chains)
        {
            captures.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, seconds (band));
            // Reference mode with the chained band selected: the engine plays its comparison.
            captures.comparisons[(size_t) band] = captureNoise (rig.processor, NoiseMode::reference, band, seconds (comparison));
        }
    }

    return captures;
}

/** Matches the matchable bands and fills the others from them, as the window does: first the
    bands compared with the reference, then along the chains, each band against its comparison
    at the node value the listener gave that neighbour. */
BandGains calibrateMatchable (CalibrationRig& rig, SimulatedListener& listener, const Captures& captures, const MatchableBands::Mask& matchable, const CalibrationBalance& balance, int width, int colour)
{
    BandGains nodes {};

    for (int links = 0; links < kNumBands; ++links)
    {
        for (int band = 0; band < kNumBands; ++band)
        {
            if (! matchable[(size_t) band] || balance.chainLength (band, width, colour) != links)
                continue;

            const int comparison = balance.comparisonBand (band, width, colour);
            const auto& sound = captures.bands[(size_t) band];
            const double gain = comparison < 0 ? listener.gainToMatch (sound, captures.reference) : listener.gainToMatch (sound, louderBy (captures.comparisons[(size_t) band], nodes[(size_t) comparison]), captures.reference);
            nodes[(size_t) band] = rig.setNode (band, (float) gain);
        }
    }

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
// every capture hears the same random sequence, so that wander shows as the same "bias" in
// every choice. So each band's shape is captured once per width and colour, long, at the raw
// levels; for each choice of target and level a short run of the same random sequence measures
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
                    anyChoice[(size_t) band] = anyChoice[(size_t) band] || directBands (choice, width, colour)[(size_t) band];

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
                // The bands compared with the reference; the chained ones are checked with the
                // accuracy, against their comparisons.
                const auto matchable = directBands (choice, width, colour);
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

// A band is matchable when it can be balanced at 0 dB with 6 dB of node travel inside the
// ceiling, against the reference or, chained, against its matched neighbour. The counts at the
// default width (pink / white) are pinned; the other widths are printed.
TEST (CalibrationByEar, BandsReachedAtEachLevel)
{
    struct Expected
    {
        int target, level, pink, white;
    };

    const Expected table[] = {
        { 0, ListeningLevel::kQuiet, 21, 21 },
        { 0, ListeningLevel::kModerate, 23, 22 },
        { 0, ListeningLevel::kLoud, 23, 24 },
        { 1, ListeningLevel::kQuiet, 22, 22 },
        { 1, ListeningLevel::kModerate, 23, 23 },
        { 1, ListeningLevel::kLoud, 24, 24 },
    };

    for (const auto& row : table)
    {
        const auto balance = CalibrationBalance::compute (44100.0, true, row.target, row.level);
        std::printf ("matchable (of them against the reference), %s, %s:", HeadphoneTarget::displayName (row.target), ListeningLevel::displayName (row.level));

        for (int width = 0; width < 3; ++width)
            for (int colour = 0; colour < 2; ++colour)
                std::printf (" w%d%s %d (%d)", width, colour == 0 ? "p" : "w", countOf (matchableBands (balance, width, colour)), countOf (directBands (balance, width, colour)));

        std::printf ("\n  match loudness (sone) / comparison band, default width, pink:");

        for (int band = 0; band < kNumBands; ++band)
            std::printf (" %d:%.1f/%d", band, balance.matchLoudness[0][(size_t) band], balance.comparisonBand (band, 0, 0));

        std::printf ("\n");
        const auto pink = matchableBands (balance, 0, 0);
        EXPECT_EQ (countOf (pink), row.pink) << row.target << ", " << row.level;
        EXPECT_EQ (countOf (matchableBands (balance, 0, 1)), row.white) << row.target << ", " << row.level;
        EXPECT_GE (countOf (pink), 18);

        // Every band beyond reach is compared with its anchor: the outermost band on its side
        // matched against the reference, so one match lies between it and the reference. The
        // chained bands lie outward of their anchor side by side, each match quieter than the
        // reference its anchor is matched against.
        const auto direct = directBands (balance, 0, 0);
        const auto lowest = (int) (std::find (direct.begin(), direct.end(), true) - direct.begin());
        const auto highest = kNumBands - 1 - (int) (std::find (direct.rbegin(), direct.rend(), true) - direct.rbegin());

        for (int band = 0; band < kNumBands; ++band)
        {
            const int comparison = balance.comparisonBand (band, 0, 0);

            if (comparison < 0 || ! pink[(size_t) band])
                continue;

            EXPECT_EQ (comparison, band < lowest ? lowest : highest) << band;
            EXPECT_TRUE (band < lowest || band > highest) << band;
            EXPECT_TRUE (direct[(size_t) comparison]) << band;
            EXPECT_EQ (balance.chainLength (band, 0, 0), 1) << band;
            EXPECT_LE (balance.matchLoudness[0][(size_t) band], balance.matchLoudness[0][(size_t) comparison] + 1e-3f) << band;
            EXPECT_GE (balance.matchLoudness[0][(size_t) band], (float) CalibrationBalance::kMinimumChainLoudness) << band;
            EXPECT_NEAR (balance.chainErrorDb (band, 0, 0), CalibrationBalance::kMatchErrorDb * std::sqrt (2.0f), 1e-4f) << band;
        }
    }
}

// The figures of the closing note: per headphone and target at the default width and each
// level, a perfect listener against the truth, and a noisy one (2 dB per match). The chained
// bands are matched as a person would: each against its comparison at the value the listener
// gave that neighbour.
TEST (CalibrationByEar, AccuracyAgainstTheTruth)
{
    CalibrationRig rig;

    for (int level = 0; level < ListeningLevel::kNumLevels; ++level)
    {
        for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
        {
            const auto balance = CalibrationBalance::compute (44100.0, true, target, level);
            const auto matchable = matchableBands (balance, 0, 0);
            const auto direct = directBands (balance, 0, 0);
            auto chained = matchable;

            for (int band = 0; band < kNumBands; ++band)
                chained[(size_t) band] = matchable[(size_t) band] && ! direct[(size_t) band];

            const auto captures = captureMatchable (rig, balance, 0, 0);
            const auto matchable3 = matchableBands (balance, 2, 0);
            const auto direct3 = directBands (balance, 2, 0);
            const auto captures3 = level == ListeningLevel::kModerate ? captureMatchable (rig, balance, 2, 0) : Captures {};

            // A headphone already on the target reads 0 dB on the chained bands too, within what
            // their 8-second captures leave: the layout's own spectra match to 0.001 dB, but
            // the narrow bass bands (20 to 50 Hz) wander by up to 0.7 dB in 8 seconds, and
            // every capture hears the same random key, so the wander shows as one fixed error
            // per band (measured: +0.66 dB at 25 Hz, gone to 0.1 dB in 90 seconds).
            {
                SimulatedListener onTarget (HeadphoneResponse::onTarget (target), ListeningLevel::referenceSpl (level));
                rig.processor.setBandNoiseWidth (BandNoiseWidth::calibration);
                const auto nodes = calibrateMatchable (rig, onTarget, captures, matchable, balance, 0, 0);

                for (int band = 0; band < kNumBands; ++band)
                {
                    if (chained[(size_t) band])
                    {
                        EXPECT_NEAR (nodes[(size_t) band], 0.0f, 0.8f) << "on target, level " << level << ", target " << target << ", band " << band;
                    }
                }
            }

            for (const auto& file : headphoneFixtures())
            {
                const auto headphone = HeadphoneResponse::load (file);
                const auto truth = truthCurve (headphone, target);
                SimulatedListener perfect (headphone, ListeningLevel::referenceSpl (level));
                SimulatedListener noisy (headphone, ListeningLevel::referenceSpl (level), 2.0, 7);
                rig.processor.setBandNoiseWidth (BandNoiseWidth::calibration);
                const auto nodes = calibrateMatchable (rig, perfect, captures, matchable, balance, 0, 0);
                const auto noisyNodes = calibrateMatchable (rig, noisy, captures, matchable, balance, 0, 0);
                const double matched = rmsDifference (nodes, truth, matchable);
                const double all = rmsDifference (nodes, truth, bandRange (0, 23));
                const double noisyMatched = rmsDifference (noisyNodes, truth, matchable);
                const double noisyDirect = rmsDifference (noisyNodes, truth, direct);
                const double perfectChained = rmsDifference (nodes, truth, chained);
                const double perfectDirect = rmsDifference (nodes, truth, direct);
                int pinned = 0;

                for (int band = 0; band < kNumBands; ++band)
                    if (matchable[(size_t) band] && std::abs (nodes[(size_t) band]) >= 11.95f)
                        ++pinned;

                // A comparison played inside the ceiling: the neighbour's value left its
                // offset the travel the chain was laid out for.
                for (int band = 0; band < kNumBands; ++band)
                {
                    const int comparison = balance.comparisonBand (band, 0, 0);

                    if (comparison >= 0 && matchable[(size_t) band])
                    {
                        EXPECT_LE (nodes[(size_t) comparison], CalibrationBalanceMath::bandHeadroomDb (kDefaultMaster, balance.referenceScaleDb) - balance.comparisonOffsets[0][(size_t) band]) << headphone.name << ", band " << band;
                    }
                }

                double third = 0.0, thirdDirect = 0.0, thirdOverItsBands = 0.0;

                if (level == ListeningLevel::kModerate)
                {
                    rig.processor.setBandNoiseWidth (BandNoiseWidth::thirdOctave);
                    const auto thirdNodes = calibrateMatchable (rig, perfect, captures3, matchable3, balance, 2, 0);
                    third = rmsDifference (thirdNodes, truth, matchable3);
                    thirdDirect = rmsDifference (thirdNodes, truth, direct3);
                    thirdOverItsBands = rmsDifferenceOverTheBands (thirdNodes, truth, direct3);
                }

                std::printf ("%s | %s | %s | matchable %d (chained %d) | pinned %d | perfect %.2f (chained %.2f, against the reference %.2f) | all 24 %.2f | 1/3 oct %.2f (against the reference %.2f, %.2f over those bands) | noisy %.2f (against the reference %.2f)\n", headphone.name.c_str(), HeadphoneTarget::displayName (target), ListeningLevel::displayName (level), countOf (matchable), countOf (chained), pinned, matched, perfectChained, perfectDirect, all, third, thirdDirect, thirdOverItsBands, noisyMatched, noisyDirect);

                EXPECT_EQ (pinned, 0) << headphone.name;

                // At the default level, bounded where the figures hold today. What remains over
                // the matched bands is mostly the band's own width: a 1.15-octave band averages
                // the headphone's detail (1.5 dB is the aim; three cases lie between 1.5 and
                // 1.64). The 1/3-octave width matches only bands 12 or 13 to 18 against the
                // reference here, so the normalisation over bands 8 to 18 takes in four or five
                // other bands; over its own bands it is within 1.0 dB everywhere.
                //
                // The chained bands are bounded with all 24: each chained match adds its own
                // error to its neighbour's, so the noisy listener's bound and the perfect
                // listener's hold for the bands matched against the reference. Over the chains
                // the perfect listener reaches 3.9 dB (an in-ear against the diffuse field, whose
                // treble chain ends far from the truth) and 2.8 dB at 1/3 octave.
                if (level == ListeningLevel::kModerate)
                {
                    EXPECT_LE (perfectDirect, 1.7) << headphone.name;
                    EXPECT_LE (thirdDirect, 2.0) << headphone.name;
                    EXPECT_LE (thirdOverItsBands, 1.0) << headphone.name;
                    EXPECT_LE (all, 5.0) << headphone.name;
                    EXPECT_LE (noisyDirect, 2.8) << headphone.name;
                }
            }
        }
    }
}

// The chains through the real path: each comparison captured as the engine plays it once the
// listener has set the neighbour's node through the document, not scaled from a capture at
// 0 dB. The nodes come out where the cached captures put them.
TEST (CalibrationByEar, ChainedBandsMatchAgainstTheComparisonTheEnginePlays)
{
    CalibrationRig rig;
    const auto balance = CalibrationBalance::compute (44100.0, true, 1, ListeningLevel::kModerate);
    const auto matchable = matchableBands (balance, 0, 0);
    const auto captures = captureMatchable (rig, balance, 0, 0);
    const auto headphone = HeadphoneResponse::load (headphoneFixtures().front());
    SimulatedListener perfect (headphone, ListeningLevel::referenceSpl (ListeningLevel::kModerate));
    const auto cached = calibrateMatchable (rig, perfect, captures, matchable, balance, 0, 0);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    BandGains nodes {};

    for (int links = 0; links < kNumBands; ++links)
    {
        for (int band = 0; band < kNumBands; ++band)
        {
            if (! matchable[(size_t) band] || balance.chainLength (band, 0, 0) != links)
                continue;

            const int comparison = balance.comparisonBand (band, 0, 0);

            if (comparison < 0)
            {
                nodes[(size_t) band] = rig.setNode (band, cached[(size_t) band]);
                continue;
            }

            ASSERT_FLOAT_EQ (rig.node (comparison), nodes[(size_t) comparison]);
            const double seconds = balance.comparisonBand (comparison, 0, 0) < 0 ? listeningSeconds (comparison, BandNoiseWidth::calibration) : chainSeconds (comparison, BandNoiseWidth::calibration);
            const auto heard = captureNoise (rig.processor, NoiseMode::reference, band, seconds);
            nodes[(size_t) band] = rig.setNode (band, (float) perfect.gainToMatch (captures.bands[(size_t) band], heard, captures.reference));
            EXPECT_NEAR (nodes[(size_t) band], cached[(size_t) band], 0.15f) << "band " << band;
            EXPECT_LT (std::abs (nodes[(size_t) band]), 11.95f) << "band " << band;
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
        rig.processor.setHeldComparison (true);
        rig.processor.getValueTreeState().getParameter ("masterGain")->setValueNotifyingHost (1.0f);

        for (int width = 0; width < 3; ++width)
        {
            for (int colour = 0; colour < 2; ++colour)
            {
                rig.processor.setBandNoiseWidth (bandNoiseWidthFromIndex (width));
                rig.processor.getValueTreeState().getParameter ("noiseColor")->setValueNotifyingHost ((float) colour);

                for (int band = 0; band < kNumBands; ++band)
                    rig.setNode (band, juce::jlimit (-12.0f, 12.0f, balance.nodeCeilingDb (band, width, colour, 1.0f)));

                const auto reference = captureNoise (rig.processor, NoiseMode::reference, referenceBand (balance, width, colour), 2.0, 0.2, 12);
                EXPECT_FALSE (reference.limiterEngaged);

                for (int band = 0; band < kNumBands; ++band)
                {
                    const auto sound = captureNoise (rig.processor, NoiseMode::band, band, 2.0, 0.2, 12);
                    EXPECT_FALSE (sound.limiterEngaged) << "level " << level << ", width " << width << ", colour " << colour << ", band " << band;
                    EXPECT_LE (sound.peak, SafetyLimiter::kCeiling);

                    // A chained band's comparison: its neighbour at the top of its travel too.
                    if (balance.comparisonBand (band, width, colour) >= 0)
                    {
                        const auto comparison = captureNoise (rig.processor, NoiseMode::reference, band, 2.0, 0.2, 12);
                        EXPECT_FALSE (comparison.limiterEngaged) << "comparison, level " << level << ", width " << width << ", colour " << colour << ", band " << band;
                        EXPECT_LE (comparison.peak, SafetyLimiter::kCeiling);
                    }
                }
            }
        }
    }
}
