/*
 * Keeps the list in memory and rewrites the whole file after each change that the touch, replace
 * and remove methods make. Names are compared without regard to letter case throughout. The
 * Boolean results of the replace and remove methods tell whether the list changed, not whether the
 * file was written.
 */
#include "storage/RecentCurveList.h"

#include "storage/AtomicFileReplace.h"
#include "storage/TextFileStart.h"

RecentCurveList::RecentCurveList (const DataRoot& r)
    : root (r)
{
}

juce::File RecentCurveList::getListFile() const
{
    return root.getChild ("recent_curves.txt");
}

void RecentCurveList::loadRecentCurves()
{
    // Cleared before the file check, so names from an earlier load do not outlive the file.
    names.clear();

    const auto file = getListFile();

    if (! file.existsAsFile())
        return;

    juce::StringArray lines;
    lines.addLines (readTextFileStart (file, kTextFileReadLimit));

    for (const auto& line : lines)
    {
        const auto name = line.trim();

        if (name.isNotEmpty())
            names.add (name);
    }
}

void RecentCurveList::touchRecentCurve (const juce::String& name)
{
    if (name.isEmpty())
        return;

    // Runs backwards because `remove` shifts the later entries down; a forward loop would skip the
    // one after each removal.
    for (int i = names.size(); --i >= 0;)
        if (names[i].equalsIgnoreCase (name))
            names.remove (i);

    names.insert (0, name);

    // The oldest names stand last, so they go first: a loaded list of 14 names plus a new one is
    // cut from 15 to 10.
    while (names.size() > kMaxEntries)
        names.remove (names.size() - 1);

    saveRecentCurves();
}

void RecentCurveList::touchCurveFile (const juce::String& fileName, const juce::String& legacyName)
{
    // Not saved here: the touch below writes both changes at once.
    if (legacyName.isNotEmpty())
        for (int i = names.size(); --i >= 0;)
            if (names[i].equalsIgnoreCase (legacyName))
                names.remove (i);

    touchRecentCurve (fileName);
}

bool RecentCurveList::replaceCurveName (const juce::String& oldName, const juce::String& newName)
{
    if (oldName.isEmpty() || newName.isEmpty())
        return false;

    bool replaced = false;

    // No early exit, since a loaded list may hold the name more than once.
    for (auto& name : names)
    {
        if (name.equalsIgnoreCase (oldName))
        {
            name = newName;
            replaced = true;
        }
    }

    if (replaced)
        saveRecentCurves();

    return replaced;
}

bool RecentCurveList::removeCurveName (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    const auto sizeBefore = names.size();
    // `removeString` does not report what it removed, so the sizes are compared.
    names.removeString (name, true);

    if (names.size() == sizeBefore)
        return false;

    saveRecentCurves();
    return true;
}

bool RecentCurveList::saveRecentCurves() const
{
    // The first save may come before the folder exists.
    root.createFolderIfMissing();

    juce::String text;

    for (const auto& name : names)
        text << name << "\n";

    return replaceFileWithText (getListFile(), text);
}

bool RecentCurveList::replaceCurve (const juce::String& oldFileName, const juce::String& oldDisplayName, const juce::String& newFileName)
{
    if (newFileName.isEmpty())
        return false;

    bool replaced = false;

    for (auto& entry : names)
    {
        // An empty argument counts as not given and matches nothing.
        if ((oldFileName.isNotEmpty() && entry.equalsIgnoreCase (oldFileName))
            || (oldDisplayName.isNotEmpty() && entry.equalsIgnoreCase (oldDisplayName)))
        {
            entry = newFileName;
            replaced = true;
        }
    }

    if (! replaced)
        return false;

    // Two entries that now name one file would show it twice.
    juce::StringArray unique;

    // The first occurrence stays, so the curve keeps its most recent place.
    for (const auto& entry : names)
        if (! unique.contains (entry, true))
            unique.add (entry);

    names = unique;
    saveRecentCurves();
    return true;
}

bool RecentCurveList::removeCurve (const juce::String& fileName, const juce::String& displayName)
{
    const auto sizeBefore = names.size();

    for (int i = names.size(); --i >= 0;)
        if ((fileName.isNotEmpty() && names[i].equalsIgnoreCase (fileName))
            || (displayName.isNotEmpty() && names[i].equalsIgnoreCase (displayName)))
            names.remove (i);

    if (names.size() == sizeBefore)
        return false;

    saveRecentCurves();
    return true;
}
