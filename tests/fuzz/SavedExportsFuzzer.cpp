// The saved-export listing the main menu shows: whatever files lie in the Exports folder.
#include "FuzzSupport.h"

#include "engine/TextDecoding.h"
#include "export/ExportFiles.h"
#include "storage/CurveFileName.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const fuzzsupport::Workspace workspace;
    workspace.reset();

    // The first line names the file (as the file system would allow it), the rest is its
    // content; a second file holds the whole input under the writer's own naming.
    const auto text = decodeTextBytes (data, size);
    auto fileName = text.upToFirstOccurrenceOf ("\n", false, false).substring (0, 60).replaceCharacter ('/', '_').replaceCharacter ('\\', '_');

    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        fileName = "Export";

    const auto folder = getExportsFolder (workspace.getRoot());
    // Joined by hand: the framework reads a child name that starts with '~' as a path from a
    // home folder, while the file system allows such a file in the folder.
    const juce::File named (folder.getFullPathName() + juce::File::getSeparatorString() + fileName + ".txt");
    SONVEL_FUZZ_CHECK (named.getParentDirectory() == folder);
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (named, data, size));
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (folder.getChildFile ("Studio - 24-Band Graphic.txt"), data, size));

    const auto entries = listSavedExports (workspace.getRoot());
    // Only regular files are listed (a huge one too, read no further than its start); a pipe,
    // a link to a device or a folder is passed over without being opened.
    if (fuzzsupport::isRegularInput (data, size) || fuzzsupport::intruderKind (data, size) == 'h')
        SONVEL_FUZZ_CHECK (entries.size() == 2 || (entries.size() == 1 && fileName == "Studio - 24-Band Graphic"));
    else
        SONVEL_FUZZ_CHECK (entries.empty());

    for (const auto& entry : entries)
    {
        SONVEL_FUZZ_CHECK (entry.file.getParentDirectory() == folder);
        SONVEL_FUZZ_CHECK (entry.curveLabel.isNotEmpty() && entry.typeLabel.isNotEmpty());
        SONVEL_FUZZ_CHECK (entry.curveLabel.length() <= std::max (kMaxCurveNameLength, entry.file.getFileNameWithoutExtension().length()));
    }

    workspace.checkNothingWrittenOutsideTheRoot();
    return 0;
}
