#include "storage/PreferenceStore.h"

#include "engine/BoundedXml.h"
#include "engine/NumberParsing.h"
#include "storage/AtomicFileReplace.h"

#include <cmath>

namespace
{
/** The number a property or attribute holds. Text is read the framework's lenient way
    (leading spaces skipped, reading stops at the first character that does not fit, no
    number reads as 0); "nan" and "inf" read as themselves so the caller can reject them. */
double numberOf (const juce::var& value)
{
    if (value.isString())
        return readDoubleValue (value.toString());

    if (value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
        return (double) value;

    return 0.0;
}

bool readFlag (const juce::var& value, bool fallback)
{
    if (value.isVoid() || ! std::isfinite (numberOf (value)))
        return fallback;

    // The framework's own conversion, so that "true" and "yes" also read as true.
    return (bool) value;
}

/** Clamping in double first keeps a huge stored number from overflowing the conversion. */
int readChoice (const juce::var& value, int fallback, int minimum, int maximum)
{
    if (value.isVoid())
        return fallback;

    const auto number = numberOf (value);

    if (! std::isfinite (number))
        return fallback;

    return (int) juce::jlimit ((double) minimum, (double) maximum, number);
}

juce::var readValue (const PreferenceKey& key, const juce::var& stored, const Preferences& defaults)
{
    if (key.flag != nullptr)
        return readFlag (stored, defaults.*key.flag);

    return readChoice (stored, defaults.*key.choice, key.minimum, key.maximum);
}
} // namespace

PreferenceStore::PreferenceStore (PreferenceHost& h, const DataRoot& r)
    : host (h)
    , root (r)
{
}

juce::ValueTree& PreferenceStore::state() const
{
    // Never a copy: a host restore assigns a new tree to this member.
    return host.preferenceState();
}

juce::File PreferenceStore::getSettingsFile() const
{
    return root.getChild ("settings.xml");
}

Preferences PreferenceStore::readPreferences() const
{
    const Preferences defaults;
    Preferences result;
    const auto& tree = state();

    for (const auto& key : preferenceKeys())
    {
        const auto value = readValue (key, tree.getProperty (key.key), defaults);

        if (key.flag != nullptr)
            result.*key.flag = (bool) value;
        else
            result.*key.choice = (int) value;
    }

    return result;
}

void PreferenceStore::importSettingsFile()
{
    const auto file = getSettingsFile();

    if (! file.existsAsFile())
        return;

    // Any program can write this file: read by the bounded reader, never the framework's parser.
    const auto xml = parseBoundedXmlFile (file);

    if (xml == nullptr)
        return;

    const Preferences defaults;
    auto& tree = state();

    // Before the target choice existed the loudness switch had no control and no effect, and
    // every file holds it off: that was never the user's choice, so it keeps its new default.
    const bool loudnessSwitchWasDormant = ! xml->hasAttribute ("prefCalibrationTarget");

    for (const auto& key : preferenceKeys())
    {
        if (tree.hasProperty (key.key) || ! xml->hasAttribute (key.key))
            continue;

        if (loudnessSwitchWasDormant && juce::String (key.key) == "prefEnableEqualLoudness")
            continue;

        // Stored as the typed, range-checked value rather than the file's raw text, so the
        // tree and the project it is saved in only ever hold values the plug-in can use.
        host.setStateProperty (key.key, readValue (key, xml->getStringAttribute (key.key), defaults));
    }
}

void PreferenceStore::writePreferences (const Preferences& preferences)
{
    const auto clamped = clampedPreferences (preferences);

    for (const auto& key : preferenceKeys())
    {
        if (key.flag != nullptr)
            host.setStateProperty (key.key, clamped.*key.flag);
        else
            host.setStateProperty (key.key, clamped.*key.choice);
    }
}

bool PreferenceStore::saveSettingsFile() const
{
    const Preferences defaults;
    const auto& tree = state();
    juce::XmlElement xml (kSettingsRootName);

    // Read back through the same checks, so a value a project brought in as text still
    // lands in the file as 0 or 1 or a plain integer.
    for (const auto& key : preferenceKeys())
        if (tree.hasProperty (key.key))
            xml.setAttribute (key.key, readValue (key, tree.getProperty (key.key), defaults).toString());

    root.createFolderIfMissing();
    return replaceFileWithText (getSettingsFile(), xml.toString());
}

void PreferenceStore::handAuditionPreferencesToProcessor() const
{
    const auto preferences = readPreferences();
    host.setAuditionMode (preferences.prefAuditionMode);
    host.setAuditionBoost (preferences.prefAuditionBoostAmount);
    host.setAuditionDuck (preferences.prefAuditionDuckAmount);
}

bool PreferenceStore::applyPreferences (const Preferences& chosen)
{
    writePreferences (chosen);
    const auto saved = saveSettingsFile();

    if (! readPreferences().prefEnableFineTuneAB)
        host.setBypassCorrections (false);

    handAuditionPreferencesToProcessor();
    return saved;
}
