#pragma once

#include <juce_core/juce_core.h>

/** One saved export file as the main menu lists it. */
struct EQExportMenuEntry
{
    /** The curve the export belongs to: the file's "CURVE:" line, else the part of the file
        name before " - ", else the whole file name without extension. */
    juce::String curveLabel;

    /** The part of the file name after the first " - ", or "Export" for a file without one. */
    juce::String typeLabel;

    juce::File file;
};
