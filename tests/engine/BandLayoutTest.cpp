/*
 * Pins the band centre formula to the equaliser's own table, then checks the whole-number
 * frequencies and the named regions built on the same 24 bands.
 */
#include "engine/BandLayout.h"
#include "engine/CorrectionEqualiser.h"

#include <gtest/gtest.h>

TEST (BandLayout, FormulaMatchesTheEqualiserTableTo15Digits)
{
    for (int band = 0; band < kNumBands; ++band)
    {
        const double table = CorrectionEqualiser::bandCentreFrequency (band);
        // The tolerance is relative, so it grows with frequency: at 20 kHz it allows 2e-10 Hz.
        EXPECT_NEAR (bandCentreFrequency (band), table, table * 1.0e-14) << "band " << band;
    }

    EXPECT_EQ (CorrectionEqualiser::bandCentreFrequency (0), 20.0);
    EXPECT_EQ (CorrectionEqualiser::bandCentreFrequency (23), 20000.0);
    // An index just outside 0 to 23 must give 0 Hz, not a neighbouring band's value.
    EXPECT_EQ (CorrectionEqualiser::bandCentreFrequency (-1), 0.0);
    EXPECT_EQ (CorrectionEqualiser::bandCentreFrequency (24), 0.0);

    // The formula lands a hair below 20 kHz for the top band; inclusive range tests rely on it.
    EXPECT_EQ (bandCentreFrequency (0), 20.0);
    EXPECT_LT (bandCentreFrequency (23), 20000.0);
    EXPECT_GT (bandCentreFrequency (23), 19999.9999);
}

TEST (BandLayout, RoundedFrequenciesRoundRatherThanTruncate)
{
    EXPECT_EQ (roundedBandFrequency (19), 6016);
    EXPECT_EQ (roundedBandFrequency (5), 90);
    // Band 23's centre lies just under 20000, so truncation would give 19999.
    EXPECT_EQ (roundedBandFrequency (23), 20000);
    EXPECT_EQ (roundedBandFrequency (13), 992);
}

TEST (BandLayout, RegionsHoldTheirBandCentres)
{
    int expectedFirst = 0;

    for (const auto& region : bandRegions())
    {
        // Each region must start right after the previous one's last band, which rules out gaps
        // and overlaps; the check after the loop makes the last region end at the top band.
        EXPECT_EQ (region.firstBand, expectedFirst) << region.label;

        for (int band = region.firstBand; band <= region.lastBand; ++band)
        {
            EXPECT_GE (bandCentreFrequency (band), region.fromHz) << region.label;
            EXPECT_LE (bandCentreFrequency (band), region.toHz) << region.label;
        }

        expectedFirst = region.lastBand + 1;
    }

    EXPECT_EQ (expectedFirst, kNumBands);
    EXPECT_STREQ (bandRegions()[0].label, "SUB BASS");
    // The geometric mean fixes only the product of the edges, about 1200, as 20 and 60 Hz would
    // give.
    EXPECT_NEAR (std::sqrt (bandRegions()[0].fromHz * bandRegions()[0].toHz), 34.64, 0.01);
}
