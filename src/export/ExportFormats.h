#pragma once

#include "curve/EarGains.h"
#include "engine/NoiseMode.h"
#include "export/ExportCurvePreparation.h"
#include "export/ExportType.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** Everything an export writer may use. The configuration formats ignore the preferences and
    the width; the hand-copy documents ignore the rate and the destination. */
struct ExportRequest
{
    juce::String curveName;
    EarGains gains {};
    ExportPreferences preferences {};

    /** The band-noise width the exact hand-copy export prints its Q for. */
    BandNoiseWidth bandNoiseWidth = BandNoiseWidth::calibration;

    /** The rate a configuration is designed for (one of kConfigurationRates). */
    int configurationRate = 48000;

    /** Where the files are to be written, for a format whose main file names the others by
        path (a PipeWire configuration reads its per-ear files from where they lie). */
    juce::File destinationFolder;

    /** What the other files are named after: the main file's name without its extension, so
        a main file that names them names the files written beside it. Empty: the format's own
        name for the curve (exportFileBaseName). */
    juce::String fileBaseName;
};

/** One file of an export. Most formats write one; a format whose reader takes one ear per file
    writes one for each ear. */
struct ExportPart
{
    /** Empty for the format's main file (base name + the format's extension); otherwise the
        whole end of this file's name after the base name, extension included (" - left.txt"). */
    juce::String fileEnding;

    juce::String text;
};

enum class ExportFormatKind
{
    /** A document a person reads and copies into an equaliser by hand. */
    handCopyDocument,

    /** A configuration an equaliser reads as it is: made from the unsmoothed curve, exact at
        one sample rate, with the preamp that keeps every boost below full scale. */
    configuration
};

/** Where a format's file goes for the program that reads it, for a format that has such a
    place: the export window offers to save it there, after asking. */
struct ExportInstallation
{
    /** The window's button ("Save for PipeWire..."). */
    juce::String buttonText;

    /** The file for a curve below the user's home folder. */
    juce::File (*fileFor) (const juce::File& home, const juce::String& curveName) = nullptr;

    /** What the user does next for the program to read it, shown before saving. */
    juce::String (*nextSteps) (const juce::String& curveName) = nullptr;
};

/** One export format: everything the window, the saved files, the saved-exports list and the
    import need to know about it. */
struct ExportFormat
{
    /** Stored by the window's selector and saved menus: never reused for another format. */
    ExportType id;

    /** Shown in the selector, printed in the hand-copy header, listed in the saved-exports
        menu. */
    juce::String name;

    /** What ends an export file's name after " - ": the name with anything a file system
        refuses replaced. */
    juce::String fileLabel;

    ExportFormatKind kind;

    /** The main file's extension, with its dot. */
    juce::String extension;

    /** The files of the export, the main file first. */
    std::vector<ExportPart> (*write) (const ExportRequest&);

    /** Name endings the import drops when it suggests a curve name for such a file. */
    std::vector<juce::String> importNameEndings;

    /** Where the program that reads it looks for it, when the window may save it there. */
    std::optional<ExportInstallation> installation;
};

/** Every format, in the selector's order (which is the order of their ids). */
const std::vector<ExportFormat>& exportFormats();

/** The format with this id; the 24-band format for an unknown one. */
const ExportFormat& exportFormatFor (ExportType type);

/** Whether `value` is the id of a format. */
bool isKnownExportType (int value) noexcept;

/** The export's files for `request`, the main file first. */
std::vector<ExportPart> writeExport (ExportType type, const ExportRequest& request);

/** The start of the export's file names: the sanitised curve name (as curve files are named,
    "Curve" for an empty one), " - " and the format's file label. */
juce::String exportFileBaseName (const juce::String& curveName, ExportType type);

/** The export as one text for the window and the clipboard: the main file's text alone when
    there is one file; otherwise each file's text after a comment line naming its file. */
juce::String joinedExportText (const std::vector<ExportPart>& parts, const juce::String& mainFileName);
