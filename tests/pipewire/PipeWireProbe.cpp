// The measuring half of the PipeWire round trip (pipewire_round_trip.sh runs the daemon):
//   sonvel_pipewire_probe write <folder>
//       writes the exported filter-chain fragments of a linked and a per-ear curve
//       (linked.conf, per-ear.conf) and the stepped sine both are played with (steps.wav);
//   sonvel_pipewire_probe measure <folder> <linked|per-ear>
//       reads what PipeWire played (<folder>/<case>.wav), measures each channel's gain at every band centre and
//       compares it with the plug-in's own equaliser fed the same steps, plus the preamp.
//   sonvel_pipewire_probe easyeffects <folder> <linked|per-ear>
//       compares what EasyEffects 7.0.0 holds after loading the exported preset
//       (<folder>/<case>.easyeffects.txt, read back from its GSettings) with the export.
// The per-ear check also proves it can fail: the same recording against the ears swapped
// must miss by more than the tolerance.

#include "engine/CurveCases.h"
#include "engine/EarEqualisers.h"
#include "export/ApoCorrectionChain.h"
#include "export/easyeffects/EasyEffectsPresetExport.h"
#include "export/pipewire/PipeWireFilterChainExport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

namespace
{
constexpr int kRate = 48000;
constexpr double kAmplitude = 0.25;
constexpr double kLeadInSeconds = 0.2;
constexpr double kStepSeconds = 0.5;
constexpr double kTailSeconds = 0.3;

// Each step is measured once its bells have settled (the slowest, at 20 Hz and Q 1.2, decays
// by 60 dB in about 0.13 s) and before the next step's onset.
constexpr double kMeasureFromSeconds = 0.25;
constexpr double kMeasureToSeconds = 0.45;

constexpr double kToleranceDb = 0.1;

EarGains curveFor (const juce::String& name)
{
    if (name == "per-ear")
    {
        const auto ears = testutils::perEarCurves();
        return EarGains::separate (ears.left, ears.right);
    }

    return EarGains::linked (testutils::measuredStyleCurve());
}

juce::String curveNameFor (const juce::String& name)
{
    return name == "per-ear" ? "Per-ear probe" : "Linked probe";
}

int stepStart (int band)
{
    return (int) std::lround ((kLeadInSeconds + band * kStepSeconds) * kRate);
}

std::vector<float> steppedSine()
{
    const auto total = stepStart (kNumBands) + (int) std::lround (kTailSeconds * kRate);
    std::vector<float> signal ((size_t) total, 0.0f);

    for (int band = 0; band < kNumBands; ++band)
    {
        const double w = juce::MathConstants<double>::twoPi * exactBandCentreFrequency (band) / kRate;

        for (int n = stepStart (band); n < stepStart (band + 1); ++n)
            signal[(size_t) n] = (float) (kAmplitude * std::sin (w * (n - stepStart (band))));
    }

    return signal;
}

/** The amplitude of the band's tone in `x` over the step's measuring window, from a
    least-squares fit of a sine and a cosine at the tone's frequency (exact for a pure tone,
    whatever the number of cycles). `offset` is where the signal's first step starts. */
double toneAmplitude (const std::vector<float>& x, int offset, int band)
{
    const double w = juce::MathConstants<double>::twoPi * exactBandCentreFrequency (band) / kRate;
    const int start = offset - stepStart (0) + stepStart (band);
    const int from = start + (int) std::lround (kMeasureFromSeconds * kRate);
    const int to = start + (int) std::lround (kMeasureToSeconds * kRate);
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;

    for (int n = from; n < to && n < (int) x.size(); ++n)
    {
        const double s = std::sin (w * n), c = std::cos (w * n), y = x[(size_t) n];
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y * s;
        yc += y * c;
    }

    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::sqrt (a * a + b * b);
}

bool writeWav (const juce::File& file, const std::vector<float>& left, const std::vector<float>& right)
{
    // 32-bit float, what the recorder writes too, so nothing is lost on either side.
    juce::MemoryOutputStream out;
    const auto frames = (juce::uint32) left.size();
    const auto dataBytes = frames * 8u;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3); // IEEE float
    out.writeShort (2);
    out.writeInt (kRate);
    out.writeInt (kRate * 8);
    out.writeShort (8);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);

    for (size_t n = 0; n < left.size(); ++n)
    {
        out.writeFloat (left[n]);
        out.writeFloat (right[n]);
    }

    return file.replaceWithData (out.getData(), out.getDataSize());
}

/** A stereo 32-bit float WAV as pw-record leaves it. A recorder ended by a signal leaves its
    size fields unset, so the data runs to the end of the file whatever the header says. */
bool readWav (const juce::File& file, std::vector<float>& left, std::vector<float>& right)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.getSize() < 44)
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());
    size_t position = 12;

    while (position + 8 <= bytes.getSize())
    {
        const juce::String id (data + position, 4);
        const auto size = (juce::uint32) juce::ByteOrder::littleEndianInt (data + position + 4);

        if (id == "fmt ")
        {
            const auto format = juce::ByteOrder::littleEndianShort (data + position + 8);
            const auto channels = juce::ByteOrder::littleEndianShort (data + position + 10);
            const auto bits = juce::ByteOrder::littleEndianShort (data + position + 22);

            if (format != 3 || channels != 2 || bits != 32)
            {
                std::cerr << "recording is not stereo 32-bit float (format " << format << ", " << channels << " channels, " << bits << " bits)\n";
                return false;
            }
        }

        if (id == "data")
        {
            const auto* samples = data + position + 8;
            const auto frames = (bytes.getSize() - position - 8) / 8;

            for (size_t n = 0; n < frames; ++n)
            {
                float l, r;
                std::memcpy (&l, samples + n * 8, 4);
                std::memcpy (&r, samples + n * 8 + 4, 4);
                left.push_back (l);
                right.push_back (r);
            }

            return true;
        }

        position += 8 + size + (size & 1);
    }

    return false;
}

/** The plug-in's own two chains fed the steps, both channels alike. */
void playThroughPlugIn (const EarGains& gains, const std::vector<float>& signal, std::vector<float>& left, std::vector<float>& right)
{
    constexpr int block = 512;
    EarEqualisers equalisers;
    equalisers.prepare (kRate, block);
    juce::AudioBuffer<float> buffer (2, block);

    const auto setGains = [&] {
        for (int band = 0; band < kNumBands; ++band)
        {
            equalisers.setBandGain (Ear::left, band, gains.left[(size_t) band]);
            equalisers.setBandGain (Ear::right, band, gains.right[(size_t) band]);
        }
    };

    // A second of silence first, so the chain has glided to the curve before the steps begin.
    for (int n = 0; n < kRate; n += block)
    {
        setGains();
        buffer.clear();
        equalisers.process (buffer);
    }

    for (size_t start = 0; start < signal.size(); start += block)
    {
        const auto count = (int) std::min<size_t> (block, signal.size() - start);
        juce::AudioBuffer<float> part (2, count);

        for (int c = 0; c < 2; ++c)
            part.copyFrom (c, 0, signal.data() + start, count);

        setGains();
        equalisers.process (part);
        left.insert (left.end(), part.getReadPointer (0), part.getReadPointer (0) + count);
        right.insert (right.end(), part.getReadPointer (1), part.getReadPointer (1) + count);
    }
}

/** Where the first step begins in a recording: its first sample clearly above the silence. */
int onsetOf (const std::vector<float>& left, const std::vector<float>& right)
{
    for (size_t n = 0; n < left.size(); ++n)
        if (std::abs (left[n]) > 1.0e-4f || std::abs (right[n]) > 1.0e-4f)
            return (int) n;

    return -1;
}

int write (const juce::File& folder)
{
    folder.createDirectory();

    for (const juce::String name : { "linked", "per-ear" })
    {
        if (! folder.getChildFile (name + ".conf").replaceWithText (writePipeWireFilterChainExport (curveNameFor (name), curveFor (name), kRate)))
            return 1;

        if (! folder.getChildFile (name + ".json").replaceWithText (writeEasyEffectsPreset (curveFor (name), kRate)))
            return 1;
    }

    const auto signal = steppedSine();
    return writeWav (folder.getChildFile ("steps.wav"), signal, signal) ? 0 : 1;
}

int measure (const juce::String& name, const juce::File& recording)
{
    const auto gains = curveFor (name);
    std::vector<float> recordedLeft, recordedRight;

    if (! readWav (recording, recordedLeft, recordedRight))
    {
        std::cerr << "FAIL: no recording could be read from " << recording.getFullPathName() << "\n";
        return 1;
    }

    const auto onset = onsetOf (recordedLeft, recordedRight);

    if (onset < 0 || onset + stepStart (kNumBands) - stepStart (0) > (int) recordedLeft.size())
    {
        std::cerr << "FAIL: the recording (" << recordedLeft.size() << " frames) does not hold the whole stepped sine (onset " << onset << ")\n";
        return 1;
    }

    const auto signal = steppedSine();
    std::vector<float> pluginLeft, pluginRight;
    playThroughPlugIn (gains, signal, pluginLeft, pluginRight);

    const ApoCorrectionChain leftChain (gains.left, kRate), rightChain (gains.right, kRate);
    const auto preampDb = gains.perEar ? std::min (leftChain.getPreampDb(), rightChain.getPreampDb()) : leftChain.getPreampDb();

    std::printf ("%s curve through PipeWire's filter-chain at %d Hz, preamp %.1f dB\n", name.toRawUTF8(), kRate, preampDb);
    std::printf ("%9s %10s %10s %8s %10s %10s %8s\n", "band Hz", "PW left", "plug-in", "diff", "PW right", "plug-in", "diff");

    double worst = 0.0, worstSwapped = 0.0;

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto input = toneAmplitude (signal, stepStart (0), band);
        const auto db = [&] (const std::vector<float>& x, int offset) { return 20.0 * std::log10 (toneAmplitude (x, offset, band) / input); };
        const double pw[] = { db (recordedLeft, onset), db (recordedRight, onset) };
        const double plugin[] = { db (pluginLeft, stepStart (0)) + preampDb, db (pluginRight, stepStart (0)) + preampDb };

        std::printf ("%9.1f %10.3f %10.3f %8.3f %10.3f %10.3f %8.3f\n",
                     exactBandCentreFrequency (band),
                     pw[0],
                     plugin[0],
                     pw[0] - plugin[0],
                     pw[1],
                     plugin[1],
                     pw[1] - plugin[1]);

        for (int c = 0; c < 2; ++c)
        {
            worst = std::max (worst, std::abs (pw[c] - plugin[c]));
            worstSwapped = std::max (worstSwapped, std::abs (pw[c] - plugin[1 - c]));
        }
    }

    std::printf ("largest difference %.3f dB (tolerance %.1f dB)\n", worst, kToleranceDb);
    bool ok = worst <= kToleranceDb;

    if (gains.perEar)
    {
        std::printf ("with the ears swapped: largest difference %.3f dB\n", worstSwapped);

        if (worstSwapped <= kToleranceDb)
        {
            std::printf ("FAIL: swapped ears would pass, so this check cannot tell the ears apart\n");
            ok = false;
        }
    }

    std::printf ("%s\n", ok ? "RESULT ok" : "RESULT fail");
    return ok ? 0 : 1;
}
/** What EasyEffects holds after loading the preset (easyeffects_load.sh's read-back: lines
    "left band3-gain 1.25", values as gsettings prints them) against the exported chain. */
int compareEasyEffects (const juce::String& name, const juce::File& readback)
{
    const auto gains = curveFor (name);
    const ApoCorrectionChain chains[] = { ApoCorrectionChain (gains.left, kRate), ApoCorrectionChain (gains.right, kRate) };
    const auto preampDb = gains.perEar ? std::min (chains[0].getPreampDb(), chains[1].getPreampDb()) : chains[0].getPreampDb();

    std::map<juce::String, juce::String> values;

    for (const auto& line : juce::StringArray::fromLines (readback.loadFileAsString()))
        if (line.trim().isNotEmpty())
            values[line.upToFirstOccurrenceOf (" ", false, false) + " " + line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false)] = line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false).trim();

    int mismatches = 0;
    const auto expect = [&] (const juce::String& key, const juce::String& wanted) {
        const auto found = values.count (key) > 0 ? values[key] : juce::String ("(missing)");

        if (found != wanted)
        {
            std::printf ("  %s: EasyEffects holds %s, the preset says %s\n", key.toRawUTF8(), found.toRawUTF8(), wanted.toRawUTF8());
            ++mismatches;
        }
    };
    const auto expectNumber = [&] (const juce::String& key, double wanted) {
        const auto found = values.count (key) > 0 ? values[key] : juce::String();

        if (found.isEmpty() || std::abs (found.getDoubleValue() - wanted) > 1.0e-9)
        {
            std::printf ("  %s: EasyEffects holds %s, the preset says %.3f\n", key.toRawUTF8(), found.isEmpty() ? "(missing)" : found.toRawUTF8(), wanted);
            ++mismatches;
        }
    };

    expectNumber ("main input-gain", preampDb);
    expectNumber ("main output-gain", 0.0);
    expect ("main split-channels", gains.perEar ? "true" : "false");
    expect ("main num-bands", "24");
    expect ("main mode", "'IIR'");
    expect ("main bypass", "false");

    const char* const sides[] = { "left", "right" };

    for (int c = 0; c < 2; ++c)
    {
        for (int band = 0; band < kNumBands; ++band)
        {
            const auto& filter = chains[c].getFilters()[(size_t) band];
            const auto prefix = juce::String (sides[c]) + " band" + juce::String (band) + "-";
            expectNumber (prefix + "frequency", filter.frequencyHz);
            expectNumber (prefix + "gain", filter.gainDb);
            expectNumber (prefix + "q", filter.q);
            expect (prefix + "mode", "'APO (DR)'");
            expect (prefix + "type", "'Bell'");
            expect (prefix + "slope", "'x1'");
            expect (prefix + "mute", "false");
            expect (prefix + "solo", "false");
        }
    }

    std::printf ("%s preset in EasyEffects: input gain %s dB, split channels %s; %d of %d values as exported\n",
                 name.toRawUTF8(),
                 values["main input-gain"].toRawUTF8(),
                 values["main split-channels"].toRawUTF8(),
                 6 + 2 * kNumBands * 8 - mismatches,
                 6 + 2 * kNumBands * 8);

    // The ears really differ, so a loader that put one ear's bands on both channels fails.
    if (gains.perEar && std::abs (chains[0].getFilters()[16].gainDb - chains[1].getFilters()[16].gainDb) < 0.5)
        ++mismatches;

    std::printf ("%s\n", mismatches == 0 ? "RESULT ok" : "RESULT fail");
    return mismatches == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String command = argc > 1 ? argv[1] : "";

    if (command == "write" && argc == 3)
        return write (juce::File (juce::String (argv[2])));

    if (command == "measure" && argc == 4)
        return measure (argv[3], juce::File (juce::String (argv[2])).getChildFile (juce::String (argv[3]) + ".wav"));

    if (command == "easyeffects" && argc == 4)
        return compareEasyEffects (argv[3], juce::File (juce::String (argv[2])).getChildFile (juce::String (argv[3]) + ".easyeffects.txt"));

    std::cerr << "usage: " << argv[0] << " write <folder> | measure <folder> <linked|per-ear> | easyeffects <folder> <linked|per-ear>\n";
    return 2;
}
