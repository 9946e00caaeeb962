#pragma once

#include <array>

/** The user's preferences. The working copy lives as properties on the processor's state
    tree (see `PreferenceStore`); this record is a snapshot of them, read where needed and
    never kept. Member names are the property keys; the initial values are the defaults. */
struct Preferences
{
    bool prefShowStartupAnim = true;
    bool prefLoadLastCurve = false;
    bool prefCheckAutosaveRecovery = true;
    bool prefConfirmDelete = true;
    bool prefShowRegionLabels = true;
    bool prefShowCurveAreaFills = true;
    bool prefShowNodeTooltips = true;
    bool prefShowGuideLine = true;
    bool prefHighContrast = false;
    int prefCalibrationSensitivity = 1;   // 0 Low, 1 Normal, 2 High
    int prefMaxRecommendedCorrection = 2; // 0 +-3 dB, 1 +-6 dB, 2 +-12 dB, 3 Unlimited (+-12 dB)
    bool prefCurveSmoothnessWarn = false;
    bool prefShowCurveMetrics = true; // the header always showed both before the switch worked
    bool prefEnableFineTuneAB = true;
    int prefAuditionMode = 1;            // 0 Band Solo, 1 Band Emphasis
    int prefAuditionBoostAmount = 1;     // 0, +3, +6 dB
    int prefAuditionDuckAmount = 1;      // 3, 6, 12, 24 dB
    bool prefEnableEqualLoudness = true; // balanced band levels for new curves (off: raw levels)
    int prefListeningLevel = 1;          // 0 Quiet, 1 Moderate, 2 Loud (ListeningLevel)
    int prefCalibrationTarget = 1;       // 0 diffuse field, 1 Harman over-ear 2018 (HeadphoneTarget)
    int prefExportSmoothing = 1;         // 0 Low, 1 Medium, 2 High
    bool prefExportMidrangeComp = true;
};

/** One preference: its property key, the record member it maps to (exactly one of `flag`
    and `choice` is set) and, for a choice, the range every read and write is clamped to. */
struct PreferenceKey
{
    const char* key;
    bool Preferences::*flag;
    int Preferences::*choice;
    int minimum;
    int maximum;
};

constexpr int kNumPreferences = 22;

/** The 22 preferences in record order, which is also the order of settings.xml. */
const std::array<PreferenceKey, kNumPreferences>& preferenceKeys();

/** The record with every choice clamped into its range. */
Preferences clampedPreferences (Preferences preferences);

/** The largest correction in dB a band may take: 3, 6, or 12 for every other value, since
    "Unlimited" is still bound by the band parameters' own range. */
float correctionLimitDb (const Preferences& preferences);

/** `gain` limited to plus or minus `correctionLimitDb`. */
float clampToCorrectionLimit (float gain, const Preferences& preferences);
