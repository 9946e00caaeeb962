#pragma once

#include <juce_core/juce_core.h>

/** The id of an export format (see ExportFormats, which holds everything else about each).
    The values are what the export window's type selector and saved menus store, so they never
    change meaning; a new format takes the next free value, named in its own header. */
enum ExportType : int
{
    exportType24Band = 0,
    exportType10Band = 1,
    exportType5Band = 2,
    exportTypeParametric = 3,
    exportTypeEqualizerApo = 4,
    exportTypeGraphicEq = 5
};

/** Any value that is no format's id (a stale or damaged stored choice) means the exact 24-band
    export, so a bad value still produces a complete, truthful text rather than nothing. */
ExportType validExportType (int value) noexcept;

/** The format's name: shown in the export window's selector, printed in the hand-copy
    documents' header and listed in the saved-exports menu. */
juce::String exportTypeDisplayName (ExportType type);

/** The type as it appears at the end of an export file's name: the display name, except that
    a slash ("Equalizer APO / EasyEffects") becomes a comma, since no file system takes a
    slash in a name. Changing one renames every future export file of that type. */
juce::String exportTypeFileLabel (ExportType type);

/** True for the types whose text is a configuration an equaliser reads as it is (no document
    header, no smoothing). */
bool isEqualizerConfigurationType (ExportType type) noexcept;
