#include "storage/CurveOperations.h"

#include "engine/ParameterIds.h"
#include "storage/CurveFile.h"

#include <algorithm>
#include <cmath>

namespace
{
// Two values count as equal up to and including this distance: 0.75 and 0.750005 are the same,
// 0.75 and 0.7501 are not. It keeps tiny numeric differences from being taken for unsaved work.
constexpr float kSnapshotTolerance = 1.0e-5f;

bool valuesDiffer (const BandGains& a, float masterA, const BandGains& b, float masterB)
{
    if (std::abs (masterA - masterB) > kSnapshotTolerance)
        return true;

    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > kSnapshotTolerance)
            return true;

    return false;
}

/** The curve values and statistics of one file, as a rename carries them over. */
struct StoredCurve
{
    // Both ears are kept rather than their mean, so a curve with separate ears survives a rename
    // or duplicate unchanged.
    EarGains gains {};
    float masterGain = ParameterIds::kMasterGainDefault;
    CalibrationStats stats;
    EarStatistics earStats;
};

// Yields nothing when the curve itself cannot be read; the statistics are read only after that has
// succeeded. The stored name is dropped because callers write the values back under a new one.
std::optional<StoredCurve> readStoredCurve (const juce::File& file)
{
    StoredCurve curve;
    juce::String ignoredName;

    if (! readCurveEars (file, ignoredName, curve.gains, curve.masterGain))
        return std::nullopt;

    curve.stats = readCurveStats (file);
    curve.earStats = readCurveEarStats (file);
    return curve;
}

bool writeStoredCurve (const juce::File& file, const juce::String& name, const StoredCurve& curve)
{
    return writeCurveEars (file, name, curve.gains, curve.masterGain, curve.stats, curve.earStats);
}

/** The plain decimal text of a positive whole number, and nothing else ("01", "+1" and "1.0"
    are not). Long digit runs are left out so the count after it cannot overflow. */
std::optional<juce::int64> plainPositiveNumber (const juce::String& text)
{
    // The empty test has to come before the look at the first character. Refusing a leading zero
    // also refuses "0" itself, so any number accepted is at least 1. With 15 digits the largest is
    // 999999999999999, and one more still fits in 64 bits.
    if (text.isEmpty() || text.length() > 15 || ! text.containsOnly ("0123456789") || text[0] == '0')
        return std::nullopt;

    return text.getLargeIntValue();
}
} // namespace

// The library is held by value, so the caller's object need not outlive this one.
CurveOperations::CurveOperations (const CurveLibrary& l)
    : library (l)
{
}

// "  Bass " becomes "Bass" and a blank text becomes "Curve". Renaming and duplicating do not come
// through here: they refuse a blank name instead.
juce::String CurveOperations::nameFromTypedText (const juce::String& typed)
{
    const auto name = typed.trim();
    return name.isEmpty() ? juce::String ("Curve") : name;
}

CurveOperations::NewCurve CurveOperations::writeNewCurve (const juce::String& typedName,
                                                          const EarGains& gains,
                                                          float masterGain,
                                                          const CalibrationStats& statistics,
                                                          const EarStatistics& earStatistics,
                                                          bool withAutosave) const
{
    NewCurve result;
    result.name = nameFromTypedText (typedName);

    // Tests the name shown inside the curves, while the file search below tests names on disk.
    // Both are needed: with "a/b" in the library, "a_b" passes here but finds its file name
    // occupied and gets a numbered one.
    if (isNameTaken (result.name))
    {
        result.outcome = Outcome::nameTaken;
        return result;
    }

    const auto file = library.uniqueCurveFile (result.name);

    if (! file.has_value())
    {
        result.outcome = Outcome::noFreeFileName;
        return result;
    }

    // The paths are filled in before writing, so a result of writeFailed carries them too. Only
    // the outcome tells whether the files exist.
    result.file = *file;
    result.autosaveFile = library.autosaveFileFor (*file);

    if (! writeCurveEars (result.file, result.name, gains, masterGain, statistics, earStatistics))
    {
        result.outcome = Outcome::writeFailed;
        return result;
    }

    if (withAutosave && ! writeCurveEars (result.autosaveFile, result.name, gains, masterGain, statistics, earStatistics))
    {
        // A curve that cannot take its autosave could never keep a commit; leave no half of it.
        result.file.deleteFile();
        result.outcome = Outcome::writeFailed;
        return result;
    }

    result.outcome = Outcome::done;
    return result;
}

CurveOperations::NewCurve CurveOperations::createNewCurve (const juce::String& typedName, const EarGains& startingGains) const
{
    // The files are not yet the open curve's, so they start without any statistics.
    return writeNewCurve (typedName, startingGains, ParameterIds::kMasterGainDefault, {}, {}, true);
}

CurveOperations::NewCurve CurveOperations::saveCurveAs (const juce::String& typedName,
                                                        const EarGains& gains,
                                                        float masterGain,
                                                        const CalibrationStats& statistics,
                                                        const EarStatistics& earStatistics) const
{
    // No autosave is written, yet the result still names its path, which is where the following
    // commit belongs.
    return writeNewCurve (typedName, gains, masterGain, statistics, earStatistics, false);
}

// Entries are listed unloaded, so each is loaded before its name is compared; one that fails to
// load does not count as taken. The comparison is exact, including case. The default empty
// `except` matches no listed file and so excludes nothing.
bool CurveOperations::isNameTaken (const juce::String& name, const juce::File& except) const
{
    const auto wanted = name.trim();

    for (auto& entry : library.listLibraryCurves())
        if (entry.file != except && loadCurveEntry (entry) && entry.name == wanted)
            return true;

    return false;
}

juce::String CurveOperations::suggestFreeName (const juce::String& wanted) const
{
    auto entries = library.listLibraryCurves();

    // The listing carries no names read from the files yet, and the suggestion below compares
    // names only.
    for (auto& entry : entries)
        loadCurveEntry (entry);

    return suggestFreeCurveName (entries, wanted);
}

//==============================================================================
std::optional<CurveOperations::OpenedCurve> CurveOperations::readCurveForOpening (const juce::File& file, juce::String* whyNot) const
{
    OpenedCurve curve;
    curve.file = file;
    curve.autosaveFile = library.autosaveFileFor (file);

    const auto permanentCheck = checkCurveFile (file);
    const auto autosaveCheck = checkCurveFile (curve.autosaveFile);

    if (! permanentCheck.holdsCurve && autosaveCheck.holdsCurve)
        return openFromAutosave (curve, permanentCheck);

    if (! permanentCheck.readable())
    {
        if (whyNot != nullptr)
            *whyNot = "The curve file could not be opened, because " + permanentCheck.reason + ":\n" + file.getFullPathName();

        return std::nullopt;
    }

    if (! readCurveEars (file, curve.name, curve.savedEars, curve.savedMasterGain))
        return std::nullopt;

    curve.savedGains = curve.savedEars.mean();
    curve.permanentStats = readCurveStats (file);
    curve.permanentEarStats = readCurveEarStats (file);

    curve.autosavedEars = curve.savedEars;
    curve.autosavedGains = curve.savedGains;
    curve.autosavedMasterGain = curve.savedMasterGain;

    if (autosaveCheck.holdsCurve)
    {
        curve.autosaveStats = readCurveStats (curve.autosaveFile);
        curve.autosaveEarStats = readCurveEarStats (curve.autosaveFile);

        juce::String ignoredName;
        readCurveEars (curve.autosaveFile, ignoredName, curve.autosavedEars, curve.autosavedMasterGain);
        curve.autosavedGains = curve.autosavedEars.mean();
        curve.autosaveModified = curve.autosaveFile.getLastModificationTime();
        curve.autosaveDiffers = curve.autosavedEars.perEar != curve.savedEars.perEar
                                || valuesDiffer (curve.autosavedEars.left, curve.autosavedMasterGain, curve.savedEars.left, curve.savedMasterGain)
                                || valuesDiffer (curve.autosavedEars.right, curve.autosavedMasterGain, curve.savedEars.right, curve.savedMasterGain);
    }
    else
    {
        curve.autosaveStats = curve.permanentStats;
        curve.autosaveEarStats = curve.permanentEarStats;

        if (autosaveCheck.readable() || autosaveCheck.problem == FileReadProblem::missing)
        {
            // Missing, or a file with nothing of a curve in it: nothing is lost by writing it.
            // Not checked here: the first commit writes the same file and reports a failure then.
            writeCurveEars (curve.autosaveFile, curve.name, curve.savedEars, curve.savedMasterGain, curve.permanentStats, curve.permanentEarStats);
        }
        else
        {
            // Something the program cannot read (a pipe, a device, a file it may not open) is
            // never offered as work to recover, and opening does not write over it.
            curve.notice = "The autosave of \"" + curve.name + "\" was not used, because " + autosaveCheck.reason + ":\n"
                           + curve.autosaveFile.getFullPathName()
                           + "\n\nThe saved curve was opened. The autosave is left as it is until the next Commit replaces it.";
        }

        curve.autosaveModified = curve.autosaveFile.getLastModificationTime();
    }

    return curve;
}

std::optional<CurveOperations::OpenedCurve> CurveOperations::openFromAutosave (OpenedCurve curve, const CurveFileCheck& permanentCheck) const
{
    // The autosave holds the only curve there is: both snapshots come from it, except that
    // the saved one stays what the permanent file itself reads as (flat, or nothing), so the
    // window counts the curve as unsaved and a close asks to save it.
    if (! readCurveEars (curve.autosaveFile, curve.name, curve.autosavedEars, curve.autosavedMasterGain))
        return std::nullopt;

    if (permanentCheck.readable())
    {
        juce::String ignoredName;
        readCurveEars (curve.file, ignoredName, curve.savedEars, curve.savedMasterGain);
        curve.permanentStats = readCurveStats (curve.file);
        curve.permanentEarStats = readCurveEarStats (curve.file);
    }

    curve.savedGains = curve.savedEars.mean();
    curve.autosavedGains = curve.autosavedEars.mean();
    curve.autosaveStats = readCurveStats (curve.autosaveFile);
    curve.autosaveEarStats = readCurveEarStats (curve.autosaveFile);
    curve.autosaveModified = curve.autosaveFile.getLastModificationTime();

    // Opened as the curve without a question: a "Discard" here would overwrite the only copy.
    curve.autosaveDiffers = false;
    curve.notice = "The curve file of \"" + curve.name + "\" holds no saved curve, because " + permanentCheck.reason + ":\n"
                   + curve.file.getFullPathName()
                   + "\n\nThe curve was opened from its autosave. Both files are left as they are; Save writes the curve file again.";
    return curve;
}

// Writes the snapshot taken when the curve was opened; the permanent file is not read again.
bool CurveOperations::discardAutosave (const OpenedCurve& curve) const
{
    return writeCurveEars (curve.autosaveFile, curve.name, curve.savedEars, curve.savedMasterGain, curve.permanentStats, curve.permanentEarStats);
}

juce::String CurveOperations::autosaveTimeText (juce::Time modified)
{
    // The flags ask for date, time and seconds, with a 12-hour clock.
    return modified.toString (true, true, true, false);
}

//==============================================================================
CurveOperations::Renamed CurveOperations::renameCurve (CurveEntry& entry, const juce::String& typedNewName) const
{
    Renamed result;
    const auto newName = typedNewName.trim();

    if (newName.isEmpty())
    {
        result.outcome = Outcome::emptyName;
        return result;
    }

    loadCurveEntry (entry);
    result.oldName = entry.name;
    result.oldFile = entry.file;
    result.oldAutosaveFile = entry.autosaveFile;

    const auto newFile = library.curveFileForName (newName);
    const bool sameFile = newFile == result.oldFile;

    if ((newFile.existsAsFile() && ! sameFile) || isNameTaken (newName, result.oldFile))
    {
        result.outcome = Outcome::nameTaken;
        return result;
    }

    const auto permanent = readStoredCurve (result.oldFile);

    if (! permanent.has_value())
    {
        result.outcome = Outcome::sourceMissing;
        return result;
    }

    // The autosave may hold commits made since the last save; they move with the curve.
    auto autosave = *permanent;
    std::optional<juce::Time> lastCommit;

    if (const auto committed = readStoredCurve (result.oldAutosaveFile))
    {
        autosave = *committed;
        lastCommit = result.oldAutosaveFile.getLastModificationTime();
    }

    const auto newAutosave = library.autosaveFileFor (newFile);

    if (! writeStoredCurve (newFile, newName, *permanent))
    {
        result.outcome = Outcome::writeFailed;
        return result;
    }

    if (! writeStoredCurve (newAutosave, newName, autosave))
    {
        // The old pair is still whole; a lone new permanent file would only be a second copy
        // without the committed work.
        if (! sameFile)
            newFile.deleteFile();

        result.outcome = Outcome::writeFailed;
        return result;
    }

    // The recovery prompt shows the autosave's time as that of the last commit; a rename
    // commits nothing, so the moved autosave keeps its time. Not checked: a wrong time misleads
    // but loses nothing.
    if (lastCommit.has_value())
        newAutosave.setLastModificationTime (*lastCommit);

    if (! sameFile)
    {
        result.oldFile.deleteFile();

        if (result.oldAutosaveFile != newAutosave)
            result.oldAutosaveFile.deleteFile();
    }

    entry.name = newName;
    entry.file = newFile;
    entry.autosaveFile = newAutosave;
    entry.modified = newFile.getLastModificationTime();
    entry.gains = permanent->gains.mean();
    entry.masterGain = permanent->masterGain;
    entry.statistics = permanent->stats;
    entry.loaded = true;

    result.outcome = Outcome::done;
    return result;
}

CurveOperations::Duplicated CurveOperations::duplicateCurve (CurveEntry& entry, const juce::String& typedNewName) const
{
    Duplicated result;
    const auto newName = typedNewName.trim();

    if (newName.isEmpty())
    {
        result.outcome = Outcome::emptyName;
        return result;
    }

    loadCurveEntry (entry);
    const auto newFile = library.curveFileForName (newName);

    // No file is exempt here, so duplicating a curve under its own name is refused as well.
    if (newFile.existsAsFile() || isNameTaken (newName))
    {
        result.outcome = Outcome::nameTaken;
        return result;
    }

    // Read now rather than taken from the entry, which may have been loaded long before the
    // file last changed: the copy is of the permanent file as it is.
    const auto source = readStoredCurve (entry.file);

    if (! source.has_value())
    {
        result.outcome = Outcome::sourceMissing;
        return result;
    }

    if (! writeStoredCurve (newFile, newName, *source))
    {
        result.outcome = Outcome::writeFailed;
        return result;
    }

    auto& copy = result.copy;
    copy.name = newName;
    copy.file = newFile;
    copy.autosaveFile = library.autosaveFileFor (newFile);
    copy.modified = newFile.getLastModificationTime();
    copy.gains = source->gains.mean();
    copy.masterGain = source->masterGain;
    copy.statistics = source->stats;
    copy.loaded = true;

    // Not checked: the copy is complete without it, and opening it writes a missing autosave.
    writeStoredCurve (copy.autosaveFile, newName, *source);

    result.outcome = Outcome::done;
    return result;
}

bool CurveOperations::deleteCurveFiles (const CurveEntry& entry) const
{
    // The autosave first: when it cannot go, the curve stays whole rather than losing only
    // its permanent file and coming back from the autosave alone.
    entry.autosaveFile.deleteFile();

    // Judged by what is left on disk, so a file that was already missing does not count as a
    // failure.
    if (entry.autosaveFile.exists())
        return false;

    entry.file.deleteFile();
    return ! entry.file.exists();
}

//==============================================================================
juce::String suggestCopyName (const std::vector<CurveEntry>& entries, const juce::String& base)
{
    auto stem = base.trim();

    // "Bass (2)" is itself a numbered form of "Bass": its copy takes the next number of the
    // stem rather than growing a second bracket.
    if (stem.endsWithChar (')') && stem.contains (" ("))
    {
        const auto opening = stem.lastIndexOf (" (");

        // Only the last bracket is examined. For "Bass (2)" the opening is at 4 and the text
        // between is "2", so the stem becomes "Bass"; "Bass (live)" holds no number and stays
        // whole.
        if (opening > 0 && plainPositiveNumber (stem.substring (opening + 2, stem.length() - 1)).has_value())
            stem = stem.substring (0, opening);
    }

    // Starting at 1 makes the first copy "(2)". Gaps are not filled: with "Bass (2)" and "Bass
    // (7)" present the result is "Bass (8)".
    juce::int64 highest = 1;

    for (const auto& entry : entries)
    {
        const auto& name = entry.name;

        if (! name.startsWith (stem + " (") || ! name.endsWithChar (')'))
            continue;

        // Skips the stem and the two characters " (", and leaves off the closing bracket. "Bass
        // ()" gives an empty text, which is rejected as a number.
        const auto number = name.substring (stem.length() + 2, name.length() - 1);

        if (const auto n = plainPositiveNumber (number))
            highest = std::max (highest, *n);
    }

    return stem + " (" + juce::String (highest + 1) + ")";
}

// With "Bass" present, "Bass" gives "Bass (2)", while "Bass (5)" is returned unchanged as long as
// no entry has that name. The entries must already be loaded.
juce::String suggestFreeCurveName (const std::vector<CurveEntry>& entries, const juce::String& wanted)
{
    const auto name = wanted.trim();
    const auto taken = std::any_of (entries.begin(), entries.end(), [&] (const CurveEntry& entry) { return entry.name == name; });
    return taken ? suggestCopyName (entries, name) : name;
}
