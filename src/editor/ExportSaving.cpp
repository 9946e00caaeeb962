/*
 * Writes an export to disk and copies its text to the clipboard, asking first when something
 * already exists at the path. A free path is written at once; otherwise the question is shown and
 * the function returns before it is answered, with the write left to the callback. Either way the
 * write ends in a message saying whether it worked.
 */
#include "editor/ExportSaving.h"

#include "export/ExportFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

void saveExportWithConfirmation (const juce::File& file, const juce::String& text)
{
    if (! file.exists())
    {
        writeExportFileAndConfirm (file, text);
        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Overwrite EQ Export?")
                             .withMessage ("An EQ export already exists:\n" + file.getFileName() + "\n\nOverwrite it?")
                             .withButton ("Overwrite")
                             .withButton ("Cancel");

    // File and text are captured by value because the caller's references may be gone when the
    // answer comes. Any result other than 1 leaves the file and the clipboard untouched.
    juce::AlertWindow::showAsync (options, [file, text] (int result)
                                  {
                                      if (result == 1)
                                          writeExportFileAndConfirm (file, text);
                                  });
}

bool writeExportFileAndConfirm (const juce::File& file, const juce::String& text)
{
    const auto written = writeExportFile (file, text);
    // Copied whether or not the write worked, since both messages below tell the user the text is
    // there.
    juce::SystemClipboard::copyTextToClipboard (text);

    if (written)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon,
                                                "EQ Export Saved",
                                                "Saved export file:\n" + file.getFullPathName() + "\n\n(Also copied to clipboard.)",
                                                "OK");
    }
    else
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "EQ Export Not Saved",
                                                "The export file could not be written:\n" + file.getFullPathName()
                                                    + "\n\nCheck that the folder exists and can be written to, then save again."
                                                    + "\n\n(The text was copied to the clipboard.)",
                                                "OK");
    }

    return written;
}
