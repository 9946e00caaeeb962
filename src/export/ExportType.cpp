/*
 * Maps a stored number to a format id and answers questions about a format through
 * exportFormatFor, so no names or labels are held here.
 */
#include "export/ExportType.h"

#include "export/ExportFormats.h"

ExportType validExportType (int value) noexcept
{
    return isKnownExportType (value) ? static_cast<ExportType> (value) : exportType24Band;
}

juce::String exportTypeDisplayName (ExportType type)
{
    return exportFormatFor (type).name;
}

juce::String exportTypeFileLabel (ExportType type)
{
    return exportFormatFor (type).fileLabel;
}

bool isEqualizerConfigurationType (ExportType type) noexcept
{
    return exportFormatFor (type).kind == ExportFormatKind::configuration;
}
