#include "HostTestSupport.h"
#include "support/StateChunkInput.h"
#include "support/UnusualFiles.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

namespace
{
/** The module's own factory, read with dlopen as a host's scanner does. */
struct RawFactory
{
    // Both pointers stay null if loading fails, which makes the destructor a no-op and lets a test
    // detect the failure by checking factory alone.
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;

    RawFactory()
    {
        // The path is the bundle layout VST3 prescribes for 64-bit Linux, so this test runs on
        // that platform only.
        const auto so = hosttest::pluginBundle().getChildFile ("Contents/x86_64-linux/Sonvel.so");
        handle = dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        using Entry = bool (*) (void*);
        // A Linux VST3 module expects ModuleEntry, given the dlopen handle, before any other call,
        // so it runs ahead of GetPluginFactory.
        if (auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry")))
            entry (handle);

        using GetFactory = Steinberg::IPluginFactory* (*) ();
        if (auto get = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory")))
            factory = get();
    }

    // Teardown is the reverse of loading: release the factory, call ModuleExit, then dlclose. The
    // factory's code lives in the library, so releasing it after the unload would jump into
    // unmapped memory.
    ~RawFactory()
    {
        if (factory != nullptr)
            factory->release();

        if (handle != nullptr)
        {
            using Exit = bool (*)();
            if (auto exit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit")))
                exit();

            dlclose (handle);
        }
    }
};

// Spells out four 32-bit words as 16 bytes, highest byte first, the order a class ID has in memory
// on Linux. For example 0x4E4D4252 becomes 4E 4D 42 52: shift 24 gives the first byte, shift 0 the
// last.
std::vector<Steinberg::uint8> uidBytes (std::initializer_list<Steinberg::uint32> words)
{
    std::vector<Steinberg::uint8> bytes;

    for (auto w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back ((Steinberg::uint8) (w >> shift));

    return bytes;
}

struct HostedPlugin : public ::testing::Test
{
    // A fixture member outlives the locals of a test body, so the format is still there while an
    // instance made from it is being destroyed.
    juce::VST3PluginFormat format;
};
} // namespace

TEST_F (HostedPlugin, ScanFindsOneEffectWithItsIdentity)
{
    auto description = hosttest::describePlugin (format);
    ASSERT_NE (description, nullptr) << hosttest::pluginBundle().getFullPathName();

    EXPECT_EQ (description->name, "Sonvel");
    EXPECT_EQ (description->manufacturerName, "Nimbrel");
    EXPECT_EQ (description->version, "1.0.0");
    EXPECT_EQ (description->category, "Fx");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST_F (HostedPlugin, FactoryCarriesTheClassIdentifiersAndInfo)
{
    RawFactory raw;
    ASSERT_NE (raw.factory, nullptr);

    Steinberg::PFactoryInfo factoryInfo;
    ASSERT_EQ (raw.factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Nimbrel");
    EXPECT_STREQ (factoryInfo.url, "");
    EXPECT_STREQ (factoryInfo.email, "");
    // Equality, not a bit test: any further factory flag fails here too.
    EXPECT_EQ (factoryInfo.flags, Steinberg::PFactoryInfo::kUnicode);

    const auto component = uidBytes ({ 0xABCDEF01, 0x9182FAEB, 0x4E4D4252 /* NMBR */, 0x43414C31 /* CAL1 */ });
    const auto controller = uidBytes ({ 0xABCDEF01, 0x1234ABCD, 0x4E4D4252, 0x43414C31 });

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // A successful query hands over its own reference to the same factory, separate from the one
    // RawFactory holds; the release after the loop gives it back.
    ASSERT_EQ (raw.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

    int audioClasses = 0;
    bool sawController = false;

    for (Steinberg::int32 i = 0; i < raw.factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);
        // The ID is a raw 16-byte array with no terminator, so it is copied into a vector to be
        // compared by content.
        const std::vector<Steinberg::uint8> cid (info.cid, info.cid + 16);

        // The processor is found by its category and then must have the expected ID, while the
        // controller is found by its ID alone. A changed controller ID therefore shows up as
        // sawController staying false.
        if (juce::String (info.category) == "Audio Module Class")
        {
            ++audioClasses;
            EXPECT_EQ (cid, component);
            EXPECT_STREQ (info.name, "Sonvel");
            EXPECT_STREQ (info.vendor, "Nimbrel");
            EXPECT_STREQ (info.version, "1.0.0");
            EXPECT_STREQ (info.subCategories, "Fx");
            EXPECT_STREQ (info.sdkVersion, "VST 3.7.2"); // the SDK bundled with JUCE 7.0.5
            EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);
        }
        else if (cid == controller)
        {
            sawController = true;
        }
    }

    factory2->release();
    EXPECT_EQ (audioClasses, 1);
    EXPECT_TRUE (sawController);
}

TEST_F (HostedPlugin, HostSeesTheParametersInOrderThenBypass)
{
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        juce::String id, name;
        float defaultNormalised;
        juce::String minText, maxText;
    };

    std::vector<Expected> expected {
        { "masterGain", "Master Gain", 0.75f, "0.000", "1.000" },
        { "fineTuneMode", "Fine-Tune With Music", 0.0f, "Off", "On" },
        { "instructionsVisible", "Instructions Visible", 1.0f, "Off", "On" },
        { "noiseColor", "Noise Color", 0.0f, "Pink", "White" },
    };

    // A default of 0.5 is 0 dB on the -12 to +12 range: 0.5 * 24 - 12 = 0.
    for (int i = 0; i < 24; ++i)
        expected.push_back ({ "band" + juce::String (i), "Band " + juce::String (i), 0.5f, "-12.0", "12.0" });

    const auto& params = instance->getParameters();
    // Four general parameters, 24 bands and the bypass make 29, which puts the bypass at index 28,
    // after the entries of the table.
    ASSERT_EQ (params.size(), 29);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto* p = params[(int) i];
        const auto& e = expected[i];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr);

        // Hosts know parameters by the hash of the string ID.
        const auto expectedId = (juce::uint32) e.id.hashCode() & 0x7fffffffu;
        // The mask clears the top bit of the hash, because VST3 reserves parameter IDs from
        // 0x80000000 up for the host. Renaming a string ID changes this number, and saved
        // automation would no longer find its parameter.
        EXPECT_EQ (hosted->getParameterID(), juce::String (expectedId)) << e.id;
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), e.defaultNormalised) << e.id;
        // The texts at normalised 0 and 1 pin both ends of the range as well as the number of
        // decimals.
        EXPECT_EQ (p->getText (0.0f, 100), e.minText) << e.id;
        EXPECT_EQ (p->getText (1.0f, 100), e.maxText) << e.id;
    }

    EXPECT_EQ (params[28]->getName (100), "Bypass");
    EXPECT_TRUE (params[28]->isBoolean() || params[28]->getNumSteps() == 2);
}

TEST_F (HostedPlugin, ReportsNoLatencyAndAFlatCurvePassesEverySampleOnTime)
{
    // A host compensates the latency the plug-in reports; the chain is minimum-phase and adds
    // none, so the report must be 0 and an impulse must come out at the sample it went in.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    hosttest::expectNoLatencyAndAnImpulseOnTime (*instance);
}

// Project chunks that once made the plug-in spin forever inside setStateInformation (and so
// froze the whole host), handed over as a host restores a project: inside the host's own
// state, as the component's state. The host must get its answer, every value finite.
TEST_F (HostedPlugin, ProjectChunksThatOnceHungTheHostRestorePromptly)
{
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);

    // A state saved by this host serves as the envelope, so that only the component's chunk
    // differs from a real project.
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (hostXml, nullptr);
    ASSERT_NE (hostXml->getChildByName ("IComponent"), nullptr);

    const auto inputs = juce::File (SONVEL_FUZZ_REGRESSIONS_DIR).getChildFile ("state_chunk").findChildFiles (juce::File::findFiles, false, "hang-*");
    // Without this check an empty or missing folder would let the loop below pass without
    // restoring anything.
    ASSERT_GE (inputs.size(), 2);

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));
        const auto chunk = testutils::stateChunkFromFuzzInput (bytes.getData(), bytes.getSize());

        // A fresh copy for each input keeps hostXml as the untouched template.
        juce::XmlElement project (*hostXml);
        auto* component = project.getChildByName ("IComponent");
        // The old base64 text has to go first, since addTextElement appends and the two chunks
        // would otherwise run together.
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());

        juce::MemoryBlock projectState;
        juce::AudioProcessor::copyXmlToBinary (project, projectState);
        {
            // The inner scope ends the watchdog right after the restore, so its ten seconds cover
            // that call and not the checks that follow.
            const testutils::Watchdog watchdog ("restoring " + input.getFileName() + " through the VST3", std::chrono::seconds (10));
            instance->setStateInformation (projectState.getData(), (int) projectState.getSize());
        }

        for (auto* parameter : instance->getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << input.getFileName() << ": " << parameter->getName (64);

        // Finite parameters do not prove finite filter output, so a tone is played through the
        // restored state as well. The instance is reused, so bad values left by one input would
        // also reach the next.
        EXPECT_TRUE (std::isfinite (hosttest::processSineRms (*instance, 1000.0, 0.25f))) << input.getFileName();
    }
}

TEST_F (HostedPlugin, MonoInStereoOutReplaysNothingAndStaysBounded)
{
    // A mono track on a stereo bus. The plug-in's second output is host scratch memory; it
    // must carry the corrected mono signal, never the previous block again, and with every
    // band at +12 dB the output must stay finite and bounded for 10 s, then fall silent.
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;
    auto instance = hosttest::instantiate (format, kRate, kBlock);
    ASSERT_NE (instance, nullptr);
    // JUCE expects a bus layout to be changed only while the processor is unprepared, hence the
    // release here and the new prepareToPlay after the change.
    instance->releaseResources();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (instance->setBusesLayout (layout));
    instance->prepareToPlay (kRate, kBlock);
    ASSERT_EQ (instance->getTotalNumInputChannels(), 1);
    ASSERT_EQ (instance->getTotalNumOutputChannels(), 2);

    for (int i = 0; i < 24; ++i)
        hosttest::findParameter (*instance, "Band " + juce::String (i))->setValueNotifyingHost (1.0f);

    constexpr float kTone = 0.01f;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::int64 index = 0;
    float peak = 0.0f;
    float settledPeak = 0.0f;
    // 10 * 44100 / 512 truncates to 861 blocks. The tone fills the first 100, about 1.16 s, and
    // the remaining 761 are silent input.
    const int blocks = (int) (10.0 * kRate / kBlock);

    for (int b = 0; b < blocks; ++b)
    {
        // Processing is in place, so the buffer still holds the last output; without the clear,
        // channel 1 would carry it into the next call.
        buffer.clear();

        for (int i = 0; i < kBlock; ++i, ++index)
            buffer.setSample (0, i, b < 100 ? kTone * (float) std::sin (juce::MathConstants<double>::twoPi * 992.0 * (double) index / kRate) : 0.0f);

        instance->processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, kBlock));

        // Measures the last 50 blocks of the tone, from about 0.58 s on, when the onset has died
        // away.
        if (b >= 50 && b < 100)
            settledPeak = std::max (settledPeak, buffer.getMagnitude (0, kBlock));

        for (int i = 0; i < kBlock; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i))) << "block " << b;
            // Exact equality, as both outputs must carry the same mono result and not merely a
            // similar one.
            ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "block " << b;
        }
    }

    // The filter gains are solved for the bells' overlap: the tone rises by the curve's +12 dB
    // once settled (stacked bells would raise it by about 43 dB); the onset may ring a little.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (settledPeak / kTone), 12.0f, 0.5f);
    // In plain numbers, +12 dB takes the 0.01 tone to about 0.040, and the 13 dB limit on the
    // whole run is about 0.045.
    EXPECT_LT (juce::Decibels::gainToDecibels (peak / kTone), 13.0f);
    // The buffer now holds the final block, after almost 9 s of silent input. The tail must have
    // reached exactly zero, not just a very small value.
    EXPECT_EQ (buffer.getMagnitude (0, 0, kBlock), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, kBlock), 0.0f);
}

TEST_F (HostedPlugin, TogglesReadBackExactlyWhatTheStateHolds)
{
    // A host sends in-between values to the two toggles, saves, sends random values and
    // restores: it must read back exactly the 0 or 1 that the state holds every time.
    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    auto* fineTune = hosttest::findParameter (*instance, "Fine-Tune With Music");
    auto* instructions = hosttest::findParameter (*instance, "Instructions Visible");
    ASSERT_NE (fineTune, nullptr);
    ASSERT_NE (instructions, nullptr);

    // One value on either side of one half: 0.7 has to be saved as on and 0.34 as off.
    fineTune->setValue (0.7f);
    instructions->setValue (0.34f);
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (fineTune->getValue(), 1.0f);
    EXPECT_EQ (instructions->getValue(), 0.0f);

    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    juce::Random random (23);

    for (int round = 0; round < 10; ++round)
    {
        // The toggles start each restore from an in-between value. A restore that skipped a
        // parameter because, say, 0.9 already counts as on would leave 0.9 to be read back instead
        // of 1.
        fineTune->setValue (random.nextFloat());
        instructions->setValue (random.nextFloat());
        instance->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (fineTune->getValue(), 1.0f) << "round " << round;
        EXPECT_EQ (instructions->getValue(), 0.0f) << "round " << round;
    }
}

// A project that names a curve, restored through the VST3 and the window then opened over it,
// with each thing that can stand in the place of the curve's file or of its autosave: the host
// never waits on it (the watchdog is a hang guard), and the other copy of the curve stays byte
// for byte as it was. The data folder is this test program's own (CTest gives it a HOME).
TEST_F (HostedPlugin, RestoringAProjectNeverWaitsOnWhatStandsInPlaceOfItsCurveFiles)
{
    const auto sonvel = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Sonvel");
    const auto curves = sonvel.getChildFile ("Curves");

    juce::StringArray gains;

    for (int band = 0; band < 24; ++band)
        gains.add (band == 6 ? "6.000000" : "0.000000");

    const auto curveText = "# Sonvel Curve v1\r\nname=Bass\r\nmasterGain=0.500000\r\ngains=" + gains.joinIntoString (",") + "\r\n";

    auto instance = hosttest::instantiate (format);
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    auto project = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (project, nullptr);
    auto* component = project->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    const juce::String tree ("<PARAMETERS activeCurveName=\"Bass\" activeCurveFile=\"Bass.svcurve\" prefShowStartupAnim=\"0\"/>");
    component->deleteAllTextElements();
    component->addTextElement (testutils::stateChunkFromFuzzInput (tree.toRawUTF8(), tree.getNumBytesAsUTF8()).toBase64Encoding());
    juce::MemoryBlock projectState;
    juce::AudioProcessor::copyXmlToBinary (*project, projectState);
    instance.reset();

    for (const auto* replaced : { "Bass.svcurve", "Bass.autosave" })
    {
        for (const auto intruder : testutils::allIntruders)
        {
            const auto what = juce::String ("restoring a project with ") + testutils::intruderName (intruder) + " as " + replaced;
            SCOPED_TRACE (what);
            sonvel.deleteRecursively();
            ASSERT_TRUE (curves.createDirectory());
            ASSERT_TRUE (curves.getChildFile ("Bass.svcurve").replaceWithText (curveText));
            ASSERT_TRUE (curves.getChildFile ("Bass.autosave").replaceWithText (curveText));
            testutils::plantIntruder (intruder, curves.getChildFile (replaced));

            auto restored = hosttest::instantiate (format);
            ASSERT_NE (restored, nullptr);

            {
                const testutils::Watchdog watchdog (what, std::chrono::seconds (20));
                restored->setStateInformation (projectState.getData(), (int) projectState.getSize());

                std::unique_ptr<juce::AudioProcessorEditor> editor (restored->createEditorIfNeeded());
                ASSERT_NE (editor, nullptr);
                editor->addToDesktop (0);
                editor->setVisible (true);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
                restored->editorBeingDeleted (editor.get());
                editor.reset();
                restored.reset();
            }

            const auto other = curves.getChildFile (juce::String (replaced) == "Bass.svcurve" ? "Bass.autosave" : "Bass.svcurve");
            EXPECT_EQ (other.loadFileAsString(), curveText);
        }
    }

    sonvel.deleteRecursively();
}
