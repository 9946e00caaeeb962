#include "export/ExportFiles.h"

#include "storage/AtomicFileReplace.h"
#include "storage/CurveFileName.h"
#include "storage/TextFileStart.h"

namespace
{
const char* const exportsFolderName = "Exports";
const char* const nameSeparator = " - ";

/** The curve and type a file name and its content describe. A file name built from a curve
    name that itself holds " - " splits at the wrong place, so the document's own "CURVE:"
    line, when there is one, names the curve instead. */
EQExportMenuEntry menuEntryForFile (const juce::File& file)
{
    const auto base = file.getFileNameWithoutExtension();
    juce::String curvePart;
    juce::String typePart;

    if (base.contains (nameSeparator))
    {
        curvePart = base.upToFirstOccurrenceOf (nameSeparator, false, false).trim();
        typePart = base.fromFirstOccurrenceOf (nameSeparator, false, false).trim();
    }

    // The "CURVE:" line is the third of an export; the menu reads no further into a file than
    // this, whatever else a file in the folder holds.
    const auto curveLine = readTextFileStart (file, 64 * 1024)
                               .fromFirstOccurrenceOf ("CURVE:", false, false)
                               .upToFirstOccurrenceOf ("\n", false, false)
                               .trim();

    if (curveLine.isNotEmpty())
        curvePart = curveLine.substring (0, kMaxCurveNameLength);

    if (typePart.isEmpty())
        typePart = "Export";

    return { curvePart.isNotEmpty() ? curvePart : base, typePart, file };
}
} // namespace

juce::File getExportsFolder (const DataRoot& root)
{
    const auto folder = root.getChild (exportsFolderName);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File exportFileFor (const DataRoot& root, const juce::String& curveName, ExportType type)
{
    const auto base = sanitizeCurveFileName (curveName.isEmpty() ? juce::String ("Curve") : curveName);
    return getExportsFolder (root).getChildFile (base + nameSeparator + exportTypeDisplayName (type) + ".txt");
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

std::vector<EQExportMenuEntry> listSavedExports (const DataRoot& root)
{
    std::vector<EQExportMenuEntry> entries;

    for (const auto& file : getExportsFolder (root).findChildFiles (juce::File::findFiles, false, "*.txt", juce::File::FollowSymlinks::yes))
        if (file.existsAsFile())
            entries.push_back (menuEntryForFile (file));

    return entries;
}
