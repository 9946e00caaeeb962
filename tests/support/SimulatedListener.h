#pragma once

#include "curve/CurveDocument.h"
#include "engine/BandBalance.h"
#include "engine/HeadphoneTarget.h"
#include "engine/LoudnessModel.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "support/BandAudibility.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

/** A model listener for calibration by ear, for any suite that needs one (link nothing extra:
    header only, like the rest of tests/support).

    How to use it:
    1. A headphone: `HeadphoneResponse::load (fixture)` for a published measurement (the files
       under tests/support/fixtures/headphones, listed by `headphoneFixtures()`),
       `HeadphoneResponse::onTarget (target)` for one exactly on a target, or `flat()`.
    2. Sounds: `captureNoise (processor, ...)` runs the real processor's noise path (generator,
       balance, ceiling) and measures what leaves it: the long-term mean square, the spectrum
       (Welch, Blackman-Harris) gathered into 1/48-octave lines, the peak and whether the
       safety limiter acted.
    3. Judgement: `SimulatedListener` hears a capture through the headphone at the listening
       level (the reference's measured mean square is that level at the eardrum) with the
       ANSI S3.4-2007 loudness model, and says how many dB a band needs to sound as loud as
       the reference; a noisy listener adds a seeded normal error (sd in dB) per match.
    4. Setting nodes: `CalibrationRig` holds a processor and a curve document wired as the
       window wires them (band edit -> document -> noise band gains -> processor), and
       `matchBand` plays the reference and the band, lets the listener judge and moves the
       node, twice, as a person would refine a match. The node values are read back from
       the document.
    5. Scoring: `truthCurve (headphone, target)` is the target minus the response, smoothed to
       1/3 octave; `normalisedOverMidrange` and `rmsDifference` compare curves as the issue
       of record does (both normalised to a mean of 0 over bands 8 to 18).

    The processor competes for the single-instance claim: use one rig at a time, in suites
    marked ENGINE. */
namespace testutils
{
inline juce::File headphoneFixtureFolder()
{
    return juce::File (SONVEL_TESTS_SOURCE_DIR).getChildFile ("support/fixtures/headphones");
}

inline std::vector<juce::File> headphoneFixtures()
{
    auto files = headphoneFixtureFolder().findChildFiles (juce::File::findFiles, false, "*.csv");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return { files.begin(), files.end() };
}

/** A headphone's response at the eardrum in dB, interpolated in log frequency. */
struct HeadphoneResponse
{
    std::string name;
    std::vector<double> frequency, db;

    double at (double f) const
    {
        if (frequency.empty())
            return 0.0;

        if (f <= frequency.front())
            return db.front();

        if (f >= frequency.back())
            return db.back();

        const auto upper = (size_t) (std::upper_bound (frequency.begin(), frequency.end(), f) - frequency.begin());
        const double t = std::log (f / frequency[upper - 1]) / std::log (frequency[upper] / frequency[upper - 1]);
        return db[upper - 1] + t * (db[upper] - db[upper - 1]);
    }

    /** The response less its mean over bands 8 to 18, as the balance normalises the target. */
    double normalisedAt (double f) const
    {
        double mean = 0.0;

        for (int band = 8; band <= 18; ++band)
            mean += at (bandCentreFrequency (band)) / 11.0;

        return at (f) - mean;
    }

    static HeadphoneResponse load (const juce::File& file)
    {
        HeadphoneResponse response;
        response.name = file.getFileNameWithoutExtension().toStdString();
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());

        for (const auto& line : lines)
        {
            if (line.startsWith ("#") || ! line.containsChar (',') || ! juce::CharacterFunctions::isDigit (line[0]))
                continue;

            response.frequency.push_back (line.upToFirstOccurrenceOf (",", false, false).getDoubleValue());
            response.db.push_back (line.fromFirstOccurrenceOf (",", false, false).getDoubleValue());
        }

        return response;
    }

    static HeadphoneResponse onTarget (int target)
    {
        HeadphoneResponse response;
        response.name = HeadphoneTarget::displayName (target);

        for (double f = 10.0; f < 24000.0; f *= std::pow (2.0, 1.0 / 24.0))
        {
            response.frequency.push_back (f);
            response.db.push_back (HeadphoneTarget::responseDb (target, f));
        }

        return response;
    }

    static HeadphoneResponse flat()
    {
        HeadphoneResponse response;
        response.name = "flat";
        response.frequency = { 10.0, 24000.0 };
        response.db = { 0.0, 0.0 };
        return response;
    }
};

/** What left the processor in one noise mode. */
struct NoiseCapture
{
    std::vector<LoudnessModel::Line> lines; // intensity: share of the mean square
    double meanSquare = 0.0;
    float peak = 0.0f;
    bool limiterEngaged = false;
};

/** Measured bins gathered into 1/48-octave lines (each at its power-weighted frequency). */
inline std::vector<LoudnessModel::Line> spectrumLines (const PowerSpectrum& spectrum, double scale)
{
    std::vector<LoudnessModel::Line> lines;
    const double perOctave = 48.0;
    int current = std::numeric_limits<int>::min();
    double power = 0.0, weighted = 0.0;

    auto flush = [&] {
        if (power > 0.0)
            lines.push_back ({ weighted / power, power * scale });

        power = weighted = 0.0;
    };

    for (size_t k = 1; k < spectrum.power.size(); ++k)
    {
        const double f = (double) k * spectrum.binWidth;
        const int slot = (int) std::floor (perOctave * std::log2 (f / 5.0));

        if (slot != current)
        {
            flush();
            current = slot;
        }

        power += spectrum.power[k];
        weighted += spectrum.power[k] * f;
    }

    flush();
    return lines;
}

/** Runs the processor in `mode` (NoiseMode::reference or NoiseMode::band, band `band`) for `seconds` after
    a second to settle, on channel 0. The spectrum's shape comes from the first `shapeSeconds`
    (at most), its level from the whole run. */
inline NoiseCapture captureNoise (ZadaruzorOvovadidedAudioProcessor& processor, NoiseMode mode, int band, double seconds, double shapeSeconds = 20.0, int fftOrder = 16)
{
    const double sampleRate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 44100.0;
    const int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    processor.setNoiseBand (band);
    processor.setNoiseMode (mode);
    // Every capture hears the same white-noise sequence: runs repeat exactly.
    processor.getNoiseGeneratorForTesting().setSeed (36);

    for (int i = 0; i < (int) (sampleRate / blockSize); ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    const auto total = (size_t) (seconds * sampleRate);
    const auto shapeLength = (size_t) (std::min (seconds, shapeSeconds) * sampleRate);
    std::vector<float> shape;
    shape.reserve (shapeLength);
    NoiseCapture capture;
    double sum = 0.0;
    size_t done = 0;

    while (done < total)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        const float* x = buffer.getReadPointer (0);

        for (int i = 0; i < blockSize; ++i)
        {
            sum += (double) x[i] * x[i];
            capture.peak = std::max (capture.peak, std::abs (x[i]));

            if (shape.size() < shapeLength)
                shape.push_back (x[i]);
        }

        capture.limiterEngaged = capture.limiterEngaged || processor.getNoiseLimiter().getLowestGain() < 1.0f;
        done += (size_t) blockSize;
    }

    capture.meanSquare = sum / (double) done;
    const auto spectrum = measureSpectrum (shape, sampleRate, fftOrder);
    double spectrumTotal = 0.0;

    // The lines start above DC, but the total that sets their scale must not: pink noise keeps
    // about 1 % of its power in the lowest bin, and leaving it out put every line of the
    // reference 0.04 dB too high, so every band was judged that much too quiet.
    for (size_t k = 0; k < spectrum.power.size(); ++k)
        spectrumTotal += spectrum.power[k];

    capture.lines = spectrumLines (spectrum, spectrumTotal > 0.0 ? capture.meanSquare / spectrumTotal : 0.0);
    return capture;
}

/** Hears captures through a headphone at a listening level, by the loudness model. */
class SimulatedListener
{
public:
    SimulatedListener (HeadphoneResponse headphoneToUse, double referenceSplToUse, double judgementSdDb = 0.0, unsigned seed = 1)
        : headphone (std::move (headphoneToUse))
        , referenceSpl (referenceSplToUse)
        , sd (judgementSdDb)
        , random (seed)
    {
    }

    /** The sound at the eardrum: the reference's mean square is the listening level. */
    std::vector<LoudnessModel::Line> atEardrum (const NoiseCapture& sound, double referenceMeanSquare) const
    {
        auto lines = sound.lines;
        const double scale = std::pow (10.0, referenceSpl / 10.0) / referenceMeanSquare;

        for (auto& line : lines)
            line.intensity *= scale * std::pow (10.0, headphone.normalisedAt (line.frequency) / 10.0);

        return lines;
    }

    double loudness (const NoiseCapture& sound, double referenceMeanSquare) const
    {
        return model().loudness (atEardrum (sound, referenceMeanSquare));
    }

    /** dB the band needs to sound as loud as the reference (with this listener's error). */
    double gainToMatch (const NoiseCapture& band, const NoiseCapture& reference)
    {
        const double wanted = loudness (reference, reference.meanSquare);
        const double exact = BandBalance::gainForLoudness (model(), atEardrum (band, reference.meanSquare), wanted, 0.0);
        return sd > 0.0 ? exact + std::normal_distribution<double> (0.0, sd) (random) : exact;
    }

    static const LoudnessModel& model()
    {
        static const LoudnessModel instance;
        return instance;
    }

    const HeadphoneResponse headphone;
    const double referenceSpl;

private:
    double sd;
    std::mt19937 random;
};

/** A processor and a curve document wired as the window wires them: each band edit runs the
    document's band handler, which limits the value and hands the noise band gains to the
    processor. */
class CalibrationRig : private CurveDocument::Controls
{
public:
    explicit CalibrationRig (double sampleRate = 44100.0)
    {
        processor.prepareToPlay (sampleRate, 512);
        processor.getNoiseGeneratorForTesting().setSeed (36);
        // Without the single-instance claim the processor is silent and every match is wrong.
        EXPECT_TRUE (processor.holdsSingleInstance()) << "another process holds the single-instance claim";
        document.setActiveCurve ("Listener", juce::File(), juce::File());
        document.applyCurveValues ({}, 0.75f);
    }

    ~CalibrationRig() override { processor.releaseResources(); }

    ZadaruzorOvovadidedAudioProcessor processor;
    CurveDocument document { *this };

    /** Moves the node as a drag does; returns the value the document kept. */
    float setNode (int band, float gainDb)
    {
        document.setBandValue (band, gainDb);
        return document.getWorkingGains()[(size_t) band];
    }

    float node (int band) const { return document.getWorkingGains()[(size_t) band]; }

    /** Listens to the reference and the band, moves the node to the judged match, and once
        more from there. Captures last `seconds` (longer for narrow low bands, whose power
        wanders slowly). Returns the node value. */
    float matchBand (SimulatedListener& listener, int band, const NoiseCapture& reference, double seconds)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto sound = captureNoise (processor, NoiseMode::band, band, seconds);
            const float before = node (band);
            const float after = setNode (band, before + (float) listener.gainToMatch (sound, reference));

            if (std::abs (after - before) < 0.05f || pass == 1)
                return after;
        }

        return node (band);
    }

private:
    float getMasterGain() const override { return 0.75f; }
    void setMasterGain (float, bool) override {}
    float getCorrectionLimit() const override { return 12.0f; }
    bool isFineTuneModeOn() const override { return false; }
    void sendNoiseBandGains (const BandGains& gains) override { processor.setNoiseBandGains (gains); }
    void writeEarOffsets (const EarGains::Offsets&) override {}
    void writeBandParameter (int, float, bool) override {}
    void catchUpWithHost() override {}
    void storeOpenCurveInProject (const juce::String&, const juce::String&) override {}
    bool writeCurve (const juce::File&, const juce::String&, const EarGains&, float, const CalibrationStats&, const EarStatistics&) override { return true; }
    void touchRecentCurve (const juce::File&) override {}
    void rememberLastActiveCurve (const juce::File&) override {}
    void offerNewCurveForWorkingValues() override {}
    void curveWriteFailed (const juce::File&, bool) override {}
};

/** Target minus response, smoothed to 1/3 octave (a mean in dB over a third of an octave around
    each centre), normalised to a mean of 0 over bands 8 to 18. */
inline BandGains truthCurve (const HeadphoneResponse& headphone, int target)
{
    BandGains truth {};

    for (int band = 0; band < kNumBands; ++band)
    {
        const double centre = bandCentreFrequency (band);
        double sum = 0.0;
        const int points = 25;

        for (int i = 0; i < points; ++i)
        {
            const double f = centre * std::pow (2.0, (i - (points - 1) / 2.0) / (points - 1) / 3.0);
            sum += HeadphoneTarget::responseDb (target, f) - headphone.at (f);
        }

        truth[(size_t) band] = (float) (sum / points);
    }

    return truth;
}

inline BandGains normalisedOverMidrange (BandGains curve)
{
    double mean = 0.0;

    for (int band = 8; band <= 18; ++band)
        mean += curve[(size_t) band] / 11.0;

    for (auto& value : curve)
        value -= (float) mean;

    return curve;
}

/** RMS of the difference over the bands `use` selects, both curves normalised first. */
inline double rmsDifference (const BandGains& a, const BandGains& b, const std::array<bool, kNumBands>& use)
{
    const auto na = normalisedOverMidrange (a);
    const auto nb = normalisedOverMidrange (b);
    double sum = 0.0;
    int count = 0;

    for (size_t band = 0; band < (size_t) kNumBands; ++band)
    {
        if (! use[band])
            continue;

        sum += (na[band] - nb[band]) * (na[band] - nb[band]);
        ++count;
    }

    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

inline std::array<bool, kNumBands> bandRange (int first, int last)
{
    std::array<bool, kNumBands> use {};

    for (int band = first; band <= last; ++band)
        use[(size_t) band] = true;

    return use;
}
} // namespace testutils
