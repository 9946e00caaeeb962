/*
 * Takes an export text from the request to save it through to the disk, the clipboard and a
 * closing message box. The two saving functions look for targets that already exist and either go
 * straight on to the matching write function or leave that to the callback of a question box, so
 * they can return before anything is written. The write functions work in a fixed order: write,
 * copy to the clipboard, report. A list of exactly one file is handed to the single-file
 * functions. No state is kept between calls; what a pending question needs travels inside its
 * lambda.
 */
#include "editor/dialogs/ExportSaving.h"

#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/look/DisplayTexts.h"
#include "export/ExportFiles.h"
#include "storage/AtomicFileReplace.h"

#include <juce_gui_basics/juce_gui_basics.h>

void saveExportWithConfirmation (const juce::File& file, const juce::String& text, juce::Component* over)
{
    if (! file.exists())
    {
        writeExportFileAndConfirm (file, text, over);
        return;
    }

    // The question keeps only a weak pointer to the window to centre the confirmation on.
    SonvelAlertWindow::showQuestion (over,
                                     juce::MessageBoxIconType::WarningIcon,
                                     "Overwrite EQ Export?",
                                     "An EQ export already exists:\n" + file.getFileName() + "\n\nOverwrite it?",
                                     "Overwrite",
                                     [file, text, safeOver = juce::Component::SafePointer<juce::Component> (over)] (bool confirmed) {
                                         // On any other answer nothing happens: neither the file
                                         // nor the clipboard is touched. If `over` was deleted in
                                         // the meantime, getComponent() gives null and the write
                                         // still goes ahead.
                                         if (confirmed)
                                             writeExportFileAndConfirm (file, text, safeOver.getComponent());
                                     });
}

bool writeExportFileAndConfirm (const juce::File& file, const juce::String& text, juce::Component* over)
{
    // The result is held back instead of returned at once, because the copy below must also happen
    // after a failed write: both messages tell the user that the text is on the clipboard.
    const auto written = writeExportFile (file, text);
    juce::SystemClipboard::copyTextToClipboard (text);

    if (written)
    {
        SonvelAlertWindow::showMessage (over,
                                        juce::MessageBoxIconType::InfoIcon,
                                        "EQ Export Saved",
                                        "Saved export file:\n" + fileTextForMessage (file) + "\n\n(Also copied to clipboard.)");
    }
    else
    {
        SonvelAlertWindow::showMessage (over,
                                        juce::MessageBoxIconType::WarningIcon,
                                        "EQ Export Not Saved",
                                        "The export file could not be written:\n" + fileTextForMessage (file)
                                            + "\n\n" + fileWriteFailureSentence()
                                            + "\n\n(The text was copied to the clipboard.)");
    }

    // The message box opened above does not block, so the caller gets this result while the box is
    // still on screen.
    return written;
}

void saveExportWithConfirmation (const std::vector<ExportFileText>& files, const juce::String& clipboardText, juce::Component* over)
{
    // With one file, its own text goes to the clipboard as well as to disk; `clipboardText` plays
    // no part on this path.
    if (files.size() == 1)
    {
        saveExportWithConfirmation (files.front().file, files.front().text, over);
        return;
    }

    // Only the files already there are named in the question. With two files of which one exists,
    // the user sees one name, but "Overwrite" writes both.
    juce::StringArray existing;

    for (const auto& part : files)
        if (part.file.exists())
            existing.add (part.file.getFileName());

    if (existing.isEmpty())
    {
        writeExportFilesAndConfirm (files, clipboardText, over);
        return;
    }

    SonvelAlertWindow::showQuestion (over,
                                     juce::MessageBoxIconType::WarningIcon,
                                     "Overwrite EQ Export?",
                                     "An EQ export already exists:\n" + existing.joinIntoString ("\n") + "\n\nOverwrite it?",
                                     "Overwrite",
                                     [files, clipboardText, safeOver = juce::Component::SafePointer<juce::Component> (over)] (bool confirmed) {
                                         if (confirmed)
                                             writeExportFilesAndConfirm (files, clipboardText, safeOver.getComponent());
                                     });
}

bool writeExportFilesAndConfirm (const std::vector<ExportFileText>& files, const juce::String& clipboardText, juce::Component* over)
{
    // Tested here as well as in the saving function, since this function can be called directly,
    // without the question.
    if (files.size() == 1)
        return writeExportFileAndConfirm (files.front().file, files.front().text, over);

    const auto written = writeExportFiles (files);
    juce::SystemClipboard::copyTextToClipboard (clipboardText);
    // Each name brings its own leading line break, so the list can follow the colon of either
    // message directly: "files:", then one name per line.
    juce::String names;

    for (const auto& part : files)
        names << "\n"
              << fileTextForMessage (part.file);

    // There is one result for the whole set, which does not tell which file failed; the warning
    // therefore lists them all.
    if (written)
    {
        SonvelAlertWindow::showMessage (over,
                                        juce::MessageBoxIconType::InfoIcon,
                                        "EQ Export Saved",
                                        "Saved export files:" + names + "\n\n(Also copied to clipboard.)");
    }
    else
    {
        SonvelAlertWindow::showMessage (over,
                                        juce::MessageBoxIconType::WarningIcon,
                                        "EQ Export Not Saved",
                                        "The export files could not all be written:" + names
                                            + "\n\n" + fileWriteFailureSentence()
                                            + "\n\n(The text was copied to the clipboard.)");
    }

    return written;
}
