#include "export/ExportFiles.h"

#include "export/ExportFormats.h"
#include "storage/AtomicFileReplace.h"
#include "storage/CurveFileName.h"
#include "storage/TextFileStart.h"

#include <optional>

#if ! JUCE_WINDOWS
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace
{
const char* const exportsFolderName = "Exports";
const char* const nameSeparator = " - ";

/** The curve named by an Equalizer APO export's first line, "# <name>: Sonvel correction, ...",
    or empty. The name itself may hold ": ", so the line is cut at the last marker. */
juce::String nameFromConfigurationComment (const juce::String& text)
{
    const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false).trimEnd();
    const juce::String marker (": Sonvel correction,");

    if (! firstLine.startsWith ("# ") || ! firstLine.contains (marker))
        return {};

    return firstLine.substring (2).upToLastOccurrenceOf (marker, false, false).trim();
}

/** The configuration type whose file label ends `base` after " - ", if any. These texts have
    no "CURVE:" line, so the file name is split at the known label instead of at the first
    " - ", which keeps a curve name such as "A - B" whole. */
std::optional<ExportType> configurationTypeEnding (const juce::String& base)
{
    for (const auto& format : exportFormats())
        if (format.kind == ExportFormatKind::configuration && base.endsWith (nameSeparator + format.fileLabel))
            return format.id;

    return std::nullopt;
}

/** The curve and type a file name and its content describe. A file name built from a curve
    name that itself holds " - " splits at the wrong place, so the document's own "CURVE:"
    line, when there is one, names the curve instead. */
EQExportMenuEntry menuEntryForFile (const juce::File& file)
{
    const auto base = file.getFileNameWithoutExtension();
    juce::String curvePart;
    juce::String typePart;

    if (const auto configurationType = configurationTypeEnding (base))
    {
        curvePart = base.dropLastCharacters ((int) juce::String (nameSeparator).length() + exportTypeFileLabel (*configurationType).length()).trim();
        typePart = exportTypeDisplayName (*configurationType);
    }
    else if (base.contains (nameSeparator))
    {
        curvePart = base.upToFirstOccurrenceOf (nameSeparator, false, false).trim();
        typePart = base.fromFirstOccurrenceOf (nameSeparator, false, false).trim();
    }

    // The "CURVE:" line is the third of an export; the menu reads no further into a file than
    // this, whatever else a file in the folder holds.
    const auto start = readTextFileStart (file, 64 * 1024);
    auto curveLine = start.fromFirstOccurrenceOf ("CURVE:", false, false)
                         .upToFirstOccurrenceOf ("\n", false, false)
                         .trim();

    if (curveLine.isEmpty())
        curveLine = nameFromConfigurationComment (start);

    if (curveLine.isNotEmpty())
        curvePart = curveLine.substring (0, kMaxCurveNameLength);

    if (typePart.isEmpty())
        typePart = "Export";

    return { curvePart.isNotEmpty() ? curvePart : base, typePart, file };
}
#if ! JUCE_WINDOWS
/** The path with every link resolved, or nothing when it cannot be (a dangling link). */
std::optional<juce::File> resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return std::nullopt;

    return juce::File (juce::String::fromUTF8 (resolved));
}
#endif
} // namespace

bool isSavedExportFileIn (const juce::File& file, const juce::File& folder)
{
#if JUCE_WINDOWS
    if (file.isSymbolicLink())
    {
        const auto target = file.getLinkedTarget();
        return target.existsAsFile() && target.isAChildOf (folder);
    }

    return file.existsAsFile();
#else
    // lstat first: a named pipe must never be opened (opening it for reading waits for a
    // writer), and a link is judged by where it leads, not by its own entry.
    struct stat entry;

    if (lstat (file.getFullPathName().toRawUTF8(), &entry) != 0)
        return false;

    if (S_ISLNK (entry.st_mode))
    {
        const auto target = resolvedPath (file);
        const auto realFolder = resolvedPath (folder);

        if (! target.has_value() || ! realFolder.has_value() || ! target->isAChildOf (*realFolder))
            return false;

        if (stat (target->getFullPathName().toRawUTF8(), &entry) != 0)
            return false;
    }

    return S_ISREG (entry.st_mode);
#endif
}

juce::File getExportsFolder (const DataRoot& root)
{
    const auto folder = root.getChild (exportsFolderName);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File exportFileFor (const DataRoot& root, const juce::String& curveName, ExportType type)
{
    return getExportsFolder (root).getChildFile (exportFileBaseName (curveName, type) + exportFormatFor (type).extension);
}

namespace
{
constexpr const char* rememberedFolderFileName = "last_export_folder.txt";

/** A kept folder is one line, far shorter than this; a larger file is not ours to read. */
constexpr int maximumRememberedFolderFileSize = 8192;
} // namespace

juce::File rememberedExportFolder (const DataRoot& root)
{
    const auto fallback = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto kept = root.getChild (rememberedFolderFileName);

    const auto read = readTextFile (kept, maximumRememberedFolderFileSize);

    if (! read.ok())
        return fallback;

    const auto path = read.text.trim();

    if (path.isEmpty() || path.containsAnyOf ("\r\n") || ! juce::File::isAbsolutePath (path))
        return fallback;

    const juce::File folder (path);
    return folder.isDirectory() ? folder : fallback;
}

bool rememberExportFolder (const DataRoot& root, const juce::File& folder)
{
    if (folder == juce::File() || ! root.createFolderIfMissing())
        return false;

    return replaceFileWithText (root.getChild (rememberedFolderFileName), folder.getFullPathName());
}

bool writeExportFile (const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return false;

    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        folder.createDirectory();

    return replaceFileWithText (file, text);
}

bool writeExportFiles (const std::vector<ExportFileText>& files)
{
    bool allWritten = ! files.empty();

    for (const auto& part : files)
        allWritten = writeExportFile (part.file, part.text) && allWritten;

    return allWritten;
}

std::vector<EQExportMenuEntry> listSavedExports (const DataRoot& root)
{
    std::vector<EQExportMenuEntry> entries;

    const auto folder = getExportsFolder (root);

    // Every extension a format writes: a saved configuration lists beside the documents.
    juce::StringArray patterns;

    for (const auto& format : exportFormats())
        patterns.addIfNotAlreadyThere ("*" + format.extension);

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, patterns.joinIntoString (";"), juce::File::FollowSymlinks::no))
        if (isSavedExportFileIn (file, folder))
            entries.push_back (menuEntryForFile (file));

    return entries;
}
