#include "HostTestSupport.h"
#include "engine/CurveCases.h"
#include "export/EqualizerApoExport.h"
#include "support/ResponseMeasurement.h"

#include <gtest/gtest.h>

// The Equalizer APO export is meant to reproduce the plug-in on a system-wide equaliser. Here it
// is loaded into LSP's Parametric Equalizer x32 Stereo, the engine EasyEffects runs an imported
// configuration on (each PK line a "Bell" in "APO (DR)" mode, the digital cookbook design), and
// that equaliser's measured response must be the plug-in's own plus the exported preamp.

namespace
{
constexpr auto kReferenceUri = "http://lsp-plug.in/plugins/lv2/para_equalizer_x32_stereo";
constexpr double kRate = 48000.0;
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
std::unique_ptr<juce::AudioPluginInstance> loadReference (juce::LV2PluginFormat& format)
{
    auto description = hosttest::describe (format, kReferenceUri);

    if (description == nullptr)
    {
        format.searchPathsForPlugins (juce::FileSearchPath ("/usr/lib/x86_64-linux-gnu/lv2"), false);
        description = hosttest::describe (format, kReferenceUri);
    }

    if (description == nullptr)
        return nullptr;

    return hosttest::instantiateDescribed (format, *description, kRate, kBlock);
}

/** 0.1 dB, except below 40 Hz: LSP designs its bells in single precision, which at the bottom
    of the band moves the chain a little by itself (for the 7 dB steps, whose filters reach
    +-18 dB, by 0.103 dB at 20 Hz: a single-precision cookbook design of the exported values
    gives LSP's measured response there within 0.005 dB, the double-precision one the
    plug-in's). */
double toleranceDb (double frequencyHz)
{
    return frequencyHz < 40.0 ? 0.12 : 0.1;
}

std::vector<double> logSpacedFrequencies()
{
    std::vector<double> frequencies;

    for (int i = 0; i < 30; ++i)
        frequencies.push_back (20.0 * std::pow (1000.0, i / 29.0));

    return frequencies;
}

std::vector<double> measure (juce::AudioPluginInstance& instance)
{
    juce::MidiBuffer midi;
    // A long settling time: the reference equaliser eases its filters towards new settings.
    return testutils::measureGainsDb ([&] (auto& buffer) { instance.processBlock (buffer, midi); },
                                      kRate,
                                      logSpacedFrequencies(),
                                      2,
                                      kBlock,
                                      2.0);
}

struct Case
{
    const char* name;
    BandGains gains;
};

std::vector<Case> cases()
{
    std::vector<Case> list { { "flat", BandGains {} } };

    for (const auto* name : { "all bands +2 dB", "headphone-like correction", "neighbour steps of 7 dB" })
        for (const auto& c : testutils::followableCurves())
            if (juce::String (c.name) == name)
                list.push_back ({ c.name, c.gains });

    return list;
}
} // namespace

TEST (ReferenceEqualiser, ExportedConfigurationReproducesThePlugInWithinATenthOfADecibel)
{
    juce::LV2PluginFormat format;
    const auto table = cases();
    ASSERT_EQ (table.size(), 4u);

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.name);
        const auto chain = readExport (writeEqualizerApoExport (c.name, c.gains));
        ASSERT_EQ (chain.filters.size(), (size_t) kNumBands);

        auto reference = loadReference (format);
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

        const auto referenceDb = measure (*reference);
        reference.reset();

        auto plugin = hosttest::instantiate (format, kRate, kBlock);
        ASSERT_NE (plugin, nullptr);

        for (int band = 0; band < kNumBands; ++band)
            hosttest::findParameter (*plugin, "Band " + juce::String (band))->setValueNotifyingHost ((c.gains[(size_t) band] + 12.0f) / 24.0f);

        const auto pluginDb = measure (*plugin);
        const auto frequencies = logSpacedFrequencies();

        for (size_t k = 0; k < frequencies.size(); ++k)
            EXPECT_NEAR (referenceDb[k], pluginDb[k] + chain.preampDb, toleranceDb (frequencies[k])) << frequencies[k] << " Hz";
    }
}
