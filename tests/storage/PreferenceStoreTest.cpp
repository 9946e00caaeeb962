/*
 * Checks how preferences travel between three places: the processor's state tree, which a project
 * saves, the `settings.xml` file shared by instances, and the `Preferences` record the code reads.
 * Import fills the tree with keys from the file that the project does not hold, reading turns the
 * tree into a record with defaults for what is missing, and applying writes a record to the tree,
 * the file and the processor's audition controls. The order of restore and import matters, because
 * project values win over the file. Other tests feed in damaged, out-of-range or deeply nested
 * input and expect corrected values or no change.
 */
#include "storage/PreferenceStore.h"

#include "support/ProcessorHarness.h"

#include "support/JucePrinting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using testutils::ProcessorHarness;

namespace
{
/** A prepared processor with its preference store on a temporary data root. */
struct PreferenceFixture
{
    // The store is built from the harness and the root, and the root from the folder, so this
    // order has to be kept. The processor also outlives the store, as members are destroyed in
    // reverse.
    TemporaryFolder temp;
    DataRoot root { temp.getChild ("Sonvel") };
    ProcessorHarness harness;
    PreferenceStore store { *harness, root };

    // The tree is fetched anew on each call, so the tests see the current state after a restore
    // has replaced it.
    juce::ValueTree& tree() { return harness->getValueTreeState().state; }
    juce::File settingsFile() const { return root.getChild ("settings.xml"); }

    // A new root has no folder yet, so it is created first. Raw bytes are written so that tests
    // can supply broken or binary content.
    void writeSettings (const std::string& bytes) const
    {
        root.createFolderIfMissing();
        writeBytes (settingsFile(), bytes);
    }

    juce::MemoryBlock chunk()
    {
        juce::MemoryBlock data;
        harness->getStateInformation (data);
        return data;
    }

    void restore (const juce::MemoryBlock& data)
    {
        harness->setStateInformation (data.getData(), (int) data.getSize());
    }

    // Packs the XML the way JUCE processors store their state and feeds it through the same entry
    // point a host uses. The text must be well formed, because the parse result is dereferenced
    // without a check.
    void restoreXml (const juce::String& xmlText)
    {
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), data);
        restore (data);
    }
};

/** A record in which every value differs from its default and stays in range. */
Preferences allChanged()
{
    Preferences p;
    p.prefShowStartupAnim = false;
    p.prefLoadLastCurve = true;
    p.prefCheckAutosaveRecovery = false;
    p.prefConfirmDelete = false;
    p.prefShowRegionLabels = false;
    p.prefShowCurveAreaFills = false;
    p.prefShowNodeTooltips = false;
    p.prefShowGuideLine = false;
    p.prefHighContrast = true;
    p.prefCalibrationSensitivity = CalibrationSensitivity::high;
    p.prefMaxRecommendedCorrection = CorrectionLimit::plusMinus3Db;
    p.prefCurveSmoothnessWarn = true;
    p.prefShowCurveMetrics = false;
    p.prefEnableFineTuneAB = false;
    p.prefAuditionMode = AuditionMode::bandSolo;
    p.prefAuditionBoostAmount = AuditionBoost::plus6Db;
    p.prefAuditionDuckAmount = AuditionDuck::by24Db;
    p.prefEnableEqualLoudness = true;
    p.prefListeningLevel = ListeningLoudness::quiet;
    p.prefExportSmoothing = ExportSmoothing::low;
    p.prefExportMidrangeComp = false;
    return p;
}

// Walks the table of keys instead of naming fields, so a preference added to the table is compared
// too. A key with a member pointer is a flag; otherwise it is a choice, compared through its
// integer value. The key is printed so that a failure tells which preference differs.
void expectSame (const Preferences& actual, const Preferences& expected)
{
    for (const auto& key : preferenceKeys())
    {
        if (key.flag != nullptr)
            EXPECT_EQ (actual.*key.flag, expected.*key.flag) << key.key;
        else
            EXPECT_EQ (key.choiceOf (actual), key.choiceOf (expected)) << key.key;
    }
}
} // namespace

TEST (PreferenceStore, FreshInstanceWithoutSettingsFileReadsTheDefaults)
{
    PreferenceFixture f;
    f.store.importSettingsFile();

    // Import without a file leaves the tree empty. The values below therefore come from the
    // defaults applied while reading and are not stored in the project.
    EXPECT_EQ (f.tree().getNumProperties(), 0);

    const auto p = f.store.readPreferences();
    EXPECT_TRUE (p.prefShowStartupAnim);
    EXPECT_FALSE (p.prefLoadLastCurve);
    EXPECT_TRUE (p.prefCheckAutosaveRecovery);
    EXPECT_TRUE (p.prefConfirmDelete);
    EXPECT_TRUE (p.prefShowRegionLabels);
    EXPECT_TRUE (p.prefShowCurveAreaFills);
    EXPECT_TRUE (p.prefShowNodeTooltips);
    EXPECT_TRUE (p.prefShowGuideLine);
    EXPECT_FALSE (p.prefHighContrast);
    EXPECT_EQ (p.prefCalibrationSensitivity, CalibrationSensitivity::normal);
    EXPECT_EQ (p.prefMaxRecommendedCorrection, CorrectionLimit::plusMinus12Db);
    EXPECT_FALSE (p.prefCurveSmoothnessWarn);
    EXPECT_TRUE (p.prefShowCurveMetrics);
    EXPECT_TRUE (p.prefEnableFineTuneAB);
    EXPECT_EQ (p.prefAuditionMode, AuditionMode::bandEmphasis);
    EXPECT_EQ (p.prefAuditionBoostAmount, AuditionBoost::plus3Db);
    EXPECT_EQ (p.prefAuditionDuckAmount, AuditionDuck::by6Db);
    EXPECT_TRUE (p.prefEnableEqualLoudness);
    EXPECT_EQ (p.prefListeningLevel, ListeningLoudness::moderate);
    EXPECT_EQ (p.prefCalibrationTarget, TargetResponse::harmanOverEar2018);
    EXPECT_EQ (p.prefExportSmoothing, ExportSmoothing::medium);
    EXPECT_TRUE (p.prefExportMidrangeComp);
}

TEST (PreferenceStore, ImportedValuesAreReadSafely)
{
    // The expected value is a `juce::var` because it is a bool for flags and an integer for
    // choices. The kind of the key decides below which of the two it is converted to.
    struct Case
    {
        const char* key;
        const char* text;
        juce::var expected;
    };

    // Numbers out of range go to the nearest end, so 7 becomes 2 and -4 becomes 0. Text that reads
    // as infinite or not a number gives the default instead: "nan" leaves the boost at 1 and "inf"
    // leaves the region labels on. Plain words count as 0 for a choice, which is why "abc" gives 0
    // although the default smoothing is medium.
    const Case cases[] = {
        { "prefCalibrationSensitivity", "7", 2 },
        { "prefMaxRecommendedCorrection", "-4", 0 },
        { "prefAuditionDuckAmount", "99999999999999999999", 3 },
        { "prefAuditionBoostAmount", "nan", 1 },
        { "prefListeningLevel", "-inf", 1 },
        { "prefExportSmoothing", "abc", 0 },
        { "prefAuditionMode", " 0 ", 0 },
        { "prefHighContrast", "true", true },
        { "prefShowGuideLine", "no", false },
        { "prefShowRegionLabels", "inf", true },
        { "prefConfirmDelete", "NaN", true },
        { "prefLoadLastCurve", "1", true },
    };

    PreferenceFixture f;
    // Building the element in code and turning it into text leaves the quoting of the values to
    // JUCE.
    juce::XmlElement xml ("SonvelSettings");

    for (const auto& c : cases)
        xml.setAttribute (c.key, c.text);

    f.writeSettings (xml.toString().toStdString());
    f.store.importSettingsFile();
    const auto p = f.store.readPreferences();

    for (const auto& c : cases)
    {
        for (const auto& key : preferenceKeys())
        {
            // Converted to a string so that the characters are compared; two plain `const char*`
            // values would compare their addresses.
            if (juce::String (key.key) != c.key)
                continue;

            if (key.flag != nullptr)
                EXPECT_EQ (p.*key.flag, (bool) c.expected) << c.key << "=" << c.text;
            else
                EXPECT_EQ (key.choiceOf (p), (int) c.expected) << c.key << "=" << c.text;
        }
    }

    // The tree holds the checked, typed values, so the project saves them as 0/1 and
    // in-range integers rather than the file's text.
    EXPECT_TRUE (f.tree().getProperty ("prefHighContrast").isBool());
    EXPECT_EQ (f.tree().getProperty ("prefCalibrationSensitivity"), juce::var (2));
    // One property for each key in the file and no more, so import does not fill in defaults for
    // the rest.
    EXPECT_EQ (f.tree().getNumProperties(), (int) std::size (cases));
}

TEST (PreferenceStore, ProjectValuesWinOverTheSettingsFile)
{
    PreferenceFixture f;
    // The project is restored before the import, as the import looks at what the tree already
    // holds. The two shared keys have opposite values in the file, so it would show if the file
    // won.
    f.restoreXml (R"(<PARAMETERS prefHighContrast="1" prefAuditionDuckAmount="0"/>)");
    f.writeSettings (R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     R"(<SonvelSettings prefHighContrast="0" prefAuditionDuckAmount="3" prefShowGuideLine="0"/>)");

    f.store.importSettingsFile();
    const auto p = f.store.readPreferences();

    EXPECT_TRUE (p.prefHighContrast);
    EXPECT_EQ (p.prefAuditionDuckAmount, AuditionDuck::by3Db);
    EXPECT_FALSE (p.prefShowGuideLine);   // not in the project, so taken from the file
    EXPECT_TRUE (p.prefShowNodeTooltips); // in neither
    EXPECT_FALSE (f.tree().hasProperty ("prefShowNodeTooltips"));
}

TEST (PreferenceStore, CurveMetricsStayShownForSettingsAndProjectsThatHeldTheOldSwitchOff)
{
    // Every settings file and project saved before held the metrics switch that did nothing,
    // off; the metrics were shown all the same, and a user who never touched it keeps them.
    PreferenceFixture f;
    // The old key has no effect in either place: both hold it off, and the metrics are still
    // shown.
    f.restoreXml (R"(<PARAMETERS prefShowConfidence="0"/>)");
    f.writeSettings (R"(<SonvelSettings prefShowConfidence="0" prefHighContrast="0"/>)");

    f.store.importSettingsFile();
    EXPECT_TRUE (f.store.readPreferences().prefShowCurveMetrics);

    // The counterpart on a separate processor: the current key with the same 0 is honoured, so it
    // is the key that decides and not the value.
    PreferenceFixture g;
    g.writeSettings (R"(<SonvelSettings prefShowCurveMetrics="0"/>)");
    g.store.importSettingsFile();
    EXPECT_FALSE (g.store.readPreferences().prefShowCurveMetrics);
}

// The loudness switch had no effect before the target choice came with it, and every older
// settings file holds it off; balanced bands stay the default for those users.
TEST (PreferenceStore, BalancedBandsStayOnForSettingsThatHeldTheDormantSwitchOff)
{
    PreferenceFixture f;
    // The file has no target key, which marks it as an older one, so the 0 for the loudness switch
    // is dropped and the default of true applies. The listening level beside it is still taken: 2
    // is loud.
    f.writeSettings (R"(<SonvelSettings prefEnableEqualLoudness="0" prefListeningLevel="2"/>)");
    f.store.importSettingsFile();
    EXPECT_TRUE (f.store.readPreferences().prefEnableEqualLoudness);
    EXPECT_EQ (f.store.readPreferences().prefListeningLevel, ListeningLoudness::loud);

    PreferenceFixture g;
    // With the target key present the same 0 counts as a real choice and switches the loudness
    // balance off. The target's own 0 is read as the diffuse field.
    g.writeSettings (R"(<SonvelSettings prefEnableEqualLoudness="0" prefCalibrationTarget="0"/>)");
    g.store.importSettingsFile();
    EXPECT_FALSE (g.store.readPreferences().prefEnableEqualLoudness) << "a choice made where it worked is kept";
    EXPECT_EQ (g.store.readPreferences().prefCalibrationTarget, TargetResponse::diffuseField);
}

TEST (PreferenceStore, RootElementNameOfTheSettingsFileIsNotChecked)
{
    PreferenceFixture f;
    // The attributes are picked up whatever the root element is called, so the name written on
    // saving is not a condition for reading.
    f.writeSettings (R"(<Whatever prefHighContrast="1"/>)");

    f.store.importSettingsFile();

    EXPECT_TRUE (f.store.readPreferences().prefHighContrast);
}

TEST (PreferenceStore, UnusableSettingsFileChangesNothing)
{
    // An empty file, an element cut off in the middle, text without an element, and binary bytes.
    // The last one needs its length of 11 spelled out, because it starts with a zero byte that
    // would end a plain C string at once.
    const std::string contents[] = {
        "",
        "<SonvelSettings prefHighContrast=",
        "prefHighContrast=1",
        std::string ("\x00\xff\xfe garbage", 11),
    };

    for (const auto& content : contents)
    {
        PreferenceFixture f;
        f.restoreXml (R"(<PARAMETERS prefShowGuideLine="0"/>)");
        f.writeSettings (content);

        f.store.importSettingsFile();

        // The single property is the one restored from the project. It must survive, and nothing
        // from the broken file may join it.
        EXPECT_EQ (f.tree().getNumProperties(), 1) << content;
        EXPECT_FALSE (f.store.readPreferences().prefHighContrast) << content;
    }

    PreferenceFixture f;
    // A folder under the settings file's name exists but cannot be read as text, and the import
    // has to pass over it like a missing file.
    f.settingsFile().createDirectory();
    f.store.importSettingsFile();
    EXPECT_EQ (f.tree().getNumProperties(), 0);
}

TEST (PreferenceStore, ApplyWritesAllPreferencesToTheTreeAndTheSettingsFile)
{
    PreferenceFixture f;
    const auto chosen = allChanged();

    ASSERT_TRUE (f.store.applyPreferences (chosen));

    // All preferences are stored, including those equal to their defaults, so the project is
    // complete without the settings file.
    EXPECT_EQ (f.tree().getNumProperties(), kNumPreferences);
    expectSame (f.store.readPreferences(), chosen);

    // Read as raw text first, because the declaration at the top is no longer visible once the XML
    // is parsed.
    const auto text = f.settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?>)"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SonvelSettings");
    EXPECT_EQ (xml->getNumChildElements(), 0);

    // The file's names and order are what older and newer versions read: written out here so
    // that a renamed, dropped or reordered key fails.
    const std::pair<const char*, const char*> expected[] = {
        { "prefShowStartupAnim", "0" },
        { "prefLoadLastCurve", "1" },
        { "prefCheckAutosaveRecovery", "0" },
        { "prefConfirmDelete", "0" },
        { "prefShowRegionLabels", "0" },
        { "prefShowCurveAreaFills", "0" },
        { "prefShowNodeTooltips", "0" },
        { "prefShowGuideLine", "0" },
        { "prefHighContrast", "1" },
        { "prefCalibrationSensitivity", "2" },
        { "prefMaxRecommendedCorrection", "0" },
        { "prefCurveSmoothnessWarn", "1" },
        { "prefShowCurveMetrics", "0" },
        { "prefEnableFineTuneAB", "0" },
        { "prefAuditionMode", "0" },
        { "prefAuditionBoostAmount", "2" },
        { "prefAuditionDuckAmount", "3" },
        { "prefEnableEqualLoudness", "1" },
        { "prefListeningLevel", "0" },
        { "prefCalibrationTarget", "1" },
        { "prefExportSmoothing", "0" },
        { "prefExportMidrangeComp", "0" },
    };

    // An ASSERT, so that the loop below does not ask for attributes beyond the end. It also
    // catches a key that was added without being listed here.
    ASSERT_EQ (xml->getNumAttributes(), (int) std::size (expected));

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        // Looking attributes up by position and not by name is what makes the order part of the
        // check. Flags are stored as 0 or 1 and choices as their number, such as 3 for a duck of
        // 24 dB.
        EXPECT_EQ (xml->getAttributeName (i), expected[i].first) << "attribute " << i;
        EXPECT_EQ (xml->getAttributeValue (i), expected[i].second) << expected[i].first;
    }
}

TEST (PreferenceStore, SettingsFileCarriesPreferencesToANewInstance)
{
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));
    const auto chosen = allChanged();

    {
        // The first processor is gone before the second is made, so the settings file is the only
        // link between them.
        ProcessorHarness first;
        PreferenceStore (*first, root).applyPreferences (chosen);
    }

    ProcessorHarness second;
    PreferenceStore store (*second, root);
    store.importSettingsFile();

    expectSame (store.readPreferences(), chosen);
}

TEST (PreferenceStore, ChoicesAreClampedWhenWritten)
{
    PreferenceFixture f;
    auto chosen = allChanged();
    // The casts make values no menu offers. On the tree 7 and 9 become 3, 5 becomes 2 and -1
    // becomes 0, so a bad record cannot put an out-of-range number into a project.
    chosen.prefMaxRecommendedCorrection = static_cast<CorrectionLimit> (7);
    chosen.prefAuditionMode = static_cast<AuditionMode> (-1);
    chosen.prefAuditionDuckAmount = static_cast<AuditionDuck> (9);
    chosen.prefCalibrationSensitivity = static_cast<CalibrationSensitivity> (5);

    f.store.writePreferences (chosen);

    EXPECT_EQ (f.tree().getProperty ("prefMaxRecommendedCorrection"), juce::var (3));
    EXPECT_EQ (f.tree().getProperty ("prefAuditionMode"), juce::var (0));
    EXPECT_EQ (f.tree().getProperty ("prefAuditionDuckAmount"), juce::var (3));
    EXPECT_EQ (f.tree().getProperty ("prefCalibrationSensitivity"), juce::var (2));
    EXPECT_TRUE (f.tree().getProperty ("prefHighContrast").isBool());
}

TEST (PreferenceStore, SavesOnlyThePreferencesTheTreeHolds)
{
    PreferenceFixture f;
    // The tree holds two preferences and a curve name. Saving writes just the two, already
    // checked: "yes" becomes 1 and 12 becomes 2. The curve name is project state and stays out of
    // the shared file, and missing preferences are not padded with defaults.
    f.restoreXml (R"(<PARAMETERS prefHighContrast="yes" prefListeningLevel="12" activeCurveName="Mix"/>)");

    ASSERT_TRUE (f.store.saveSettingsFile());

    const auto xml = juce::parseXML (f.settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getStringAttribute ("prefHighContrast"), "1");
    EXPECT_EQ (xml->getStringAttribute ("prefListeningLevel"), "2");
}

TEST (PreferenceStore, SaveFailsWithoutTouchingAFolderInTheFilesPlace)
{
    PreferenceFixture f;
    f.settingsFile().createDirectory();

    // False reports the failed file alone. The tree is updated regardless, so the choice holds for
    // this project even when it cannot be shared with new instances.
    EXPECT_FALSE (f.store.applyPreferences (allChanged()));
    EXPECT_TRUE (f.settingsFile().isDirectory());

    // The tree still took the preferences.
    EXPECT_TRUE (f.store.readPreferences().prefHighContrast);
}

TEST (PreferenceStore, ReadsFollowTheTreeAHostRestores)
{
    PreferenceFixture f;
    // The earlier values differ from what the restored state gives, so a store that kept its own
    // copy would be caught. After the restore the guide line is shown again, because its key is
    // missing from the new tree, and a sensitivity of 7 is limited while reading.
    f.store.writePreferences (allChanged());
    ASSERT_TRUE (f.store.readPreferences().prefHighContrast);

    f.restoreXml (R"(<PARAMETERS prefHighContrast="0" prefCalibrationSensitivity="7"/>)");

    const auto p = f.store.readPreferences();
    EXPECT_FALSE (p.prefHighContrast);
    EXPECT_EQ (p.prefCalibrationSensitivity, CalibrationSensitivity::high);
    EXPECT_TRUE (p.prefShowGuideLine); // no longer on the tree: the default again
}

TEST (PreferenceStore, AppliedPreferencesRoundTripThroughTheStateChunk)
{
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));
    const auto chosen = allChanged();
    juce::MemoryBlock chunk;

    {
        ProcessorHarness first;
        PreferenceStore (*first, root).applyPreferences (chosen);
        first->getStateInformation (chunk);

        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (xml, nullptr);
        // Counted on the root of the saved state, so the preferences are its attributes and
        // nothing else was added there.
        EXPECT_EQ (xml->getNumAttributes(), kNumPreferences);
        EXPECT_EQ (xml->getStringAttribute ("prefHighContrast"), "1");
        EXPECT_EQ (xml->getStringAttribute ("prefAuditionDuckAmount"), "3");
    }

    // The settings file says otherwise; the project still wins.
    root.getChild ("settings.xml").replaceWithText (R"(<SonvelSettings prefHighContrast="0" prefAuditionDuckAmount="0"/>)");

    ProcessorHarness second;
    // The state goes in before the import, so the tree is already full and the conflicting file
    // finds no gap to fill.
    second->setStateInformation (chunk.getData(), (int) chunk.getSize());
    PreferenceStore store (*second, root);
    store.importSettingsFile();

    expectSame (store.readPreferences(), chosen);
}

TEST (PreferenceStore, ApplyHandsAuditionSettingsToTheProcessorAndEndsFlatWhenABIsOff)
{
    PreferenceFixture f;
    // A reference to the live control block, so the loads below see what the store has just handed
    // over.
    const auto& control = f.harness->getControlBlock();

    auto chosen = Preferences();
    chosen.prefAuditionMode = AuditionMode::bandSolo;
    chosen.prefAuditionBoostAmount = AuditionBoost::plus6Db;
    chosen.prefAuditionDuckAmount = AuditionDuck::by24Db;

    // Bypass is switched on first to have something to clear. Applying preferences leaves it alone
    // while A/B is enabled; once A/B is off it is cleared, since the user would have no switch
    // left to bring the corrections back.
    f.harness->setBypassCorrections (true);
    f.store.applyPreferences (chosen);

    EXPECT_EQ (control.auditionMode.load(), 0);
    EXPECT_EQ (control.auditionBoost.load(), 2);
    EXPECT_EQ (control.auditionDuck.load(), 3);
    EXPECT_TRUE (control.bypassCorrections.load()); // A/B still enabled: "Flat" stays

    chosen.prefEnableFineTuneAB = false;
    f.store.applyPreferences (chosen);

    EXPECT_FALSE (control.bypassCorrections.load());
}

TEST (PreferenceStore, EditorStartHandsTheStoredAuditionSettingsToTheProcessor)
{
    PreferenceFixture f;
    f.restoreXml (R"(<PARAMETERS prefAuditionMode="0" prefAuditionBoostAmount="0" prefAuditionDuckAmount="2"/>)");

    // Hands over what the restored tree holds, without applying or saving anything. The duck value
    // of 2 differs from the default, so passing on default settings would fail.
    f.store.handAuditionPreferencesToProcessor();

    const auto& control = f.harness->getControlBlock();
    EXPECT_EQ (control.auditionMode.load(), 0);
    EXPECT_EQ (control.auditionBoost.load(), 0);
    EXPECT_EQ (control.auditionDuck.load(), 2);
}

TEST (Preferences, CorrectionLimitFollowsTheMaximumCorrectionChoice)
{
    struct Case
    {
        CorrectionLimit choice;
        float limit;
    };

    // The last two cases share the 12 dB limit: "no extra limit" still ends there, and so does a
    // value outside the enum, which makes the limit a bounded number whatever the record holds.
    for (const auto& c : { Case { CorrectionLimit::plusMinus3Db, 3.0f }, Case { CorrectionLimit::plusMinus6Db, 6.0f }, Case { CorrectionLimit::plusMinus12Db, 12.0f }, Case { CorrectionLimit::noExtraLimit, 12.0f }, Case { static_cast<CorrectionLimit> (-1), 12.0f } })
    {
        Preferences p;
        p.prefMaxRecommendedCorrection = c.choice;
        EXPECT_EQ (correctionLimitDb (p), c.limit) << static_cast<int> (c.choice);
        // 8 dB is cut to 3 or 6 under the two lower limits and passes unchanged under 12, while
        // -20 is beyond all of them and lands on the negative limit.
        EXPECT_EQ (clampToCorrectionLimit (8.0f, p), std::min (8.0f, c.limit)) << static_cast<int> (c.choice);
        EXPECT_EQ (clampToCorrectionLimit (-20.0f, p), -c.limit) << static_cast<int> (c.choice);
    }
}

TEST (PreferenceStore, DeeplyNestedSettingsFileIsRefusedWithoutReachingTheParser)
{
    // 200,000 nested elements (1.4 MB) used to overflow the stack when the window opened;
    // 20,000 (140 kB) stay under the size bound, so only the depth check stops them.
    for (const int levels : { 200000, 20000 })
    {
        PreferenceFixture f;
        // The root carries a valid preference and the elements are closed properly, so the text is
        // well-formed XML. An empty tree then shows that the whole file was refused; reading just
        // the root would have left one property.
        std::string text = "<SonvelSettings prefHighContrast=\"1\">";

        for (int i = 0; i < levels; ++i)
            text += "<a>";

        for (int i = 0; i < levels; ++i)
            text += "</a>";

        f.writeSettings (text + "</SonvelSettings>");
        f.store.importSettingsFile();

        EXPECT_EQ (f.tree().getNumProperties(), 0) << levels;
    }
}
