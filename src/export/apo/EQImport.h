#pragma once

#include "curve/EarGains.h"
#include "engine/BandLayout.h"
#include "export/apo/ApoConfig.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

/** A new curve's starting values from an equaliser configuration file (Equalizer APO text,
    see ApoConfigParser): the configuration's magnitude response at 48 kHz (or at the rate our
    own export names in its comment line) read at the 24 band centres, each limited to the
    correction limit in use. The preamp is left out: it sets a
    level, not a shape, and the curve is then finished by ear.

    Each ear is read from the lines that apply to its channel (see ApoConfigParser's
    `Channel:`): a file whose left and right responses come out different at the band step
    gives a per-ear curve, any other a linked one. */
class EQImport
{
public:
    /** Configuration files are a few kilobytes; anything larger is refused unread. */
    static constexpr juce::int64 kMaxFileBytes = 1024 * 1024;

    static constexpr double kSampleRate = 48000.0;

    struct Result
    {
        bool ok = false;

        /** Why the file was refused, for the user; empty when ok. */
        juce::String problem;

        /** The values for each ear. */
        EarGains ears {};

        /** ears.mean(), for a reader that takes one set of values: the values themselves for
            a linked curve. A per-ear curve's mean can fall between two band steps. */
        BandGains gains {};

        /** What was read, for telling the user. */
        int filterLines = 0;
        int graphicEqLines = 0;
        int skippedLines = 0;

        /** Filter and GraphicEQ lines for channels other than left and right. */
        int otherChannelLines = 0;

        /** The first skipped lines, with their numbers and the reason (see ApoConfig). */
        std::vector<ApoConfig::SkippedLine> skipped;

        /** The number of points of each GraphicEQ line read, in file order. */
        std::vector<int> graphicEqPoints;

        /** The file's preamp, left out of the curve. */
        std::optional<double> preampDb;

        /** Bands whose value the correction limit cut (in either ear), and the limit. */
        int limitedBands = 0;
        float correctionLimitDb = 0.0f;

        /** Where the new curve departs most from the file (see largestDeparture). */
        struct Departure
        {
            double frequencyHz = 1000.0;
            double fileDb = 0.0;
            double curveDb = 0.0;
            int channel = 0; // 0 left, 1 right; the same for both ears of a linked curve

            double sizeDb() const noexcept;
        };

        Departure departure;
    };

    /** The largest difference between what the file asks for and what the curve `ears` plays,
        over a grid of kDepartureGridPointsPerOctave points per octave from 20 Hz to 20 kHz in
        each ear: the file's response (ApoConfig::responseDb, limited to +-correctionLimitDb,
        the most any band may take) against the chain of the correction equaliser's bells
        solved for the curve's band values (BandInteractionSolver at CorrectionEqualiser::kQ),
        both at `sampleRate`. Features of the file narrower than the bands show here: the 24
        bells follow the file at their centres and smooth what lies between. */
    static Result::Departure largestDeparture (const ApoConfig& config, const EarGains& ears, float correctionLimitDb, double sampleRate = kSampleRate);

    static constexpr int kDepartureGridPointsPerOctave = 48;

    /** Skipped lines the summary names one by one; the rest are counted. */
    static constexpr int kSkippedLinesShown = 3;

    /** Reads, parses and converts a file. Refused: a file that cannot be read, one larger than
        kMaxFileBytes, one that is not text (holds NUL bytes outside a UTF-16 encoding), and
        one without a single Filter or GraphicEQ line that could be read. */
    static Result importFile (const juce::File& file, float correctionLimitDb);

    /** The same for text already in memory (refused only when nothing usable is in it). */
    static Result importText (const juce::String& text, float correctionLimitDb);

    /** The configuration's magnitude response in dB at each band centre at `sampleRate`, as it
        is (the preamp left out): the mean of the two ears'. */
    static std::array<double, kNumBands> responseAtBandCentres (const ApoConfig& config, double sampleRate = kSampleRate);

    /** The same for one ear's channel alone (0 left, 1 right). */
    static std::array<double, kNumBands> earResponseAtBandCentres (const ApoConfig& config, int channel, double sampleRate = kSampleRate);

    /** The rate a configuration is read at: the one our own export names in its comment line
        ("# Name: Sonvel correction, 24 peaking filters designed at 44100 Hz") when it is one of
        kConfigurationRates, since its bells are that rate's; kSampleRate otherwise. */
    static double readingRateFor (const juce::String& text);

    /** Band values are held in 0.1 dB steps (the band parameters' and working values' step). */
    static constexpr double kBandStepsPerDb = 10.0;

    /** Each ear's response at each band centre, limited to +-correctionLimitDb and rounded to
        the band step, so the new curve holds exactly what its file says; linked when the two
        ears come out equal. */
    static EarGains earGainsFor (const ApoConfig& config, float correctionLimitDb, double sampleRate = kSampleRate);

    /** earGainsFor's mean: for a configuration that applies to both ears alike, the values
        on the band step. */
    static BandGains bandGainsFor (const ApoConfig& config, float correctionLimitDb, double sampleRate = kSampleRate);

    /** The name the New Curve dialog suggests: the file name without its extension, and
        without the type a measurement project or our own export adds at its end
        ("HD 650 ParametricEQ", "My Cans - Equalizer APO, EasyEffects"); "Imported EQ" when
        nothing is left. */
    static juce::String suggestedCurveName (const juce::File& file);

    /** What was read and what was not, for the dialog that names the new curve, one point a
        line:

            10 filters and 1 GraphicEQ line (127 points) read.
            The Preamp line (-6.4 dB) is left out: it sets the level, not the shape.
            2 lines skipped:
              line 4 "Include: other.txt": the command "Include" is not read
              line 9 "x": not a command (no colon)
            4 lines for other channels skipped.
            3 bands were limited to the +-6 dB correction limit.
            The curve is within 0.45 dB of the file; it departs most at 2.9 kHz (2.34 dB where
            the file has 2.79 dB), where the file is narrower than the bands. */
    static juce::String summary (const Result& result);
};
