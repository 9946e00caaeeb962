#include "export/ExportType.h"

ExportType validExportType (int value) noexcept
{
    switch (value)
    {
        case exportType10Band:
        case exportType5Band:
        case exportTypeParametric:
            return static_cast<ExportType> (value);
        default:
            return exportType24Band;
    }
}

juce::String exportTypeDisplayName (ExportType type)
{
    switch (validExportType (type))
    {
        case exportType10Band:
            return "10 Band";
        case exportType5Band:
            return "5 Band";
        case exportTypeParametric:
            return "Parametric";
        case exportType24Band:
        default:
            return "24-Band";
    }
}
