/*
 * Turns stored type values into valid export types and their texts; every other function here
 * passes its argument through validExportType first, so an out-of-range value behaves as the
 * 24-band type throughout.
 */
#include "export/ExportType.h"

ExportType validExportType (int value) noexcept
{
    switch (value)
    {
        case exportType10Band:
        case exportType5Band:
        case exportTypeParametric:
        case exportTypeEqualizerApo:
        case exportTypeGraphicEq:
            return static_cast<ExportType> (value);
        // 0 has no case of its own and lands here with strays such as -1 or 6, so a new type
        // without a case above would silently export as 24-band.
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
        case exportTypeEqualizerApo:
            return "Equalizer APO / EasyEffects";
        case exportTypeGraphicEq:
            return "GraphicEQ (Equalizer APO, Wavelet)";
        case exportType24Band:
        default:
            return "24-Band";
    }
}

juce::String exportTypeFileLabel (ExportType type)
{
    // The saved-exports list recognises configuration files by this ending; after a change here,
    // existing files would be split at their first " - " instead.
    if (validExportType (type) == exportTypeEqualizerApo)
        return "Equalizer APO, EasyEffects";

    return exportTypeDisplayName (type);
}

bool isEqualizerConfigurationType (ExportType type) noexcept
{
    // An out-of-range value becomes 24-band here and so gives false.
    const auto valid = validExportType (type);
    return valid == exportTypeEqualizerApo || valid == exportTypeGraphicEq;
}
