#include "export/ExportCurvePreparation.h"

#include "storage/Preferences.h"

#include <gtest/gtest.h>

namespace
{
// The midrange lift each band gets, to three decimals, with the band layout's frequencies.
const BandGains liftDb { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.087f, 0.348f, 0.609f, 0.870f, 1.130f, 1.391f, 1.652f, 1.913f, 1.711f, 1.278f, 0.845f, 0.411f, 0.0f, 0.0f, 0.0f, 0.0f };

BandGains flatAt (float gainDb)
{
    BandGains gains;
    gains.fill (gainDb);
    return gains;
}

BandGains withBand (BandGains gains, int band, float gainDb)
{
    gains[(size_t) band] = gainDb;
    return gains;
}

BandGains notchAt (int band, float depthDb)
{
    return withBand (flatAt (0.0f), band, depthDb);
}

/** Distinct gains per band, so any mixing up of neighbours shows. */
BandGains distinctGains()
{
    BandGains gains;

    for (int k = 0; k < kNumBands; ++k)
        gains[(size_t) k] = (float) (k * k % 7) - 3.0f;

    return gains;
}

constexpr auto low = ExportSmoothing::low;
constexpr auto medium = ExportSmoothing::medium;
constexpr auto high = ExportSmoothing::high;
constexpr ExportSmoothing everySmoothing[] = { low, medium, high };

BandGains prepared (const BandGains& raw, ExportSmoothing smoothing, bool compensation)
{
    return prepareExportCurve ({ "Any", raw }, { smoothing, compensation }).gainDb;
}

void expectGains (const BandGains& actual, const BandGains& expected, float tolerance)
{
    for (int k = 0; k < kNumBands; ++k)
        EXPECT_NEAR (actual[(size_t) k], expected[(size_t) k], tolerance) << "band " << (k + 1);
}

/** An ExportCurve whose band k holds gain k, for checking which bands a range picks up. */
ExportCurve curveWithGainEqualToBandIndex()
{
    ExportCurve curve;

    for (int k = 0; k < kNumBands; ++k)
    {
        curve.frequencyHz[(size_t) k] = bandCentreFrequency (k);
        curve.gainDb[(size_t) k] = (float) k;
    }

    return curve;
}
} // namespace

TEST (ExportPreparation, FlatCurveIsZeroWithoutCompensationAndCarriesOnlyTheLiftWithIt)
{
    for (const auto smoothing : everySmoothing)
    {
        SCOPED_TRACE (static_cast<int> (smoothing));
        expectGains (prepared (flatAt (0.0f), smoothing, false), flatAt (0.0f), 0.0f);
        expectGains (prepared (flatAt (0.0f), smoothing, true), liftDb, 0.0005f);
    }
}

TEST (ExportPreparation, ClampsToSixDecibelsBeforeAndAfterTheLift)
{
    for (const auto smoothing : everySmoothing)
    {
        SCOPED_TRACE (static_cast<int> (smoothing));

        // The second clamp catches what the lift pushes over the limit.
        expectGains (prepared (flatAt (12.0f), smoothing, false), flatAt (6.0f), 0.0f);
        expectGains (prepared (flatAt (12.0f), smoothing, true), flatAt (6.0f), 0.0f);

        // The lift goes on after the first clamp, so a band pinned at -6 dB is raised by it.
        BandGains expected;

        for (int k = 0; k < kNumBands; ++k)
            expected[(size_t) k] = -6.0f + liftDb[(size_t) k];

        const auto gains = prepared (flatAt (-12.0f), smoothing, true);
        expectGains (gains, expected, 0.0005f);
        EXPECT_NEAR (gains[15], -4.087f, 0.0005f);
    }
}

TEST (ExportPreparation, SmoothingLevelsUseTheirMeans)
{
    const auto r = distinctGains();
    const float mean3At0 = (2.0f * r[0] + r[1]) / 3.0f;
    const float mean3At1 = (r[0] + r[1] + r[2]) / 3.0f;
    const float mean5At2 = (r[0] + r[1] + r[2] + r[3] + r[4]) / 5.0f;
    const float mean3At9 = (r[8] + r[9] + r[10]) / 3.0f;
    const float mean5At9 = (r[7] + r[8] + r[9] + r[10] + r[11]) / 5.0f;
    const float mean5At21 = (r[19] + r[20] + r[21] + r[22] + r[23]) / 5.0f;
    const float mean3At22 = (r[21] + r[22] + r[23]) / 3.0f;
    const float mean3At23 = (r[22] + 2.0f * r[23]) / 3.0f;

    struct Case
    {
        const char* what;
        BandGains raw;
        ExportSmoothing smoothing;
        int band; // 0-based
        float expected;
    };

    const Case cases[] = {
        // A dip of more than 6 dB on both sides gets the five-point mean under Medium, except in
        // the two outermost bands at each end.
        { "Medium, -8 dB notch at band 10", notchAt (9, -8.0f), medium, 9, -1.6f },
        { "Medium, -8 dB notch at band 2", notchAt (1, -8.0f), medium, 1, -8.0f / 3.0f },
        { "Medium, -8 dB notch at band 23", notchAt (22, -8.0f), medium, 22, -8.0f / 3.0f },
        { "Medium, -8 dB notch at band 3", notchAt (2, -8.0f), medium, 2, -1.6f },
        { "Medium, -8 dB notch at band 22", notchAt (21, -8.0f), medium, 21, -1.6f },
        { "Medium, exactly 6 dB deep is no dip", notchAt (9, -6.0f), medium, 9, -2.0f },
        { "Medium, steep on one side only", withBand (notchAt (9, -8.0f), 10, -4.0f), medium, 9, -4.0f },
        { "Medium, no dip", r, medium, 9, mean3At9 },
        { "Low, -8 dB notch at band 10", notchAt (9, -8.0f), low, 9, -8.0f / 3.0f },
        { "Low, first band", r, low, 0, mean3At0 },
        { "Low, last band", r, low, 23, mean3At23 },
        { "High, first band", r, high, 0, mean3At0 },
        { "High, second band", r, high, 1, mean3At1 },
        { "High, third band", r, high, 2, mean5At2 },
        { "High, inner band", r, high, 9, mean5At9 },
        { "High, third band from the top", r, high, 21, mean5At21 },
        { "High, second band from the top", r, high, 22, mean3At22 },
        { "High, last band", r, high, 23, mean3At23 },
        // Values outside the three are read as the nearest, never rejected.
        { "Smoothing 7 reads as High", r, static_cast<ExportSmoothing> (7), 9, mean5At9 },
        { "Smoothing -1 reads as Low", notchAt (9, -8.0f), static_cast<ExportSmoothing> (-1), 9, -8.0f / 3.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (prepared (c.raw, c.smoothing, false)[(size_t) c.band], c.expected, 1.0e-5f) << c.what;
}

TEST (ExportPreparation, SmoothsEveryBandFromTheRawGains)
{
    // A single spike: with a cascading filter the bands two away would see less than a fifth.
    const auto gains = prepared (notchAt (12, 5.0f), high, false);

    for (int k = 10; k <= 14; ++k)
        EXPECT_FLOAT_EQ (gains[(size_t) k], 1.0f) << "band " << (k + 1);

    EXPECT_FLOAT_EQ (gains[9], 0.0f);
    EXPECT_FLOAT_EQ (gains[15], 0.0f);
}

TEST (ExportPreparation, FrequenciesComeFromTheBandFormula)
{
    const auto curve = prepareExportCurve ({ "Any", flatAt (0.0f) }, {});

    for (int k = 0; k < kNumBands; ++k)
        EXPECT_EQ (curve.frequencyHz[(size_t) k], bandCentreFrequency (k)) << "band " << (k + 1);

    EXPECT_LT (curve.frequencyHz[23], 20000.0);
}

TEST (ExportPreparation, TakesItsTwoValuesFromTheUsersPreferences)
{
    const auto defaults = exportPreferencesFrom (Preferences {});
    EXPECT_EQ (defaults.smoothing, medium);
    EXPECT_TRUE (defaults.midrangeCompensation);

    Preferences changed;
    changed.prefExportSmoothing = ExportSmoothing::high;
    changed.prefExportMidrangeComp = false;
    changed.prefCalibrationSensitivity = CalibrationSensitivity::low;
    const auto exported = exportPreferencesFrom (changed);
    EXPECT_EQ (exported.smoothing, high);
    EXPECT_FALSE (exported.midrangeCompensation);
}

TEST (ExportRangeGain, ReadsTheBandsInsideTheRange)
{
    const auto curve = curveWithGainEqualToBandIndex();

    struct Case
    {
        const char* what;
        double low;
        double high;
        float average;
        float weighted;
    };

    const Case cases[] = {
        // Bands 1 to 5 (20 to 66 Hz); the weights centre on 40 Hz and pull the mean upwards.
        { "20 to 80 Hz", 20.0, 80.0, 2.0f, 2.0846384f },
        // No band centre inside: the band nearest the geometric centre (104.9 Hz) is 121 Hz.
        { "100 to 110 Hz", 100.0, 110.0, 6.0f, 6.0f },
        // The top band computes to just under 20 kHz, so it is inside.
        { "12000 to 20000 Hz", 12000.0, 20000.0, 22.5f, 22.437603f },
        { "only band 14, 990 to 1000 Hz", 990.0, 1000.0, 13.0f, 13.0f },
        { "empty range", 200.0, 200.0, 0.0f, 0.0f },
        { "reversed range", 300.0, 200.0, 0.0f, 0.0f },
        { "zero lower end", 0.0, 100.0, 0.0f, 0.0f },
        { "negative ends", -100.0, -10.0, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (rangeAverageGain (c.low, c.high, curve), c.average, 1.0e-5f) << c.what;
        EXPECT_NEAR (rangeWeightedGain (c.low, c.high, curve), c.weighted, 1.0e-5f) << c.what;
    }
}
