#include "engine/LoudnessModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const LoudnessModel& model()
{
    static const LoudnessModel instance;
    return instance;
}
} // namespace

// The standard's worked values: a 1 kHz tone in a frontal free field, heard by both ears.
TEST (LoudnessModel, ReproducesTheStandardsToneLoudness)
{
    struct Case
    {
        double level;
        double sone;
    };

    for (const auto& c : { Case { 40.0, 1.0 }, Case { 60.0, 4.2 }, Case { 80.0, 16.0 }, Case { 100.0, 70.4 } })
        EXPECT_NEAR (model().freeFieldToneLoudness (1000.0, c.level), c.sone, 0.02 * c.sone) << c.level << " dB SPL";
}

// 10 dB more is about twice as loud at moderate levels, and a tone below threshold is nearly
// silent: the shape of the loudness function, not only its calibration point.
TEST (LoudnessModel, DoublesPerTenDecibelsAndFadesBelowThreshold)
{
    const double at50 = model().freeFieldToneLoudness (1000.0, 50.0);
    const double at60 = model().freeFieldToneLoudness (1000.0, 60.0);
    EXPECT_NEAR (at60 / at50, 2.0, 0.25);
    EXPECT_LT (model().freeFieldToneLoudness (1000.0, 0.0), 0.01);
    EXPECT_LT (model().freeFieldToneLoudness (50.0, 30.0), 0.05); // near the threshold at 50 Hz
}

// A noise spread over many critical bands is louder than the same power in one: the reason equal
// RMS is not equal loudness.
TEST (LoudnessModel, SpreadPowerIsLouderThanConcentratedPower)
{
    std::vector<LoudnessModel::Line> spread, narrow;
    const double total = std::pow (10.0, 70.0 / 10.0);

    for (int i = 0; i < 40; ++i)
        spread.push_back ({ 100.0 * std::pow (2.0, i / 6.0), total / 40.0 });

    narrow.push_back ({ 1000.0, total });
    EXPECT_GT (model().loudness (spread), 2.0 * model().loudness (narrow));
}

TEST (LoudnessModel, IgnoresLinesThatAreNotSound)
{
    const double tone = model().loudness ({ { 1000.0, 1e4 } });
    const double withGarbage = model().loudness ({ { 1000.0, 1e4 }, { std::nan (""), 1e4 }, { 500.0, -3.0 }, { -20.0, 1e6 }, { 2000.0, INFINITY } });
    EXPECT_DOUBLE_EQ (tone, withGarbage);
    EXPECT_EQ (model().loudness ({}), 0.0);
}
