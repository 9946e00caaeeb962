#pragma once

#include "export/ExportFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Saving an export text as the user sees it: the overwrite question, the clipboard copy and
    the confirmation. Message thread only. */

/** Writes `text` to `file` at once when the file is new; otherwise asks "Overwrite EQ
    Export?" first and writes only on "Overwrite". The question owns copies of the file and
    the text, so it stays valid whatever happens to the window that asked. The boxes are
    centred over `over` when it is given. */
void saveExportWithConfirmation (const juce::File& file, const juce::String& text, juce::Component* over = nullptr);

/** Writes the export file (CR LF), puts the text on the clipboard with its bare line feeds
    either way, then confirms with "EQ Export Saved" or, when the file could not be written,
    says so in a warning: a user told nothing would believe the export was on disk. Returns
    whether the file was written. */
bool writeExportFileAndConfirm (const juce::File& file, const juce::String& text, juce::Component* over = nullptr);

/** The same for an export of several files (the main file first): asks once when any of them
    exists, writes them all, and puts `clipboardText` (the whole export as the window shows
    it) on the clipboard. */
void saveExportWithConfirmation (const std::vector<ExportFileText>& files, const juce::String& clipboardText, juce::Component* over = nullptr);
bool writeExportFilesAndConfirm (const std::vector<ExportFileText>& files, const juce::String& clipboardText, juce::Component* over = nullptr);
