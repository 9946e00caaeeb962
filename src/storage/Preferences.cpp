#include "storage/Preferences.h"

#include "engine/ParameterIds.h"

#include <juce_core/juce_core.h>

namespace
{
constexpr PreferenceKey flagKey (const char* key, bool Preferences::*member)
{
    return { key, member, nullptr, 0, 1 };
}

constexpr PreferenceKey choiceKey (const char* key, int Preferences::*member, int minimum, int maximum)
{
    return { key, nullptr, member, minimum, maximum };
}
} // namespace

const std::array<PreferenceKey, kNumPreferences>& preferenceKeys()
{
    static const std::array<PreferenceKey, kNumPreferences> keys {
        flagKey ("prefShowStartupAnim", &Preferences::prefShowStartupAnim),
        flagKey ("prefLoadLastCurve", &Preferences::prefLoadLastCurve),
        flagKey ("prefCheckAutosaveRecovery", &Preferences::prefCheckAutosaveRecovery),
        flagKey ("prefConfirmDelete", &Preferences::prefConfirmDelete),
        flagKey ("prefShowRegionLabels", &Preferences::prefShowRegionLabels),
        flagKey ("prefShowCurveAreaFills", &Preferences::prefShowCurveAreaFills),
        flagKey ("prefShowNodeTooltips", &Preferences::prefShowNodeTooltips),
        flagKey ("prefShowGuideLine", &Preferences::prefShowGuideLine),
        flagKey ("prefHighContrast", &Preferences::prefHighContrast),
        choiceKey ("prefCalibrationSensitivity", &Preferences::prefCalibrationSensitivity, 0, 2),
        choiceKey ("prefMaxRecommendedCorrection", &Preferences::prefMaxRecommendedCorrection, 0, 3),
        flagKey ("prefCurveSmoothnessWarn", &Preferences::prefCurveSmoothnessWarn),
        // A new key rather than "prefShowConfidence": that switch did nothing, and every
        // settings.xml and project saved since holds it off, which would now hide the scores
        // from users who never touched it.
        flagKey ("prefShowCurveMetrics", &Preferences::prefShowCurveMetrics),
        flagKey ("prefEnableFineTuneAB", &Preferences::prefEnableFineTuneAB),
        choiceKey ("prefAuditionMode", &Preferences::prefAuditionMode, 0, 1),
        choiceKey ("prefAuditionBoostAmount", &Preferences::prefAuditionBoostAmount, 0, 2),
        choiceKey ("prefAuditionDuckAmount", &Preferences::prefAuditionDuckAmount, 0, 3),
        flagKey ("prefEnableEqualLoudness", &Preferences::prefEnableEqualLoudness),
        choiceKey ("prefListeningLevel", &Preferences::prefListeningLevel, 0, 2),
        choiceKey ("prefCalibrationTarget", &Preferences::prefCalibrationTarget, 0, 1),
        choiceKey ("prefExportSmoothing", &Preferences::prefExportSmoothing, 0, 2),
        flagKey ("prefExportMidrangeComp", &Preferences::prefExportMidrangeComp),
    };

    return keys;
}

Preferences clampedPreferences (Preferences preferences)
{
    for (const auto& key : preferenceKeys())
        if (key.choice != nullptr)
            preferences.*key.choice = juce::jlimit (key.minimum, key.maximum, preferences.*key.choice);

    return preferences;
}

float correctionLimitDb (const Preferences& preferences)
{
    switch (preferences.prefMaxRecommendedCorrection)
    {
        case 0:
            return 3.0f;
        case 1:
            return 6.0f;
        default:
            return ParameterIds::kBandGainLimitDb;
    }
}

float clampToCorrectionLimit (float gain, const Preferences& preferences)
{
    const auto limit = correctionLimitDb (preferences);
    return juce::jlimit (-limit, limit, gain);
}
