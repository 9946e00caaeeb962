#pragma once

#include "storage/CurveEntry.h"
#include "storage/DataRoot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

/** The curve library: the Curves folder with one ".svcurve" file and its ".autosave" partner
    per curve, and last_active_curve.txt beside it.

    Names that arrive from outside (a host project, a list file, the user) only ever pick a
    file directly inside the Curves folder: a user's name goes through
    `sanitizeCurveFileName`, and a stored file name is accepted only as a plain name. A later
    save to the chosen file therefore never writes outside the library. */
class CurveLibrary
{
public:
    explicit CurveLibrary (const DataRoot& root);

    /** The Curves folder, created with its parents when nothing exists at its path. */
    juce::File curvesFolder() const;

    /** The library file for a curve name; it may or may not exist. */
    juce::File curveFileForName (const juce::String& name) const;

    /** The autosave partner of a curve file: the file's own stem, " (k)" suffix included, with
        ".autosave", in the Curves folder. Listings pair their entries the same way. */
    juce::File autosaveFileFor (const juce::File& curveFile) const;

    /** The file for a new curve called `name`: name.svcurve, or the first free of
        "name (2).svcurve" to "name (999).svcurve". Nothing when all of them are taken, so a
        new curve never replaces an existing one; the caller tells the user. A path that
        holds a folder counts as taken, since no curve could be written there. */
    std::optional<juce::File> uniqueCurveFile (const juce::String& name) const;

    /** Every ".svcurve" file directly inside the Curves folder, newest first, unloaded.
        Autosave files are never listed on their own. */
    std::vector<CurveEntry> listLibraryCurves() const;

    /** Replaces last_active_curve.txt with the curve file's name (no folder, no line end). */
    bool writeLastActiveCurve (const juce::File& curveFile) const;

    /** The curve a file name stored in a project or a list file refers to: only a plain file
        name (no folder part, no "..", not absolute) of an existing file directly inside the
        Curves folder (or of a folder or pipe there named like a curve file, so that opening
        it can say why it cannot be opened). Projects and list files can come from anyone, and the file found here
        is the one a later save overwrites. */
    std::optional<juce::File> findStoredCurveFile (const juce::String& storedFileName) const;

    /** The curve a host project names through the two properties on the processor's state:
        nothing when "activeCurveName" is empty; else the file named by "activeCurveFile"
        (see `findStoredCurveFile`), or `curveFileForName` of the name when that property is
        empty; in every case only when something exists at that path. */
    std::optional<juce::File> findProjectCurve (const juce::ValueTree& processorState) const;

    /** The existing curve a recent-list entry refers to: a stored file name, or the display
        name an older version stored (looked up through `curveFileForName`). */
    std::optional<juce::File> findRecentCurve (const juce::String& entry) const;

    /** What the recent menu shows for an entry: the name line of the curve's file, or the
        entry itself without its extension when the file cannot be read. */
    juce::String recentEntryDisplayName (const juce::String& entry) const;

    /** The existing curve named in last_active_curve.txt, if any. */
    std::optional<juce::File> findLastActiveCurve() const;

    juce::File getLastActiveCurveFile() const;

    static constexpr const char* kActiveCurveNameProperty = "activeCurveName";
    static constexpr const char* kActiveCurveFileProperty = "activeCurveFile";
    static constexpr const char* kCurveExtension = ".svcurve";
    static constexpr const char* kAutosaveExtension = ".autosave";
    static constexpr int kHighestCopyNumber = 999;

private:
    DataRoot root;
};
