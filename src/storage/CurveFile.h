#pragma once

#include "curve/CalibrationChoice.h"
#include "curve/CalibrationStats.h"
#include "curve/EarGains.h"
#include "engine/BandLayout.h"
#include "engine/GuardedFileRead.h"

#include <juce_core/juce_core.h>

/** Curve files (".svcurve" and ".autosave" alike): 15 key=value lines (17 for a per-ear curve) of UTF-8 text with CR LF
    line ends. The readers are lenient so that a file edited by hand, written by an older
    version or damaged still opens: keys are case-insensitive, unknown lines are ignored,
    missing values keep their defaults, the later of two equal keys wins, and a number that is
    not finite reads as the field's default. */

/** Writes the curve with `stats` through a temporary file. Curve Quality is computed from
    `gains` rather than taken from `stats`, so a file always scores its own gains. Returns false
    for the empty file, a folder in the file's place or a refused write, in which case the
    file keeps its previous content. */
bool writeCurveFile (const juce::File& file,
                     const juce::String& name,
                     const BandGains& gains,
                     float masterGain,
                     const CalibrationStats& stats);

/** `writeCurveFile` for a curve that may be per-ear. A linked curve writes exactly what the BandGains
    form writes. A per-ear curve's "gains=" line holds the mean of the ears (what a reader that
    knows no ears opens) and "leftGains=" and "rightGains=" lines follow it; after the curve's
    statistics record come each ear's, `earStats`, under keys led by "left" and "right"
    ("leftCalibBands=", "rightCurveQuality=", ...). */
bool writeCurveEars (const juce::File& file,
                     const juce::String& name,
                     const EarGains& ears,
                     float masterGain,
                     const CalibrationStats& stats,
                     const EarStatistics& earStats = {},
                     const CalibrationChoice& choice = {});

/** What the curve was matched with: "bandLevels=" ("balanced" or "raw"), "calibrationTarget="
    (0 diffuse field, 1 Harman over-ear 2018) and "listeningLevel=" (0 quiet, 1 moderate,
    2 loud), written after the gains when `choice.recorded`. A file without "bandLevels="
    (every file older than the balance) reads as raw levels, not recorded; out-of-range
    numbers are clamped. */
CalibrationChoice readCalibrationChoice (const juce::File& file);

/** Reads the name, gains and master gain. Returns false, leaving the outputs untouched, when
    `file` cannot be read as a text file: missing, a folder, a named pipe, a device, larger
    than any curve file (`kTextFileReadLimit`) or refused by the system. Any text at all reads
    as some curve. A missing name
    is the file's name without extension, and a name longer than `kMaxCurveNameLength`
    characters is cut there; the master gain is clamped to 0..1, the gains are taken as they
    are. */
bool readCurveValues (const juce::File& file, juce::String& name, BandGains& gains, float& masterGain);

/** `readCurveValues` with each ear: a per-ear curve when the file has both ear lines, each exactly 24
    finite numbers; otherwise the "gains=" line for both ears (the BandGains form gives the
    mean). */
bool readCurveEars (const juce::File& file, juce::String& name, EarGains& ears, float& masterGain);

/** Reads the statistics record; the default record when `file` cannot be read. */
CalibrationStats readCurveStats (const juce::File& file);

/** Each ear's statistics record of a per-ear curve, read as leniently as the curve's own;
    default records where the file has none. */
EarStatistics readCurveEarStats (const juce::File& file);

/** Whether a curve file can stand as the saved copy of a curve, for opening and recovery to
    judge it by. A file that cannot be read, and a readable one without a single curve line
    (empty, or text of another kind), reads as a flat curve or not at all: it must never
    count as the curve's saved values against an autosave that holds real ones. */
struct CurveFileCheck
{
    FileReadProblem problem = FileReadProblem::missing;
    bool holdsCurve = false; // read, and at least one name, master gain or gains line
    juce::String reason;     // why not, as a clause: "it is a named pipe, not a file", "it is empty"

    bool readable() const noexcept { return problem == FileReadProblem::none; }
};

CurveFileCheck checkCurveFile (const juce::File& file);

/** What a curve write needs to know about the open curve. */
struct OpenCurveFiles
{
    bool hasActiveCurve = false;
    juce::File activeCurveFile;
    juce::File autosaveFile;
};

/** The statistics that go with a write of `target`: the live record when `target` is one of
    the open curve's own two files, the default record for any other file, so a curve's
    history never leaks into another curve. `liveStats.calibrationConfidence` must be the
    document's current value. */
CalibrationStats statisticsForCurveWrite (const juce::File& target,
                                          const OpenCurveFiles& openCurve,
                                          const CalibrationStats& liveStats);

/** `writeCurveFile` with the statistics `statisticsForCurveWrite` picks. */
bool writeCurveWithStats (const juce::File& file,
                          const juce::String& name,
                          const EarGains& gains,
                          float masterGain,
                          const OpenCurveFiles& openCurve,
                          const CalibrationStats& liveStats,
                          const EarStatistics& liveEarStats = {},
                          const CalibrationChoice& choice = {});
