#include "HostTestSupport.h"
#include "engine/CurveCases.h"
#include "export/PerEarCurve.h"
#include "export/apo/EqualizerApoExport.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <iostream>

// The Equalizer APO export is meant to reproduce the plug-in on a system-wide equaliser. Here it
// is loaded into LSP's Parametric Equalizer x32 Stereo, the engine EasyEffects runs an imported
// configuration on (each PK line a "Bell" in "APO (DR)" mode, the digital cookbook design), and
// that equaliser's measured response must be the plug-in's own plus the exported preamp, at
// each rate a system equaliser commonly runs at, from the file made for that rate. The GraphicEQ
// line made for the same rate must hold the same response. A per-ear curve's file is played on
// the Left/Right version of the same equaliser, each channel with its own section's filters.

namespace
{
constexpr auto kReferenceUri = "http://lsp-plug.in/plugins/lv2/para_equalizer_x32_stereo";
constexpr auto kLeftRightReferenceUri = "http://lsp-plug.in/plugins/lv2/para_equalizer_x32_lr";
constexpr int kBlock = 512;

struct ExportedFilter
{
    double frequencyHz = 0.0, gainDb = 0.0, q = 0.0;
};

struct ExportedChain
{
    double preampDb = 0.0;
    std::vector<ExportedFilter> filters;
};

/** Reads the lines the export writes ("Preamp: -6.3 dB", "Filter 1: ON PK Fc 20.00 Hz Gain
    1.45 dB Q 1.200"), as a system equaliser's importer would. */
ExportedChain readExport (const juce::String& text)
{
    ExportedChain chain;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        tokens.removeEmptyStrings();

        if (tokens.size() == 3 && tokens[0] == "Preamp:" && tokens[2] == "dB")
            chain.preampDb = tokens[1].getDoubleValue();

        if (tokens.size() == 12 && tokens[0] == "Filter" && tokens[2] == "ON" && tokens[3] == "PK"
            && tokens[4] == "Fc" && tokens[6] == "Hz" && tokens[7] == "Gain" && tokens[9] == "dB" && tokens[10] == "Q")
        {
            chain.filters.push_back ({ tokens[5].getDoubleValue(), tokens[8].getDoubleValue(), tokens[11].getDoubleValue() });
        }
    }

    return chain;
}

juce::AudioProcessorParameter* parameterWithSymbol (juce::AudioPluginInstance& instance, const juce::String& symbol)
{
    for (auto* p : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == "sym:" + symbol)
                return p;

    return nullptr;
}

/** An enumeration port set by its label (the host maps the label to the port's value). */
void setChoice (juce::AudioPluginInstance& instance, const juce::String& symbol, const juce::String& label)
{
    auto* p = parameterWithSymbol (instance, symbol);
    ASSERT_NE (p, nullptr) << symbol;
    ASSERT_TRUE (p->getAllValueStrings().contains (label)) << symbol << ": " << p->getAllValueStrings().joinIntoString (", ");
    p->setValueNotifyingHost (p->getValueForText (label));
    EXPECT_EQ (p->getText (p->getValue(), 100), label) << symbol;
}

/** A numeric port set to a plain value (the host's normalised range is linear in the port's). */
void setNumber (juce::AudioPluginInstance& instance, const juce::String& symbol, double value)
{
    auto* p = parameterWithSymbol (instance, symbol);
    ASSERT_NE (p, nullptr) << symbol;
    p->setValueNotifyingHost (p->getValueForText (juce::String (value, 9)));
    EXPECT_NEAR (p->getText (p->getValue(), 100).getDoubleValue(), value, 1.0e-4 * std::max (1.0, std::abs (value))) << symbol;
}

/** LSP from the system's LV2 folders: JUCE's LV2 host reads /usr/lib/lv2 by itself; Debian's
    multiarch folder is read only when the plug-in was not found there. */
std::unique_ptr<juce::AudioPluginInstance> loadReference (juce::LV2PluginFormat& format, double rate, const char* uri = kReferenceUri)
{
    auto description = hosttest::describe (format, uri);

    if (description == nullptr)
    {
        format.searchPathsForPlugins (juce::FileSearchPath ("/usr/lib/x86_64-linux-gnu/lv2"), false);
        description = hosttest::describe (format, uri);
    }

    if (description == nullptr)
        return nullptr;

    return hosttest::instantiateDescribed (format, *description, rate, kBlock);
}

/** 0.3 dB up to 16 kHz and 0.5 dB above, where a bell near Nyquist is hardest to copy; 0.45 dB
    below 50 Hz, where LSP's own single-precision bell design moves the chain by itself: at
    96 kHz by up to 0.39 dB at 27 Hz for all bands +2 dB (a single-precision cookbook design of the
    printed values gives 0.37 dB there; in double precision the printed values follow the
    plug-in within 0.03 dB at every rate, which EqualizerApoExportTest checks). */
double toleranceDb (double frequencyHz)
{
    if (frequencyHz < 50.0)
        return 0.45;

    return frequencyHz <= 16000.0 ? 0.3 : 0.5;
}

/** About a fifth of an octave apart, so every stretch between two band centres is probed,
    the top octave included. */
std::vector<double> logSpacedFrequencies()
{
    std::vector<double> frequencies;

    for (int i = 0; i < 48; ++i)
        frequencies.push_back (20.0 * std::pow (1000.0, i / 47.0));

    return frequencies;
}

std::vector<double> measure (juce::AudioPluginInstance& instance, double rate)
{
    juce::MidiBuffer midi;
    // A long settling time: the reference equaliser eases its filters towards new settings.
    return testutils::measureGainsDb ([&] (auto& buffer) { instance.processBlock (buffer, midi); },
                                      rate,
                                      logSpacedFrequencies(),
                                      2,
                                      kBlock,
                                      2.0);
}

/** The gains in dB of one output channel (0 left, 1 right) at the band centres, every input
    channel fed the same tones. The measurement reads channel 0, so the right output is copied
    there. */
std::vector<double> measureChannelAtBandCentres (juce::AudioPluginInstance& instance, double rate, int channel)
{
    std::vector<double> centres;

    for (int band = 0; band < kNumBands; ++band)
        centres.push_back (exactBandCentreFrequency (band));

    juce::MidiBuffer midi;
    return testutils::measureGainsDb (
        [&] (auto& buffer) {
            instance.processBlock (buffer, midi);

            if (channel != 0)
                buffer.copyFrom (0, 0, buffer, channel, 0, buffer.getNumSamples());
        },
        rate,
        centres,
        2,
        kBlock,
        2.0);
}

/** The GraphicEQ line's value at a frequency, interpolated on a log axis between its points as
    the equalisers that read it do. */
double graphicEqValueDb (const juce::String& line, double frequencyHz)
{
    std::vector<std::pair<double, double>> points;

    for (const auto& point : juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("GraphicEQ:", false, false), ";", ""))
    {
        auto fields = juce::StringArray::fromTokens (point.trim(), " ", "");
        fields.removeEmptyStrings();

        if (fields.size() == 2)
            points.emplace_back (fields[0].getDoubleValue(), fields[1].getDoubleValue());
    }

    if (points.empty())
        return std::nan ("");

    if (frequencyHz <= points.front().first)
        return points.front().second;

    for (size_t i = 1; i < points.size(); ++i)
    {
        if (frequencyHz <= points[i].first)
        {
            const auto& [f0, v0] = points[i - 1];
            const auto& [f1, v1] = points[i];
            return v0 + (v1 - v0) * std::log (frequencyHz / f0) / std::log (f1 / f0);
        }
    }

    return points.back().second;
}

struct Case
{
    const char* name;
    BandGains gains;
};

std::vector<Case> cases()
{
    std::vector<Case> list { { "flat", BandGains {} } };

    for (const auto& c : testutils::followableCurves())
        list.push_back ({ c.name, c.gains });

    list.push_back ({ "measured-style curve", testutils::measuredStyleCurve() });
    return list;
}
} // namespace

TEST (ReferenceEqualiser, ExportsForEachRateReproduceThePlugInAtThatRate)
{
    juce::LV2PluginFormat format;
    const auto table = cases();
    ASSERT_EQ (table.size(), testutils::followableCurves().size() + 2);
    const auto frequencies = logSpacedFrequencies();

    for (const int rate : kConfigurationRates)
    {
        auto plugin = hosttest::instantiate (format, rate, kBlock);
        ASSERT_NE (plugin, nullptr);

        for (const auto& c : table)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (rate) + " Hz");
            const auto chain = readExport (writeEqualizerApoExport (c.name, c.gains, rate));
            ASSERT_EQ (chain.filters.size(), (size_t) kNumBands);

            auto reference = loadReference (format, rate);
            ASSERT_NE (reference, nullptr) << kReferenceUri << " did not load: scripts/setup.sh installs it (lsp-plugins-lv2)";

            setChoice (*reference, "mode", "IIR");
            setNumber (*reference, "g_in", std::pow (10.0, chain.preampDb / 20.0));

            for (size_t i = 0; i < chain.filters.size(); ++i)
            {
                const auto n = juce::String ((int) i);
                const auto& f = chain.filters[i];
                setChoice (*reference, "ft_" + n, "Bell");
                setChoice (*reference, "fm_" + n, "APO (DR)");
                setChoice (*reference, "s_" + n, "x1");
                setNumber (*reference, "f_" + n, f.frequencyHz);
                setNumber (*reference, "q_" + n, f.q);
                setNumber (*reference, "g_" + n, std::pow (10.0, f.gainDb / 20.0));
            }

            const auto referenceDb = measure (*reference, rate);
            reference.reset();

            for (int band = 0; band < kNumBands; ++band)
                hosttest::findParameter (*plugin, "Band " + juce::String (band))->setValueNotifyingHost ((c.gains[(size_t) band] + 12.0f) / 24.0f);

            const auto pluginDb = measure (*plugin, rate);
            const auto graphicEq = writeGraphicEqExport (c.gains, rate);
            double worstApo = 0.0, worstApoFrom50Hz = 0.0, worstGraphicEq = 0.0;

            for (size_t k = 0; k < frequencies.size(); ++k)
            {
                const double expected = pluginDb[k] + chain.preampDb;
                EXPECT_NEAR (referenceDb[k], expected, toleranceDb (frequencies[k])) << "Equalizer APO, " << frequencies[k] << " Hz";
                EXPECT_NEAR (graphicEqValueDb (graphicEq, frequencies[k]), expected, toleranceDb (frequencies[k])) << "GraphicEQ, " << frequencies[k] << " Hz";
                worstApo = std::max (worstApo, std::abs (referenceDb[k] - expected));

                if (frequencies[k] >= 50.0)
                    worstApoFrom50Hz = std::max (worstApoFrom50Hz, std::abs (referenceDb[k] - expected));

                worstGraphicEq = std::max (worstGraphicEq, std::abs (graphicEqValueDb (graphicEq, frequencies[k]) - expected));
            }

            std::cout << "[ deviation ] " << rate << " Hz, " << c.name << ": Equalizer APO " << worstApo << " dB (" << worstApoFrom50Hz << " dB from 50 Hz up), GraphicEQ " << worstGraphicEq << " dB\n";
        }
    }
}

TEST (ReferenceEqualiser, PerEarExportPlaysEachEarOnItsOwnChannel)
{
    // The per-ear file at 48 kHz: its preamp as the Left/Right equaliser's input gain, the
    // filters of "Channel: L" on the left channel's bells and those of "Channel: R" on the
    // right's. Each output must be its ear's band values plus the preamp at the band centres.
    constexpr int rate = 48000;
    const auto ears = testutils::perEarCurve();
    ASSERT_TRUE (ears.perEar);

    const auto text = writeEqualizerApoExport ("Per ear", ears, rate);
    const auto before = readExport (text.upToFirstOccurrenceOf ("Channel: ", false, false));
    const ExportedChain sections[] = {
        readExport (text.fromFirstOccurrenceOf ("\nChannel: L\n", false, false).upToFirstOccurrenceOf ("Channel: R\n", false, false)),
        readExport (text.fromFirstOccurrenceOf ("\nChannel: R\n", false, false)),
    };

    EXPECT_TRUE (before.filters.empty());
    EXPECT_LT (before.preampDb, 0.0);

    juce::LV2PluginFormat format;
    auto reference = loadReference (format, rate, kLeftRightReferenceUri);
    ASSERT_NE (reference, nullptr) << kLeftRightReferenceUri << " did not load: scripts/setup.sh installs it (lsp-plugins-lv2)";

    setChoice (*reference, "mode", "IIR");
    setNumber (*reference, "g_in", std::pow (10.0, before.preampDb / 20.0));

    const char* const sides[] = { "l", "r" };

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& filters = sections[channel].filters;
        ASSERT_EQ (filters.size(), (size_t) kNumBands) << sides[channel];

        for (size_t i = 0; i < filters.size(); ++i)
        {
            const auto n = juce::String (sides[channel]) + "_" + juce::String ((int) i);
            const auto& f = filters[i];
            setChoice (*reference, "ft" + n, "Bell");
            setChoice (*reference, "fm" + n, "APO (DR)");
            setChoice (*reference, "s" + n, "x1");
            setNumber (*reference, "f" + n, f.frequencyHz);
            setNumber (*reference, "q" + n, f.q);
            setNumber (*reference, "g" + n, std::pow (10.0, f.gainDb / 20.0));
        }
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto measured = measureChannelAtBandCentres (*reference, rate, channel);
        double worst = 0.0;

        for (int band = 0; band < kNumBands; ++band)
        {
            const double expected = ears.channel (channel)[(size_t) band] + before.preampDb;
            EXPECT_NEAR (measured[(size_t) band], expected, 0.1) << sides[channel] << ", band " << band;
            worst = std::max (worst, std::abs (measured[(size_t) band] - expected));
        }

        std::cout << "[ deviation ] per-ear file at " << rate << " Hz, " << (channel == 0 ? "left" : "right") << " channel: " << worst << " dB at the band centres\n";
    }
}
