#pragma once

#include "storage/DataRoot.h"

#include <juce_core/juce_core.h>

/** The recently used curve names, most recent first, mirrored in recent_curves.txt.

    Each editor keeps its own copy, loaded when it is built and written back on every change;
    editors of different instances do not coordinate, so the last one to write wins. */
class RecentCurveList
{
public:
    explicit RecentCurveList (const DataRoot& root);

    /** Replaces the list with the non-empty trimmed lines of the file, in file order, without
        removing duplicates or cutting it to length: that waits for the next touch. A missing
        or unreadable file gives an empty list. */
    void loadRecentCurves();

    /** Puts `name` first, drops every other spelling of it that differs only in letter case,
        keeps at most `kMaxEntries` names and saves. An empty name changes nothing. */
    void touchRecentCurve (const juce::String& name);

    /** A curve was renamed: every entry equal to `oldName` ignoring letter case becomes
        `newName` where it stands. Saves and returns true when an entry was replaced; two
        empty names change nothing. */
    bool replaceCurveName (const juce::String& oldName, const juce::String& newName);

    /** A curve was deleted: drops every entry equal to `name` ignoring letter case. Saves and
        returns true when the list got shorter. */
    bool removeCurveName (const juce::String& name);

    /** Writes one name per line (UTF-8, CR LF); an empty list leaves an empty file. */
    bool saveRecentCurves() const;

    const juce::StringArray& recentCurves() const noexcept { return names; }

    juce::File getListFile() const;

    static constexpr int kMaxEntries = 10;

private:
    DataRoot root;
    juce::StringArray names;
};
