/*
 * Ties the preference record to property keys and integers through one table, and derives the
 * calibration settings from the record. A table row holds either a member pointer for a flag or a
 * pair of functions for one choice, so code can walk the preferences without knowing their enum
 * types. Numbers enter a choice through `setChoice`, which limits them to the row's range. The
 * functions after the table's read the enums directly and do not need the numbers.
 */
#include "storage/Preferences.h"

#include "curve/CalibrationChoice.h"
#include "engine/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <type_traits>

namespace
{
// The null `readChoice` is what marks the row as a flag: `choiceOf` then gives 0 and `setChoice`
// does nothing.
constexpr PreferenceKey flagKey (const char* key, bool Preferences::*member)
{
    return { key, member, nullptr, nullptr, 0, 1 };
}

// The member is a template parameter, so each choice gets its own plain function, whose address
// fits the row's function pointer.
template <auto member>
int readNumber (const Preferences& preferences)
{
    return static_cast<int> (preferences.*member);
}

// There is no range check here: the cast would store a number that has no enumerator, so callers
// go through `setChoice`.
template <auto member>
void writeNumber (Preferences& preferences, int number)
{
    using Choice = std::remove_reference_t<decltype (preferences.*member)>;
    preferences.*member = static_cast<Choice> (number);
}

/** A choice numbered 0 .. its last enumerator, in the enum's order. */
template <auto member>
constexpr PreferenceKey choiceKey (const char* key, int maximum)
{
    return { key, nullptr, &readNumber<member>, &writeNumber<member>, 0, maximum };
}
} // namespace

const std::array<PreferenceKey, kNumPreferences>& preferenceKeys()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid. Each maximum is written by hand: a new last enumerator needs it raised, or
    // `setChoice` would turn that choice into the one before it.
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
        choiceKey<&Preferences::prefCalibrationSensitivity> ("prefCalibrationSensitivity", 2),
        choiceKey<&Preferences::prefMaxRecommendedCorrection> ("prefMaxRecommendedCorrection", 3),
        flagKey ("prefCurveSmoothnessWarn", &Preferences::prefCurveSmoothnessWarn),
        // A new key rather than "prefShowConfidence": that switch did nothing, and every
        // settings.xml and project saved since holds it off, which would now hide the scores
        // from users who never touched it.
        flagKey ("prefShowCurveMetrics", &Preferences::prefShowCurveMetrics),
        flagKey ("prefEnableFineTuneAB", &Preferences::prefEnableFineTuneAB),
        choiceKey<&Preferences::prefAuditionMode> ("prefAuditionMode", 1),
        choiceKey<&Preferences::prefAuditionBoostAmount> ("prefAuditionBoostAmount", 2),
        choiceKey<&Preferences::prefAuditionDuckAmount> ("prefAuditionDuckAmount", 3),
        flagKey ("prefEnableEqualLoudness", &Preferences::prefEnableEqualLoudness),
        choiceKey<&Preferences::prefListeningLevel> ("prefListeningLevel", 2),
        choiceKey<&Preferences::prefCalibrationTarget> ("prefCalibrationTarget", 1),
        choiceKey<&Preferences::prefExportSmoothing> ("prefExportSmoothing", 2),
        flagKey ("prefExportMidrangeComp", &Preferences::prefExportMidrangeComp),
    };

    return keys;
}

void PreferenceKey::setChoice (Preferences& preferences, int number) const
{
    // With a range of 0 to 3, the number 5 is stored as 3.
    if (isChoice())
        writeChoice (preferences, juce::jlimit (minimum, maximum, number));
}

Preferences clampedPreferences (Preferences preferences)
{
    // Reading each number and writing it back does the clamping: a listening level of 7 comes back
    // as 2, and -1 as 0. Flags pass through unchanged.
    for (const auto& key : preferenceKeys())
        key.setChoice (preferences, key.choiceOf (preferences));

    return preferences;
}

float correctionLimitDb (const Preferences& preferences)
{
    switch (preferences.prefMaxRecommendedCorrection)
    {
        case CorrectionLimit::plusMinus3Db:
            return 3.0f;
        case CorrectionLimit::plusMinus6Db:
            return 6.0f;
        case CorrectionLimit::plusMinus12Db:
        case CorrectionLimit::noExtraLimit:
            break;
    }

    // A value outside the enum also ends here, since no case matches it.
    return ParameterIds::kBandGainLimitDb;
}

CalibrationChoice calibrationChoiceForNewCurve (const Preferences& preferences)
{
    const int target = preferences.prefCalibrationTarget == TargetResponse::diffuseField ? HeadphoneTarget::kDiffuseField : HeadphoneTarget::kHarmanOverEar2018;
    // Stays moderate unless quiet or loud matches, so an out-of-range level is moderate too.
    int level = ListeningLevel::kModerate;

    switch (preferences.prefListeningLevel)
    {
        case ListeningLoudness::quiet:
            level = ListeningLevel::kQuiet;
            break;
        case ListeningLoudness::loud:
            level = ListeningLevel::kLoud;
            break;
        case ListeningLoudness::moderate:
            break;
    }

    return CalibrationChoice::forNewCurve (preferences.prefEnableEqualLoudness, target, level);
}

float clampToCorrectionLimit (float gain, const Preferences& preferences)
{
    const auto limit = correctionLimitDb (preferences);
    // With a limit of 6 dB, 7.5 becomes 6 and -9 becomes -6.
    return juce::jlimit (-limit, limit, gain);
}
