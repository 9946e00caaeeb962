#pragma once

#include "engine/BandLayout.h"
#include "storage/Preferences.h"

#include <juce_core/juce_core.h>

/** The two user preferences an export reads, passed in by value so that every text is
    prepared with what the preferences hold at the moment it is built. */
struct ExportPreferences
{
    /** `prefExportSmoothing`; a value outside the three is read as the nearest of them. */
    ExportSmoothing smoothing = ExportSmoothing::medium;

    /** `prefExportMidrangeComp`. */
    bool midrangeCompensation = true;
};

/** The export's two values out of the user's preferences record. */
ExportPreferences exportPreferencesFrom (const Preferences& preferences);

/** The smoothing actually used: one of the three, the nearest for any other value. */
ExportSmoothing clampedExportSmoothing (ExportSmoothing smoothing) noexcept;

/** What an export is made from: the curve's name and its raw gains exactly as the curve holds
    them. Preparation works on a copy; the curve itself is never changed by exporting. */
struct ExportSource
{
    juce::String curveName;
    BandGains gains {};
};

/** The curve every export text is written from: smoothed, limited to +-6 dB and optionally
    lifted in the midrange. Built fresh for each text. */
struct ExportCurve
{
    /** Band centres from the band formula, not a table: the top band is a hair under 20 kHz,
        and the range queries' inclusive ends are written with that in mind. */
    std::array<double, kNumBands> frequencyHz {};

    /** Prepared gains in dB, always within -6..+6. */
    BandGains gainDb {};
};

/** The export limit is fixed at +-6 dB, independent of the user's correction limit, because
    other equalisers' ranges and their filter shapes differ from ours. */
constexpr float kExportGainLimitDb = 6.0f;

ExportCurve prepareExportCurve (const ExportSource& source, const ExportPreferences& preferences);

/** The plain mean of the bands whose centres lie in low..high (both ends inclusive), or the
    band nearest the range's geometric centre when none does. 0 for a range that is empty or
    not positive. */
float rangeAverageGain (double lowHz, double highHz, const ExportCurve& curve);

/** Like rangeAverageGain, but each band in the range is weighted by its closeness to the
    geometric centre on a log2 axis (1 at the centre, 1/2 one octave away). */
float rangeWeightedGain (double lowHz, double highHz, const ExportCurve& curve);
