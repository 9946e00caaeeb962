#pragma once

#include "curve/CalibrationStats.h"
#include "curve/EarGains.h"
#include "engine/BandLayout.h"
#include "storage/CurveEntry.h"
#include "storage/CurveFile.h"
#include "storage/CurveLibrary.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The file side of the user's curve operations: creating, saving under a new name, opening
    with a look at the autosave, renaming, duplicating and deleting library curves.

    Each call does its whole file work and says what happened; the window then updates the
    open curve, the lists and the dialogs from the result. The rule throughout is that no
    curve is ever lost: nothing is deleted until its replacement is safely written, an
    existing curve is never written over by a new name, and a write that failed is reported
    as such rather than quietly treated as done. Message thread only. */
class CurveOperations
{
public:
    explicit CurveOperations (const CurveLibrary& library);

    enum class Outcome
    {
        done,
        emptyName,      // the name typed was blank, and the operation needs one
        nameTaken,      // another curve already has the file the name maps to
        noFreeFileName, // name.svcurve and all of its numbered forms exist
        sourceMissing,  // the curve's file has gone
        writeFailed     // a file could not be written; nothing was removed
    };

    /** The curve a new curve or a save under a new name now lives in. */
    struct NewCurve
    {
        Outcome outcome = Outcome::writeFailed;
        juce::String name;
        juce::File file;
        juce::File autosaveFile;
    };

    /** The name a new curve or a save under a new name takes from the text typed: trimmed,
        and "Curve" when nothing is left. */
    static juce::String nameFromTypedText (const juce::String& typed);

    /** A new library curve (flat unless `startingGains` are given, master gain 0.75, no
        statistics) in a file of its own, with its autosave beside it. A name another library
        curve already shows is refused (`nameTaken`), as a rename refuses it: two curves of one
        name cannot be told apart in the lists. The file is numbered past an existing file of
        another name ("a/b" and "a_b" share a file name), never over it. Only `done` leaves
        files behind. */
    NewCurve createNewCurve (const juce::String& typedName, const EarGains& startingGains = {}) const;

    /** Writes `gains` and `masterGain` with the open curve's live `statistics` as a new
        library curve, under the same rule for its name and file as a new curve. The autosave is left to
        the commit that follows; the files of the curve open until now are not touched. */
    NewCurve saveCurveAs (const juce::String& typedName,
                          const EarGains& gains,
                          float masterGain,
                          const CalibrationStats& statistics,
                          const EarStatistics& earStatistics = {}) const;

    /** Whether a library curve other than the one in `except` shows `name` (trimmed) as its
        name. The curves' files are read for their name lines. */
    bool isNameTaken (const juce::String& name, const juce::File& except = {}) const;

    /** The name a dialog offers for a new curve that wants to be called `wanted`: `wanted`
        itself while no curve shows it, else the next free numbered form (see
        `suggestFreeCurveName`). */
    juce::String suggestFreeName (const juce::String& wanted) const;

    //==============================================================================
    /** A library curve as opening it finds it: both snapshots and both statistics records.
        The autosave holds work committed after the last save when `autosaveDiffers`. */
    struct OpenedCurve
    {
        juce::String name;
        juce::File file;
        juce::File autosaveFile;

        /** Each file's curve; `savedGains` and `autosavedGains` are the mean of its ears (a
            linked curve's values). */
        EarGains savedEars {};
        EarGains autosavedEars {};

        BandGains savedGains {};
        float savedMasterGain = 0.75f;
        CalibrationStats permanentStats;
        EarStatistics permanentEarStats {};

        BandGains autosavedGains {};
        float autosavedMasterGain = 0.75f;
        CalibrationStats autosaveStats;
        EarStatistics autosaveEarStats {};

        juce::Time autosaveModified;
        bool autosaveDiffers = false;

        /** What the window must tell the user after opening, when one of the two files could
            not stand as what it should be; empty otherwise. */
        juce::String notice;
    };

    /** Reads `file` and its autosave for opening. A curve without an autosave gets one now,
        holding the permanent values and statistics, so every open curve has one to commit
        to.

        Neither file's work is ever given up for a file that holds none: a permanent file that
        is empty, unreadable or not a regular file does not count as the saved curve, so when
        the autosave holds a curve the curve opens from it without a question whose "Discard"
        would overwrite it, and the permanent file stays as it is until a save writes it; an
        autosave of that kind is not offered for recovery and is not written over at opening.
        Nothing, with the reason in `whyNot`, when the permanent file cannot be read and the
        autosave holds no curve either, or when `file` does not exist. */
    std::optional<OpenedCurve> readCurveForOpening (const juce::File& file, juce::String* whyNot = nullptr) const;

    /** Puts the permanent values and statistics back into the autosave, dropping the work
        only the autosave held: only ever at the user's word (or the preference that
        gives it in advance). */
    bool discardAutosave (const OpenedCurve& curve) const;

    /** The autosave's time as the recovery prompt shows it, e.g. "13 Dec 2026 4:05:09pm". */
    static juce::String autosaveTimeText (juce::Time modified);

    //==============================================================================
    struct Renamed
    {
        Outcome outcome = Outcome::writeFailed;
        juce::String oldName;
        juce::File oldFile;
        juce::File oldAutosaveFile;
    };

    /** Moves the curve of `entry` to the file of `typedNewName`. Both files keep their roles:
        the permanent file's values and statistics go to the new permanent file and the
        autosave's to the new autosave (the permanent ones when there was no autosave), so
        committed work that was never saved survives. The old files go only once both new
        ones are written. On `done` the entry describes the renamed curve. */
    Renamed renameCurve (CurveEntry& entry, const juce::String& typedNewName) const;

    struct Duplicated
    {
        Outcome outcome = Outcome::writeFailed;
        CurveEntry copy;
    };

    /** Copies the permanent file of `entry` (never its autosave) to a new curve named
        `typedNewName`, with its statistics; the copy's autosave holds the same. */
    Duplicated duplicateCurve (CurveEntry& entry, const juce::String& typedNewName) const;

    /** Removes the curve's autosave and then its permanent file. Returns whether neither is
        left; files that were already gone count as removed. When the autosave cannot be
        removed the permanent file is left alone. */
    bool deleteCurveFiles (const CurveEntry& entry) const;

private:
    std::optional<OpenedCurve> openFromAutosave (OpenedCurve curve, const CurveFileCheck& permanentCheck) const;

    NewCurve writeNewCurve (const juce::String& typedName,
                            const EarGains& gains,
                            float masterGain,
                            const CalibrationStats& statistics,
                            const EarStatistics& earStatistics,
                            bool withAutosave) const;

    CurveLibrary library;
};

/** The name offered for a copy of the curve called `base`: "stem (k + 1)", where the stem is
    `base` without a number in brackets at its end ("Bass (2)" copies as "Bass (3)") and k is
    the highest n among the names in `entries` that read the stem followed by " (n)", n the
    plain decimal text of a positive whole number, the stem itself counting as 1. The same
    numbering as a new curve's file ("Bass (2).svcurve"). */
juce::String suggestCopyName (const std::vector<CurveEntry>& entries, const juce::String& base);

/** `wanted` (trimmed) when no name in `entries` is the same, else `suggestCopyName`'s. */
juce::String suggestFreeCurveName (const std::vector<CurveEntry>& entries, const juce::String& wanted);
