#pragma once

#include "storage/DataRoot.h"

#include <juce_core/juce_core.h>

/** The recently used curves, most recent first, mirrored in recent_curves.txt. Each entry is
    the curve's file name in the library ("Bass (2).svcurve"), since two curves may share a
    display name; lists written by older versions hold display names, which are still
    honoured when renaming and deleting.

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

    /** Puts the curve stored in `fileName` first, dropping its other entries: other spellings
        of the file name and, when given, `legacyName`, the display name an older list may
        hold for the same curve. */
    void touchCurveFile (const juce::String& fileName, const juce::String& legacyName);

    /** A curve was renamed: every entry equal to `oldName` ignoring letter case becomes
        `newName` where it stands. Saves and returns true when an entry was replaced; two
        empty names change nothing. */
    bool replaceCurveName (const juce::String& oldName, const juce::String& newName);

    /** A curve stored in `oldFileName` (shown as `oldDisplayName` by older lists) now lives in
        `newFileName`: both kinds of entry become the new file name where they stand. */
    bool replaceCurve (const juce::String& oldFileName, const juce::String& oldDisplayName, const juce::String& newFileName);

    /** A curve was deleted: drops every entry equal to `name` ignoring letter case. Saves and
        returns true when the list got shorter. */
    bool removeCurveName (const juce::String& name);

    /** The curve stored in `fileName` was deleted: drops its entries and those an older list
        holds under its display name. */
    bool removeCurve (const juce::String& fileName, const juce::String& displayName);

    /** Writes one name per line (UTF-8, CR LF); an empty list leaves an empty file. */
    bool saveRecentCurves() const;

    const juce::StringArray& recentCurves() const noexcept { return names; }

    juce::File getListFile() const;

    static constexpr int kMaxEntries = 10;

private:
    DataRoot root;
    juce::StringArray names;
};
