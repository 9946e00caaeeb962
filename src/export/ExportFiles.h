#pragma once

#include "export/EQExportMenuEntry.h"
#include "export/ExportType.h"
#include "storage/DataRoot.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Export text files: one per curve name and export type, in the "Exports" folder beside the
    curve library. */

/** The "Exports" folder of `root`, created with any missing parents whenever it is not a
    folder yet. */
juce::File getExportsFolder (const DataRoot& root);

/** The export file for a curve name and type (it need not exist): the sanitised curve name, or
    "Curve" for an empty one, then " - " and the type's display name, then ".txt". The name is
    sanitised like a curve file's, so it can hold no path separator and the file is always
    directly inside the Exports folder. */
juce::File exportFileFor (const DataRoot& root, const juce::String& curveName, ExportType type);

/** The folder "Save As..." offers first: the one the user last saved an export to (kept in
    last_export_folder.txt in `root`), or the user's documents folder when none was kept or
    the kept one is no longer an existing folder (or the file holds anything but one
    absolute path). */
juce::File rememberedExportFolder (const DataRoot& root);

/** Keeps `folder` as the one "Save As..." offers next time. */
bool rememberExportFolder (const DataRoot& root, const juce::File& folder);

/** Writes an export text as UTF-8 without a byte-order mark and with CR LF line ends, through a
    temporary file, so an existing export is either kept whole or replaced whole. Creates the
    parent folder when needed. Returns false when the file could not be written. The text
    itself keeps its bare line feeds for the clipboard. */
bool writeExportFile (const juce::File& file, const juce::String& text);

/** One file of an export, with the text it holds. */
struct ExportFileText
{
    juce::File file;
    juce::String text;
};

/** Writes every file of an export as writeExportFile does, each whole or not at all. Returns
    false when any could not be written (the others are written all the same). */
bool writeExportFiles (const std::vector<ExportFileText>& files);

/** Whether `file` is one the saved-exports list may read: a regular file, or a link that
    resolves to a regular file inside `folder`. Anything else (a named pipe, a device, a
    folder, a dangling link, a link leading out of the folder) is left alone unopened, since
    the list reads every entry's first lines on the message thread. */
bool isSavedExportFileIn (const juce::File& file, const juce::File& folder);

/** The saved exports directly inside the Exports folder (files with any format's extension,
    no subfolders) that
    `isSavedExportFileIn` accepts, in the order the directory listing returns them; a vector
    index is the entry's identity in the main menu. */
std::vector<EQExportMenuEntry> listSavedExports (const DataRoot& root);
