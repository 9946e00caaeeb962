#pragma once

#include <array>

/** The preference choices. Their order is the one settings.xml, the state tree and the Settings
    dialog's lists number from 0; only PreferenceKey turns them into those numbers and back. */
enum class CalibrationSensitivity
{
    low,
    normal,
    high
};

/** The gain limit and the graph's range. noExtraLimit leaves the band parameters' own
    +-12 dB, as plusMinus12Db does; it is kept because settings and projects hold it. */
enum class CorrectionLimit
{
    plusMinus3Db,
    plusMinus6Db,
    plusMinus12Db,
    noExtraLimit
};

enum class AuditionMode
{
    bandSolo,
    bandEmphasis
};

enum class AuditionBoost
{
    none,
    plus3Db,
    plus6Db
};

enum class AuditionDuck
{
    by3Db,
    by6Db,
    by12Db,
    by24Db
};

/** The listening level a new curve is balanced for: 65, 75 or 85 dB SPL. */
enum class ListeningLoudness
{
    quiet,
    moderate,
    loud
};

/** What a node at 0 dB stands for in a new curve. */
enum class TargetResponse
{
    diffuseField,
    harmanOverEar2018
};

enum class ExportSmoothing
{
    low,
    medium,
    high
};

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
    CalibrationSensitivity prefCalibrationSensitivity = CalibrationSensitivity::normal;
    CorrectionLimit prefMaxRecommendedCorrection = CorrectionLimit::plusMinus12Db;
    bool prefCurveSmoothnessWarn = false;
    bool prefShowCurveMetrics = true; // the header always showed both before the switch worked
    bool prefEnableFineTuneAB = true;
    AuditionMode prefAuditionMode = AuditionMode::bandEmphasis;
    AuditionBoost prefAuditionBoostAmount = AuditionBoost::plus3Db;
    AuditionDuck prefAuditionDuckAmount = AuditionDuck::by6Db;
    bool prefEnableEqualLoudness = true; // balanced band levels for new curves (off: raw levels)
    ListeningLoudness prefListeningLevel = ListeningLoudness::moderate;
    TargetResponse prefCalibrationTarget = TargetResponse::harmanOverEar2018;
    ExportSmoothing prefExportSmoothing = ExportSmoothing::medium;
    bool prefExportMidrangeComp = true;
};

/** One preference: its property key, the record member it maps to (a flag, or a choice read
    and written as its number) and, for a choice, the range every read and write is clamped
    to. The numbers exist only here, where the record meets the tree, settings.xml and the
    Settings dialog's lists. */
struct PreferenceKey
{
    const char* key;
    bool Preferences::*flag;
    int (*readChoice) (const Preferences&);
    void (*writeChoice) (Preferences&, int);
    int minimum;
    int maximum;

    bool isChoice() const noexcept { return readChoice != nullptr; }

    /** The choice's number; 0 for a flag. */
    int choiceOf (const Preferences& preferences) const { return isChoice() ? readChoice (preferences) : 0; }

    /** Sets the choice from its number, clamped into its range; nothing for a flag. */
    void setChoice (Preferences& preferences, int number) const;
};

constexpr int kNumPreferences = 22;

/** The 22 preferences in record order, which is also the order of settings.xml. */
const std::array<PreferenceKey, kNumPreferences>& preferenceKeys();

/** The record with every choice clamped into its range. */
Preferences clampedPreferences (Preferences preferences);

/** The largest correction in dB a band may take: 3, 6, or 12 for the two others, since
    "no extra limit" is still bound by the band parameters' own range. */
float correctionLimitDb (const Preferences& preferences);

/** A new curve's calibration choice from the settings, in the codes its file keeps. */
struct CalibrationChoice;
CalibrationChoice calibrationChoiceForNewCurve (const Preferences& preferences);

/** `gain` limited to plus or minus `correctionLimitDb`. */
float clampToCorrectionLimit (float gain, const Preferences& preferences);
