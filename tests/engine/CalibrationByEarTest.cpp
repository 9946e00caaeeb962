#include "curve/MatchableBands.h"
#include "engine/SafetyLimiter.h"
#include "support/SimulatedListener.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <random>
#include <string>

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
    its comparison (its anchor's band noise as the engine plays it, every node at 0 dB). */
struct Captures
{
    NoiseCapture reference;
    std::array<NoiseCapture, kNumBands> bands;
    std::array<NoiseCapture, kNumBands> comparisons;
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

/** `capture` as heard at `factor` times its mean square. */
NoiseCapture scaled (NoiseCapture capture, double factor)
{
    for (auto& line : capture.lines)
        line.intensity *= factor;

    capture.meanSquare *= factor;
    return capture;
}

/** Every band's noise and the reference, captured once per width and colour at the raw levels:
    long, for shape and level, and a 1-second run of the same random key for the level alone.
    A balanced sound of the same band is the same samples times the gain the processor applies
    (node values and offsets are plain factors on one noise, and a chained band's comparison is
    its anchor's band noise), and a 1-second run measures that gain. So all choices of target
    and level share one long capture per band, and a chained band's comparison is the very noise
    its anchor's match heard: what that noise wanders by cancels in the chained band's match. */
struct Shapes
{
    Captures sounds, levels;
};

constexpr double kLevelSeconds = 1.0;

/** A band's capture: its listening time, at most 45 s at the narrower widths to keep the
    suite's time down (their narrowest bass bands then wander by about 0.3 dB). */
double shapeSeconds (int band, int width)
{
    return std::min (width == 0 ? 90.0 : 45.0, listeningSeconds (band, bandNoiseWidthFromIndex (width)));
}

/** The shapes of the bands matchable under any of `balances`. */
Shapes captureShapes (CalibrationRig& rig, int width, int colour, const std::vector<CalibrationBalance>& balances)
{
    Shapes shapes;
    rig.processor.setCalibrationBalance (CalibrationBalance::compute (44100.0, false, 0, ListeningLevel::kModerate));
    rig.processor.setHeldComparison (false);
    rig.processor.setBandNoiseWidth (bandNoiseWidthFromIndex (width));
    rig.processor.getValueTreeState().getParameter ("noiseColor")->setValueNotifyingHost ((float) colour);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    shapes.sounds.reference = captureNoise (rig.processor, NoiseMode::reference, 0, 20.0);
    shapes.levels.reference = captureNoise (rig.processor, NoiseMode::reference, 0, kLevelSeconds, 0.0);

    for (int band = 0; band < kNumBands; ++band)
    {
        if (std::none_of (balances.begin(), balances.end(), [&] (const CalibrationBalance& b) { return b.isMatchable (band, width, colour, kDefaultMaster); }))
            continue;

        // The spectrum from the whole capture: near the threshold a bass band's loudness hangs
        // on its upper skirt, and a 20-second spectrum of the 20 Hz band put 0.4 dB into its
        // match.
        shapes.sounds.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, shapeSeconds (band, width), shapeSeconds (band, width));
        shapes.levels.bands[(size_t) band] = captureNoise (rig.processor, NoiseMode::band, band, kLevelSeconds, 0.0);
    }

    return shapes;
}

/** The reference and every matchable band at 0 dB on its node with this balance, and each
    chained band's comparison, as the processor plays them: the shapes at the gain a 1-second
    run of each sound measures. */
Captures capturesFor (CalibrationRig& rig, const Shapes& shapes, const CalibrationBalance& balance, int width, int colour)
{
    Captures captures;
    rig.processor.setCalibrationBalance (balance);
    // As after a node was held: Reference mode plays a chained band's comparison.
    rig.processor.setHeldComparison (true);
    rig.processor.setBandNoiseWidth (bandNoiseWidthFromIndex (width));
    rig.processor.getValueTreeState().getParameter ("noiseColor")->setValueNotifyingHost ((float) colour);

    for (int band = 0; band < kNumBands; ++band)
        rig.setNode (band, 0.0f);

    auto gain = [&] (NoiseMode mode, int band, const NoiseCapture& raw) { return captureNoise (rig.processor, mode, band, kLevelSeconds, 0.0).meanSquare / raw.meanSquare; };
    captures.reference = scaled (shapes.sounds.reference, gain (NoiseMode::reference, referenceBand (balance, width, colour), shapes.levels.reference));

    for (int band = 0; band < kNumBands; ++band)
    {
        if (! balance.isMatchable (band, width, colour, kDefaultMaster))
            continue;

        captures.bands[(size_t) band] = scaled (shapes.sounds.bands[(size_t) band], gain (NoiseMode::band, band, shapes.levels.bands[(size_t) band]));
        const int comparison = balance.comparisonBand (band, width, colour);

        // Reference mode with the chained band selected: the engine plays its comparison.
        if (comparison >= 0)
            captures.comparisons[(size_t) band] = scaled (shapes.sounds.bands[(size_t) comparison], gain (NoiseMode::reference, band, shapes.levels.bands[(size_t) comparison]));
    }

    return captures;
}

/** Matches the matchable bands and fills the others from them, as the window does: first the
    bands compared with the reference, then the chained ones, each against its comparison at
    the node value the listener gave that anchor. */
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

/** How a chained band's perfect match moves with its anchor's node: the dB it gains for each dB
    the anchor's node lies above the perfect listener's value (about 0.75 to 1.0; near the
    threshold the bass's loudness grows faster with level than its anchor's). */
BandGains chainSlopes (SimulatedListener& perfect, const Captures& captures, const BandGains& nodes, const MatchableBands::Mask& matchable, const CalibrationBalance& balance, int width, int colour)
{
    BandGains slopes {};

    for (int band = 0; band < kNumBands; ++band)
    {
        const int comparison = balance.comparisonBand (band, width, colour);

        if (! matchable[(size_t) band] || comparison < 0)
            continue;

        auto match = [&] (double anchorDb) { return perfect.gainToMatch (captures.bands[(size_t) band], louderBy (captures.comparisons[(size_t) band], anchorDb), captures.reference); };
        slopes[(size_t) band] = (float) (match (nodes[(size_t) comparison] + 1.0) - match (nodes[(size_t) comparison]));
    }

    return slopes;
}

/** The nodes of a listener who errs by `errors` (dB, one per band) on each match, as the window
    takes them: a band against the reference at the perfect match plus its error; a chained band
    at its perfect match, moved by its slope times how far this listener's anchor lies from the
    perfect one, plus its own error. Over a few dB the loudness model's matches lie on that line
    (the test checks it against a listener matching through the captures), so hundreds of
    listeners cost no more matches. */
BandGains nodesWithErrors (CalibrationRig& rig, const BandGains& perfectNodes, const BandGains& slopes, const BandGains& errors, const MatchableBands::Mask& matchable, const CalibrationBalance& balance, int width, int colour)
{
    BandGains nodes {};

    for (int links = 0; links < 2; ++links)
    {
        for (int band = 0; band < kNumBands; ++band)
        {
            if (! matchable[(size_t) band] || balance.chainLength (band, width, colour) != links)
                continue;

            const int comparison = balance.comparisonBand (band, width, colour);
            const float carried = comparison < 0 ? 0.0f : slopes[(size_t) band] * (nodes[(size_t) comparison] - perfectNodes[(size_t) comparison]);
            nodes[(size_t) band] = rig.setNode (band, perfectNodes[(size_t) band] + carried + errors[(size_t) band]);
        }
    }

    return MatchableBands::fillFromNeighbours (nodes, matchable);
}

/** One match's error per band, drawn as SimulatedListener draws them (2 dB, in the order
    calibrateMatchable matches the bands), so that a key gives the same listener either way. */
BandGains judgementErrors (unsigned key, const MatchableBands::Mask& matchable, const CalibrationBalance& balance, int width, int colour)
{
    std::mt19937 random (key);
    BandGains errors {};

    for (int links = 0; links < kNumBands; ++links)
        for (int band = 0; band < kNumBands; ++band)
            if (matchable[(size_t) band] && balance.chainLength (band, width, colour) == links)
                errors[(size_t) band] = (float) std::normal_distribution<double> (0.0, 2.0) (random);

    return errors;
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
// ceiling, against the reference or, chained, against its matched anchor. The counts at the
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

namespace
{
struct AccuracyBounds
{
    double perfect = 1.5, noisyMean = 2.8, all = 2.5;
};

/** The bounds at the default width and level (perfect listener over the matchable bands,
    the mean of 200 noisy listeners over them, the perfect listener over all 24 with the filled
    bands), and where a fixture misses one, its measured figure. */
AccuracyBounds accuracyBounds (const std::string& headphone, int target)
{
    struct Row
    {
        const char* headphone;
        int target;
        AccuracyBounds bounds;
    };

    // The band's own width: a 1.15-octave band averages the headphone's detail, most of all in
    // the deep bass, where a steep response reads toward the band's upper skirt (the DT770's
    // 50-66 Hz read 2-3 dB off its truth, the HD 650's 20 Hz 4 dB). The 20 kHz band is heard at
    // 14-16 kHz, where the ear still hears it: through the in-ear, whose response falls 30 dB
    // from 15 to 20 kHz, it reads 17 dB under its truth against the diffuse field, and against
    // Harman, whose target falls steeply above 10 kHz, the value filled into band 23 at the
    // Moderate level (it is not matchable there) lies 11 to 13.5 dB off.
    const Row rows[] = {
        { "akg-k701", 0, { 1.6, 2.8, 2.5 } },                   // width
        { "beyerdynamic-dt-770-pro-80", 0, { 1.8, 2.8, 2.5 } }, // width, in the bass
        { "etymotic-er4sr", 0, { 3.9, 4.45, 3.8 } },            // the 20 kHz band
        { "akg-k701", 1, { 1.55, 2.8, 3.2 } },                  // width; band 23 filled
        { "audio-technica-ath-m50x", 1, { 1.55, 2.8, 3.1 } },   // width; band 23 filled
        { "beyerdynamic-dt-770-pro-80", 1, { 1.7, 2.8, 2.9 } }, // width, in the bass; band 23 filled
        { "etymotic-er4sr", 1, { 1.85, 2.9, 2.5 } },            // width, in the treble
        { "sennheiser-hd-650", 1, { 1.75, 2.8, 2.9 } },         // width, in the bass; band 23 filled
    };

    for (const auto& row : rows)
        if (headphone == row.headphone && target == row.target)
            return row.bounds;

    return {};
}
} // namespace

// The figures of the closing note: per headphone and target at the default width and each
// level, a perfect listener against the truth, and noisy ones (2 dB per match). The chained
// bands are matched as a person would: each against its comparison at the value the listener
// gave that anchor.
TEST (CalibrationByEar, AccuracyAgainstTheTruth)
{
    CalibrationRig rig;
    std::vector<CalibrationBalance> choices, moderate;

    for (int level = 0; level < ListeningLevel::kNumLevels; ++level)
        for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
            choices.push_back (CalibrationBalance::compute (44100.0, true, target, level));

    std::copy_if (choices.begin(), choices.end(), std::back_inserter (moderate), [] (const CalibrationBalance& b) { return b.level == ListeningLevel::kModerate; });
    const auto shapes = captureShapes (rig, 0, 0, choices);
    const auto shapes3 = captureShapes (rig, 2, 0, moderate);

    for (int level = 0; level < ListeningLevel::kNumLevels; ++level)
    {
        for (int target = 0; target < HeadphoneTarget::kNumTargets; ++target)
        {
            const auto& balance = choices[(size_t) (level * HeadphoneTarget::kNumTargets + target)];
            const auto matchable = matchableBands (balance, 0, 0);
            const auto direct = directBands (balance, 0, 0);
            auto chained = matchable;

            for (int band = 0; band < kNumBands; ++band)
                chained[(size_t) band] = matchable[(size_t) band] && ! direct[(size_t) band];

            const auto captures = capturesFor (rig, shapes, balance, 0, 0);
            const auto matchable3 = matchableBands (balance, 2, 0);
            const auto direct3 = directBands (balance, 2, 0);
            const auto captures3 = level == ListeningLevel::kModerate ? capturesFor (rig, shapes3, balance, 2, 0) : Captures {};

            // A headphone already on the target reads 0 dB on the chained bands too. The layout's
            // own spectra match to 0.001 dB; what the captures leave is at most 0.2 dB, in node
            // steps of 0.1 dB. (With 8-second captures, spectra from their first 20 seconds
            // and every capture from one random key, the 20-50 Hz bands read up to 0.7 dB high,
            // which looked like an error adding up along the chains.)
            {
                SimulatedListener onTarget (HeadphoneResponse::onTarget (target), ListeningLevel::referenceSpl (level));
                rig.processor.setBandNoiseWidth (BandNoiseWidth::calibration);
                const auto nodes = calibrateMatchable (rig, onTarget, captures, matchable, balance, 0, 0);

                std::printf ("on target, %s, %s:", HeadphoneTarget::displayName (target), ListeningLevel::displayName (level));

                for (int band = 0; band < kNumBands; ++band)
                {
                    if (chained[(size_t) band])
                    {
                        std::printf (" %d:%+.2f", band, nodes[(size_t) band]);
                        EXPECT_NEAR (nodes[(size_t) band], 0.0f, 0.25f) << "on target, level " << level << ", target " << target << ", band " << band;
                    }
                }

                std::printf ("\n");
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

                // At the default level, many noisy listeners, each from its own random key, on
                // the line through the perfect matches; the test's own listener (key 7) both
                // ways, to show the line holds.
                double noisyMean = 0.0, noisy90 = 0.0;

                if (level == ListeningLevel::kModerate)
                {
                    const auto slopes = chainSlopes (perfect, captures, nodes, matchable, balance, 0, 0);
                    const auto lineNodes = nodesWithErrors (rig, nodes, slopes, judgementErrors (7, matchable, balance, 0, 0), matchable, balance, 0, 0);

                    for (int band = 0; band < kNumBands; ++band)
                    {
                        EXPECT_NEAR (lineNodes[(size_t) band], noisyNodes[(size_t) band], 0.25f) << headphone.name << ", band " << band;
                    }

                    std::vector<double> listeners;

                    for (unsigned key = 1; key <= 200; ++key)
                        listeners.push_back (rmsDifference (nodesWithErrors (rig, nodes, slopes, judgementErrors (key, matchable, balance, 0, 0), matchable, balance, 0, 0), truth, matchable));

                    std::sort (listeners.begin(), listeners.end());
                    noisyMean = std::accumulate (listeners.begin(), listeners.end(), 0.0) / (double) listeners.size();
                    noisy90 = listeners[listeners.size() * 9 / 10];
                }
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

                // A comparison played inside the ceiling: the anchor's value left its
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

                std::printf ("%s | %s | %s | matchable %d (chained %d) | pinned %d | perfect %.2f (chained %.2f, against the reference %.2f) | all 24 %.2f | 1/3 oct %.2f (against the reference %.2f, %.2f over those bands) | noisy %.2f (against the reference %.2f) | 200 noisy: mean %.2f, 90th percentile %.2f\n", headphone.name.c_str(), HeadphoneTarget::displayName (target), ListeningLevel::displayName (level), countOf (matchable), countOf (chained), pinned, matched, perfectChained, perfectDirect, all, third, thirdDirect, thirdOverItsBands, noisyMatched, noisyDirect, noisyMean, noisy90);

                EXPECT_EQ (pinned, 0) << headphone.name;

                // At the default level, the figures over every matchable band, the
                // chained ones included, where they hold; elsewhere the measured figure, for the
                // reason its row gives.
                if (level == ListeningLevel::kModerate)
                {
                    const auto bound = accuracyBounds (headphone.name, target);
                    EXPECT_LE (matched, bound.perfect) << headphone.name;
                    EXPECT_LE (noisyMean, bound.noisyMean) << headphone.name;
                    EXPECT_LE (all, bound.all) << headphone.name;
                    EXPECT_LE (third, 1.0) << headphone.name;
                    EXPECT_LE (thirdOverItsBands, 1.0) << headphone.name;
                }
            }
        }
    }
}

// The chains through the real path: each comparison captured as the engine plays it once the
// listener has set the anchor's node through the document, not scaled from a capture at
// 0 dB. The nodes come out where the cached captures put them.
TEST (CalibrationByEar, ChainedBandsMatchAgainstTheComparisonTheEnginePlays)
{
    CalibrationRig rig;
    const auto balance = CalibrationBalance::compute (44100.0, true, 1, ListeningLevel::kModerate);
    const auto matchable = matchableBands (balance, 0, 0);
    const auto captures = capturesFor (rig, captureShapes (rig, 0, 0, { balance }), balance, 0, 0);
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
            // As long as the anchor's own capture: the same noise, so only the path differs.
            const auto heard = captureNoise (rig.processor, NoiseMode::reference, band, shapeSeconds (comparison, 0), shapeSeconds (comparison, 0));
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

                    // A chained band's comparison: its anchor at the top of its travel too.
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
