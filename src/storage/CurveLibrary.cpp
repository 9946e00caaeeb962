#include "storage/CurveLibrary.h"

#include "storage/AtomicFileReplace.h"
#include "storage/CurveFile.h"
#include "storage/CurveFileName.h"
#include "storage/TextFileStart.h"

#include <algorithm>
#include <cstring>

namespace
{
/** A single file name and nothing else. On top of the separators, "~" starts a home-folder
    path for juce::File and "X:" a drive on Windows; both count as absolute. */
bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty()
           && name != "."
           && name != ".."
           && ! name.containsAnyOf ("/\\")
           && ! juce::File::isAbsolutePath (name);
}

/** `folder`'s child called `name`, when `name` is a plain file name. */
std::optional<juce::File> plainChild (const juce::File& folder, const juce::String& name)
{
    if (! isPlainFileName (name))
        return std::nullopt;

    const auto child = folder.getChildFile (name);

    if (child.getParentDirectory() != folder)
        return std::nullopt;

    return child;
}

juce::File autosavePartnerIn (const juce::File& folder, const juce::File& curveFile)
{
    // A file written by an older version may have a stem too long for ".autosave" beside it.
    const auto stem = fitToUtf8Bytes (curveFile.getFileNameWithoutExtension(), 255 - (int) std::strlen (CurveLibrary::kAutosaveExtension));

    // The stem is kept as it is rather than sanitised again: a numbered file such as
    // "N (2).svcurve" must pair with "N (2).autosave", not "N _2_.autosave", which is also the
    // partner of a curve the user named "N (2)"; two curves would then overwrite each other's
    // autosave. Only a stem that could not name a plain file here is sanitised.
    if (auto partner = plainChild (folder, stem + CurveLibrary::kAutosaveExtension))
        return *partner;

    return folder.getChildFile (sanitizeCurveFileName (stem) + CurveLibrary::kAutosaveExtension);
}
} // namespace

CurveLibrary::CurveLibrary (const DataRoot& r)
    : root (r)
{
}

juce::File CurveLibrary::curvesFolder() const
{
    const auto folder = root.getChild ("Curves");

    // Not checked: a folder that cannot be created shows up as an empty library and as
    // writes that fail, which their callers handle.
    if (! folder.exists())
        folder.createDirectory();

    return folder;
}

juce::File CurveLibrary::curveFileForName (const juce::String& name) const
{
    return curvesFolder().getChildFile (sanitizeCurveFileName (name) + kCurveExtension);
}

juce::File CurveLibrary::autosaveFileFor (const juce::File& curveFile) const
{
    return autosavePartnerIn (curvesFolder(), curveFile);
}

std::optional<juce::File> CurveLibrary::uniqueCurveFile (const juce::String& name) const
{
    const auto folder = curvesFolder();
    const auto stem = sanitizeCurveFileName (name);

    const auto first = folder.getChildFile (stem + kCurveExtension);

    if (! first.exists())
        return first;

    for (int k = 2; k <= kHighestCopyNumber; ++k)
    {
        const auto candidate = folder.getChildFile (stem + " (" + juce::String (k) + ")" + kCurveExtension);

        if (! candidate.exists())
            return candidate;
    }

    return std::nullopt;
}

std::vector<CurveEntry> CurveLibrary::listLibraryCurves() const
{
    const auto folder = curvesFolder();

    if (! folder.exists())
        return {};

    std::vector<CurveEntry> entries;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kCurveExtension))
    {
        CurveEntry entry;
        entry.name = file.getFileNameWithoutExtension();
        entry.file = file;
        entry.autosaveFile = autosavePartnerIn (folder, file);
        entry.modified = file.getLastModificationTime();
        entries.push_back (std::move (entry));
    }

    std::sort (entries.begin(), entries.end(), [] (const CurveEntry& a, const CurveEntry& b) { return a.modified > b.modified; });

    return entries;
}

juce::File CurveLibrary::getLastActiveCurveFile() const
{
    return root.getChild ("last_active_curve.txt");
}

bool CurveLibrary::writeLastActiveCurve (const juce::File& curveFile) const
{
    root.createFolderIfMissing();
    return replaceFileWithText (getLastActiveCurveFile(), curveFile.getFileName());
}

std::optional<juce::File> CurveLibrary::findStoredCurveFile (const juce::String& storedFileName) const
{
    const auto file = plainChild (curvesFolder(), storedFileName);

    // A folder or a pipe at a curve's name is found too: opening it then says why it cannot be
    // opened, where passing it over would leave the user with no word at all.
    if (! file.has_value() || ! (file->existsAsFile() || (file->exists() && file->getFileName().endsWithIgnoreCase (kCurveExtension))))
        return std::nullopt;

    return file;
}

std::optional<juce::File> CurveLibrary::findProjectCurve (const juce::ValueTree& processorState) const
{
    const auto name = processorState.getProperty (kActiveCurveNameProperty).toString();
    const auto fileName = processorState.getProperty (kActiveCurveFileProperty).toString();

    if (name.isEmpty())
        return std::nullopt;

    if (fileName.isNotEmpty())
        return findStoredCurveFile (fileName);

    const auto file = curveFileForName (name);

    if (! file.exists())
        return std::nullopt;

    return file;
}

std::optional<juce::File> CurveLibrary::findRecentCurve (const juce::String& entry) const
{
    if (entry.endsWithIgnoreCase (kCurveExtension))
        return findStoredCurveFile (entry);

    // An entry written as a display name by an older version.
    const auto file = curveFileForName (entry);

    if (! file.exists())
        return std::nullopt;

    return file;
}

juce::String CurveLibrary::recentEntryDisplayName (const juce::String& entry) const
{
    if (! entry.endsWithIgnoreCase (kCurveExtension))
        return entry;

    if (const auto file = findStoredCurveFile (entry))
    {
        juce::String name;
        BandGains gains {};
        float masterGain = 0.75f;

        if (readCurveValues (*file, name, gains, masterGain) && name.isNotEmpty())
            return name;
    }

    return entry.dropLastCharacters ((int) std::strlen (kCurveExtension));
}

std::optional<juce::File> CurveLibrary::findLastActiveCurve() const
{
    const auto listFile = getLastActiveCurveFile();

    if (! listFile.existsAsFile())
        return std::nullopt;

    return findStoredCurveFile (readTextFileStart (listFile, kTextFileReadLimit).trim());
}
