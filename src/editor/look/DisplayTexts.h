#pragma once

#include "engine/Ear.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

/** A gain with one decimal, a "+" for 0 and above and " dB": "+0.0 dB", "+2.4 dB", "-3.5 dB".
    The decimal point is always "." whatever locale the host has installed. */
juce::String formatGainText (float gainDb);

/** A level in dB as every text of the window shows it: one decimal, whatever the process's
    locale, and never "-0.0" (a value that rounds to zero is "0.0"). No sign for positives. */
juce::String formatDecibels (float db);

/** Green for a boost or a flat band, the primary text colour for a cut. */
juce::Colour gainTextColour (float gainDb);

/** What a lowered correction limit did to the curve, for the notice over the graph: the bands
    it pulled in (numbered as the user sees them, 1 to 24) with their values before, the first
    four by name and the rest counted, and how to get them back. `pulledIn` holds pairs of
    band index and value before. */
juce::String correctionLimitNotice (float limitDb, const std::vector<std::pair<int, float>>& pulledIn);

inline constexpr const char* kCorrectionLimitNoticeTitle = "Correction Limit";

/** The notice after a band width change stopped the test noise. */
inline constexpr const char* kWidthChangeNoticeTitle = "Band Width Changed";
inline constexpr const char* kWidthChangeNoticeText = "The test noise stopped, so that the new width starts from silence. "
                                                      "Press Play Full-Band Reference to go on with it.";

/** The Master Gain box: the setting and the reference level it gives, "0.750 (-22.5 dBFS)", or
    "0.000 (silent)" at 0. */
juce::String masterGainText (float masterLevel, float referenceDbfs);

/** What was typed into the Master Gain box: a setting ("0.5", "0.750 (-22.5 dBFS)"), or a
    reference level in dB ("-30 dBFS", "-30 dB"), turned into the setting that gives it from the
    level at a setting of 1. Clamped to 0..1; text that is no number keeps `current`. */
float masterGainFromText (const juce::String& text, float unityReferenceDbfs, float current);

/** Master Gain's tooltip: it is the test noise's level only, and the level it gives now. */
juce::String masterGainTooltip (float referenceDbfs);

/** Commit's tooltip: what it does, and while the test noise plays why it is off. */
juce::String commitButtonTooltip (bool noisePlaying, bool guided);

/** "Both Ears", "Left Ear" or "Right Ear", as the ear box lists them. */
juce::String earName (Ear ear);

/** The line in fine-tune mode where the calibration controls were: how to fine-tune, with the
    Flat/Current keys only while the comparison is switched on. */
juce::String fineTuneHintText (bool comparisonEnabled);

/** "Curve Quality: 83%": the score rounded to the nearest whole percent. */
juce::String curveQualityText (float curveQuality);

/** "Calibration Confidence: 48%", or "Calibration Confidence: --" while no band is
    calibrated: the score starts near half way from the curve alone, a claim nothing has
    earned yet. */
juce::String calibrationConfidenceText (float calibrationConfidence, int calibratedBands);

/** The guided calibration's overall figure, the RMS of the bands' confidences:
    "Guided Confidence: ±0.9 dB". */
juce::String guidedConfidenceText (float overallDb);

/** One band's guided confidence: "±0.8 dB". */
juce::String guidedBandConfidenceText (float confidenceDb);

/** "7 / 24 Bands Calibrated", or "7 / 24 Calibrated" when space is short. */
juce::String calibrationProgressText (int calibratedBands, bool compact);

/** Width in pixels of the green part of a progress bar `barWidth` wide. */
float calibrationProgressFillWidth (float barWidth, int calibratedBands);

/** The version as the About card shows it: the plug-in's own version, "1.0.0", as hosts and
    the installer name it, so that the two never seem to differ. */
juce::String displayVersion (const juce::String& version);

/** `text` with its middle replaced by "..." so that it is at most `maxChars` characters long;
    the start and the end, which say the most about a path, are kept. */
juce::String shortenInMiddle (const juce::String& text, int maxChars);

/** A file as a message box names it: the file name on a line of its own, then "in " and its
    folder on the next, each shortened in the middle when long. A full path is one word that
    cannot wrap, and would otherwise stretch the box across the screen and cut the text. */
juce::String fileTextForMessage (const juce::File& file);

constexpr int kMessageFileNameChars = 56;
constexpr int kMessageFolderChars = 52;
