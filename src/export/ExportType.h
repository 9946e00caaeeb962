#pragma once

#include <juce_core/juce_core.h>

/** The four kinds of export text. The values are what the export window's type selector and
    saved menus store, so they never change meaning. */
enum ExportType : int
{
    exportType24Band = 0,
    exportType10Band = 1,
    exportType5Band = 2,
    exportTypeParametric = 3
};

/** Any value outside 0..3 (a stale or damaged stored choice) means the exact 24-band export,
    so a bad value still produces a complete, truthful text rather than nothing. */
ExportType validExportType (int value) noexcept;

/** "24-Band", "10 Band", "5 Band" or "Parametric": printed in the document header and used in
    export file names, so changing one renames every future export file. */
juce::String exportTypeDisplayName (ExportType type);
