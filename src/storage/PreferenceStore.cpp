#include "storage/PreferenceStore.h"

#include "engine/BoundedXml.h"
#include "engine/GuardedFileRead.h"
#include "engine/NumberParsing.h"
#include "engine/TextDecoding.h"
#include "storage/AtomicFileReplace.h"

#include <cmath>
#include <optional>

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

/** Where a link leads, every link on the way followed; nothing for a link that leads nowhere. */
std::optional<juce::File> resolvedLinkTarget (const juce::File& link)
{
    auto target = link;

    // A loop of links ends here rather than never.
    for (int hop = 0; hop < 32 && target.isSymbolicLink(); ++hop)
    {
        const auto next = target.getLinkedTarget();

        if (next == target)
            return std::nullopt;

        target = next;
    }

    if (target.isSymbolicLink() || ! target.exists())
        return std::nullopt;

    return target;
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

    return readChoice (stored, key.choiceOf (defaults), key.minimum, key.maximum);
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
            key.setChoice (result, (int) value);
    }

    return result;
}

namespace
{
/** settings.xml is a few kilobytes; anything larger is not the file the program wrote. */
constexpr size_t kSettingsReadLimit = 1024 * 1024;

/** Why settings.xml as it stands now must not be written over, or nothing when it may: it
    cannot be read, or it holds text that is not the settings. A missing or empty file holds
    nothing to lose. */
juce::String reasonToKeep (const FileReadResult& read, const juce::File& file)
{
    if (read.problem == FileReadProblem::missing)
        return {};

    if (! read.ok())
        return "The preferences file could not be read, because " + describeFileReadProblem (read, kSettingsReadLimit) + ":\n" + file.getFullPathName();

    // The project's own decoder: the framework's UTF-8 reading of bytes that are not valid
    // UTF-8 leaves a string that reads past its end.
    const auto text = decodeTextBytes (read.bytes.getData(), read.bytes.getSize());

    if (text.trim().isEmpty() || parseBoundedXmlBytes (read.bytes.getData(), read.bytes.getSize()) != nullptr)
        return {};

    return "The preferences file holds text that is not Sonvel's settings:\n" + file.getFullPathName();
}
} // namespace

void PreferenceStore::importSettingsFile()
{
    const auto file = getSettingsFile();

    // Any program can write this file, and anything can stand in its place: read by the
    // guarded reader and the bounded parser, never the framework's.
    const auto read = readGuardedFile (file, kSettingsReadLimit);
    settingsProblem = reasonToKeep (read, file);

    if (! read.ok())
        return;

    const auto xml = parseBoundedXmlBytes (read.bytes.getData(), read.bytes.getSize());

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
            host.setStateProperty (key.key, key.choiceOf (clamped));
    }
}

bool PreferenceStore::saveSettingsFile() const
{
    saveProblem.clear();

    // Preferences the file holds but that could not be read must not be replaced by defaults
    // that were never read from it: the file is kept, bytes and mode, until it can be read.
    if (settingsProblem.isNotEmpty())
    {
        saveProblem = settingsProblem + "\n\nSonvel leaves it as it is, so changed preferences are kept in this project only until the file can be read again.";
        return false;
    }

    const auto file = getSettingsFile();
    auto target = file;

    // A link the user made (to a file kept with other settings, say) stays a link: the new
    // content goes to the file it leads to.
    if (file.isSymbolicLink())
    {
        const auto linked = resolvedLinkTarget (file);

        if (! linked.has_value() || ! linked->existsAsFile())
        {
            saveProblem = "The preferences file is a link that leads to no file:\n" + file.getFullPathName() + "\n\nSonvel does not replace the link, so changed preferences are kept in this project only.";
            return false;
        }

        target = *linked;
    }

    const auto current = readGuardedFile (target, kSettingsReadLimit);

    if (const auto keep = reasonToKeep (current, target); keep.isNotEmpty())
    {
        saveProblem = keep + "\n\nSonvel leaves it as it is, so changed preferences are kept in this project only until the file can be read again.";
        return false;
    }

    const Preferences defaults;
    const auto& tree = state();
    juce::XmlElement xml (kSettingsRootName);

    // Read back through the same checks, so a value a project brought in as text still
    // lands in the file as 0 or 1 or a plain integer.
    for (const auto& key : preferenceKeys())
        if (tree.hasProperty (key.key))
            xml.setAttribute (key.key, readValue (key, tree.getProperty (key.key), defaults).toString());

    root.createFolderIfMissing();

    if (replaceFileWithText (target, xml.toString()))
        return true;

    saveProblem = "The preferences could not be saved to:\n" + target.getFullPathName() + "\n\n" + fileWriteFailureSentence()
                  + "\n\nChanged preferences are kept in this project only.";
    return false;
}

void PreferenceStore::handAuditionPreferencesToProcessor() const
{
    const auto preferences = readPreferences();
    host.setAudition (preferences.prefAuditionMode, preferences.prefAuditionBoostAmount, preferences.prefAuditionDuckAmount);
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
