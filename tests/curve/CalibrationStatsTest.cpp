/*
 * Checks the record kept about how a curve was calibrated: running mean and spread per band over
 * the commits, calibrated bands, revisits and fine-tune passes. Drags go through a helper that
 * pairs `beginBandDrag` with `endBandDrag`, because the value returned at the press has to be
 * handed back at the release. The tests for copying and clearing start from a record without any
 * zero field, so that a field left behind or wrongly cleared shows up.
 */
#include "curve/CalibrationStats.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A flat curve except for one band. `band` counts from 0 and is not checked.
BandGains withBand (int band, float value)
{
    BandGains gains {};
    gains[(size_t) band] = value;
    return gains;
}

/** A press on `band` at `from`, the band moved to `to`, and the release. */
bool dragBand (CalibrationStats& stats, BandGains& working, int band, float from, float to)
{
    // The order matters: the press sees the old value, and the release gets the whole curve with
    // the new one already in it.
    working[(size_t) band] = from;
    const auto start = stats.beginBandDrag (band, from);
    working[(size_t) band] = to;
    return stats.endBandDrag (band, start, to, working);
}

/** A record with something in every field, to show what each operation keeps. */
CalibrationStats fullRecord()
{
    // Each value differs from what clearing would leave, and the two scores differ from each other
    // so that a mix-up is noticed.
    CalibrationStats stats;
    stats.curveQuality = 61.0f;
    stats.calibrationConfidence = 72.0f;
    stats.bandCalibrated.fill (true);
    stats.commitCount = 4;
    stats.bandMean.fill (1.5f);
    stats.bandM2.fill (0.25f);
    stats.lastCommittedGains.fill (2.0f);
    stats.revisitCount = 3;
    stats.revisitDeltaSum = 1.25f;
    stats.fineTuneCount = 2;
    stats.fineTuneAvgAbsDeltaSum = 0.5f;
    return stats;
}

// Calibrated bands and the two scores are left to the caller, because the clearing operations are
// not checked alike there: closing, for one, has to put the quality at 100.
void expectCommitRevisitAndFineTuneFieldsCleared (const CalibrationStats& stats)
{
    EXPECT_EQ (stats.commitCount, 0);
    EXPECT_EQ (stats.bandMean, BandGains {});
    EXPECT_EQ (stats.bandM2, BandGains {});
    EXPECT_EQ (stats.lastCommittedGains, BandGains {});
    EXPECT_EQ (stats.revisitCount, 0);
    EXPECT_EQ (stats.revisitDeltaSum, 0.0f);
    EXPECT_EQ (stats.fineTuneCount, 0);
    EXPECT_EQ (stats.fineTuneAvgAbsDeltaSum, 0.0f);
}
} // namespace

TEST (CalibrationStats, FirstCommitTakesTheGainsAsMeanWithNoSpread)
{
    BandGains gains {};

    // Every band gets its own value, from -3.0 up to 2.75 in band 23, so swapped bands would be
    // noticed. Steps of 0.25 are exact in a float, which allows the exact comparisons below.
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = -3.0f + 0.25f * (float) i;

    CalibrationStats stats;
    stats.recordCommit (gains);

    EXPECT_EQ (stats.commitCount, 1);
    EXPECT_EQ (stats.bandMean, gains);
    EXPECT_EQ (stats.bandM2, BandGains {});
    EXPECT_EQ (stats.lastCommittedGains, gains);
}

TEST (CalibrationStats, SecondCommitUpdatesMeanAndSquaredDeviations)
{
    CalibrationStats stats;
    stats.recordCommit (withBand (0, 1.0f));
    stats.recordCommit (withBand (0, 3.0f));

    EXPECT_EQ (stats.commitCount, 2);
    // Worked through: the mean moves from 1 by (3 - 1) / 2 to 2, and the sum of squared deviations
    // is (1 - 2)² + (3 - 2)² = 2. Divided by the commit count less one, this gives a sample
    // variance of 2.
    EXPECT_FLOAT_EQ (stats.bandMean[0], 2.0f);
    EXPECT_FLOAT_EQ (stats.bandM2[0], 2.0f);
    EXPECT_FLOAT_EQ (stats.bandM2[0] / (float) (stats.commitCount - 1), 2.0f);
    EXPECT_FLOAT_EQ (stats.lastCommittedGains[0], 3.0f);
    EXPECT_EQ (stats.bandMean[1], 0.0f);
    EXPECT_EQ (stats.bandM2[1], 0.0f);
}

TEST (CalibrationStats, NegativeStoredCommitCountRestartsTheStatistics)
{
    CalibrationStats stats;
    // The 7 and 9 stand for leftovers that belong to an unusable count; neither may leak into the
    // new mean or spread.
    stats.commitCount = -5;
    stats.bandMean.fill (7.0f);
    stats.bandM2.fill (9.0f);

    stats.recordCommit (withBand (2, 1.5f));

    EXPECT_EQ (stats.commitCount, 1);
    EXPECT_EQ (stats.bandMean, withBand (2, 1.5f));
    EXPECT_EQ (stats.bandM2, BandGains {});
}

TEST (CalibrationStats, CommitIsNewOnlyWhenABandMovedBeyondTolerance)
{
    CalibrationStats stats;
    EXPECT_TRUE (stats.isNewCommit (BandGains {})) << "the first commit always counts";

    stats.recordCommit (withBand (7, 1.0f));
    // The tolerance lies between the two near misses: a difference of 0.000005 dB is no new
    // commit, one of 0.00003 dB is. Going back to flat counts too, as band 7 then moves by 1 dB.
    EXPECT_FALSE (stats.isNewCommit (withBand (7, 1.0f)));
    EXPECT_FALSE (stats.isNewCommit (withBand (7, 1.000005f)));
    EXPECT_TRUE (stats.isNewCommit (withBand (7, 1.00003f)));
    EXPECT_TRUE (stats.isNewCommit (BandGains {}));

    // A negative count is treated as no commit at all, so even gains equal to the last committed
    // ones are new.
    stats.commitCount = -1;
    EXPECT_TRUE (stats.isNewCommit (withBand (7, 1.0f)));
}

TEST (CalibrationStats, CountsStopAtTheTopOfTheirRange)
{
    // One more step from here would overflow a signed integer, which is undefined behaviour in
    // C++, so the counts have to stay put.
    constexpr auto top = std::numeric_limits<int32_t>::max();

    CalibrationStats stats;
    stats.commitCount = top;
    stats.fineTuneCount = top;
    stats.revisitCount = top;
    // Needed for the revisit below: a drag counts as one only on a band already calibrated and
    // after a commit.
    stats.bandCalibrated[0] = true;

    stats.recordCommit (BandGains {});
    CalibrationStats::FineTunePass pass;
    // Only the pair of on and off completes a pass, and only a completed pass would raise the
    // count.
    stats.fineTuneToggled (true, pass, BandGains {});
    stats.fineTuneToggled (false, pass, BandGains {});
    BandGains working {};
    dragBand (stats, working, 0, 0.0f, 1.0f);

    EXPECT_EQ (stats.commitCount, top);
    EXPECT_EQ (stats.fineTuneCount, top);
    EXPECT_EQ (stats.revisitCount, top);
}

TEST (CalibrationStats, DragMarksTheBandCalibratedOnlyWhenItMoved)
{
    struct Case
    {
        const char* what;
        float from;
        float to;
        bool calibrated;
    };

    // The last two cases enclose the threshold of 1e-4 dB: 1.00005 is 0.00005 away from 1 and does
    // not count, 1.0002 is 0.0002 away and does.
    const Case cases[] = {
        { "moved by one slider step", 0.0f, 0.1f, true },
        { "moved down", 3.0f, -2.5f, true },
        { "pressed and released without movement", 2.0f, 2.0f, false },
        { "dragged back to exactly its start value", -1.5f, -1.5f, false },
        { "moved by less than 1e-4 dB", 1.0f, 1.00005f, false },
        { "moved by 2e-4 dB", 1.0f, 1.0002f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh record for each case, because a band that is already marked makes the drag
        // return false however far it moved.
        CalibrationStats stats;
        BandGains working {};

        EXPECT_EQ (dragBand (stats, working, 3, c.from, c.to), c.calibrated);
        EXPECT_EQ (stats.bandCalibrated[3], c.calibrated);
        EXPECT_EQ (stats.getNumCalibratedBands(), c.calibrated ? 1 : 0);
    }
}

TEST (CalibrationStats, DragOfAnAlreadyCalibratedBandReportsNoFlagChange)
{
    CalibrationStats stats;
    BandGains working {};
    ASSERT_TRUE (dragBand (stats, working, 3, 0.0f, 1.0f));

    // The result reports a change of the flag, not its state: the band moved by 1 dB and stays
    // marked, yet nothing changed.
    EXPECT_FALSE (dragBand (stats, working, 3, 1.0f, 2.0f));
    EXPECT_TRUE (stats.bandCalibrated[3]);
}

TEST (CalibrationStats, RevisitsCountOnlyAfterTheFirstCommit)
{
    CalibrationStats stats;
    BandGains working {};

    // The second drag is on a calibrated band and would be a revisit, were there a commit.
    dragBand (stats, working, 3, 0.0f, 1.0f);
    dragBand (stats, working, 3, 1.0f, 1.5f);
    EXPECT_EQ (stats.revisitCount, 0) << "no commit yet";

    stats.recordCommit (working);
    stats.revisitCount = -4;

    // The last committed gain is 1.5, so the move to 3.0 adds 1.5 to the sum.
    dragBand (stats, working, 3, 1.5f, 3.0f);
    EXPECT_EQ (stats.revisitCount, 1) << "a negative stored count restarts at 1";
    EXPECT_FLOAT_EQ (stats.revisitDeltaSum, 1.5f);

    // The band still lies 1.5 dB from its committed 1.5, so the sum grows to 3.0 although this
    // drag covered no distance.
    dragBand (stats, working, 3, 3.0f, 3.0f);
    EXPECT_EQ (stats.revisitCount, 2) << "a press without movement is a revisit too";
    EXPECT_FLOAT_EQ (stats.revisitDeltaSum, 3.0f) << "measured from the last committed gain";

    // The press decides: this drag marks band 9, which is too late to make it a revisit itself.
    dragBand (stats, working, 9, 0.0f, 2.0f);
    EXPECT_EQ (stats.revisitCount, 2) << "band 9 was not calibrated when it was pressed";
    EXPECT_TRUE (stats.bandCalibrated[9]);
}

TEST (CalibrationStats, DoubleClickResetMarksTheBandWithoutARevisit)
{
    CalibrationStats stats;
    stats.recordCommit (withBand (4, 2.0f));

    EXPECT_TRUE (stats.resetBand (4)) << "whatever value the band had";
    EXPECT_TRUE (stats.bandCalibrated[4]);
    // By now the band is calibrated and a commit exists, so a drag here would count as a revisit;
    // a reset must not.
    EXPECT_FALSE (stats.resetBand (4));
    EXPECT_EQ (stats.revisitCount, 0);
    EXPECT_EQ (stats.revisitDeltaSum, 0.0f);
}

TEST (CalibrationStats, FineTunePassesCountEvenWithoutChanges)
{
    CalibrationStats stats;
    CalibrationStats::FineTunePass pass;

    stats.fineTuneToggled (false, pass, BandGains {});
    EXPECT_EQ (stats.fineTuneCount, 0) << "switching off without a pass counts nothing";

    stats.fineTuneToggled (true, pass, BandGains {});
    EXPECT_TRUE (pass.fineTuneInProgress);
    stats.fineTuneToggled (false, pass, BandGains {});
    EXPECT_FALSE (pass.fineTuneInProgress);
    EXPECT_EQ (stats.fineTuneCount, 1);
    EXPECT_EQ (stats.fineTuneAvgAbsDeltaSum, 0.0f);

    // Two bands change by 1.2 dB each, one up and one down. Absolute changes add up to 2.4, and
    // the mean over all 24 bands is 0.1; signed changes would have cancelled out.
    auto working = withBand (0, 1.0f);
    stats.fineTuneToggled (true, pass, working);
    working[0] = 2.2f;
    working[23] = -1.2f;
    stats.fineTuneToggled (false, pass, working);
    EXPECT_EQ (stats.fineTuneCount, 2);
    EXPECT_NEAR (stats.fineTuneAvgAbsDeltaSum, 2.4f / 24.0f, 1.0e-6f);

    stats.fineTuneCount = -2;
    stats.fineTuneToggled (true, pass, working);
    stats.fineTuneToggled (false, pass, working);
    EXPECT_EQ (stats.fineTuneCount, 1) << "a negative stored count restarts at 1";
}

TEST (CalibrationStats, ApplyRecordTakesEverythingButCurveQuality)
{
    CalibrationStats live;
    // Differs from the 61 in the stored record, so an overwritten quality would be seen.
    live.curveQuality = 88.0f;
    const auto stored = fullRecord();

    live.applyRecord (stored);

    EXPECT_EQ (live.curveQuality, 88.0f);
    EXPECT_EQ (live.calibrationConfidence, stored.calibrationConfidence);
    EXPECT_EQ (live.bandCalibrated, stored.bandCalibrated);
    EXPECT_EQ (live.commitCount, stored.commitCount);
    EXPECT_EQ (live.bandMean, stored.bandMean);
    EXPECT_EQ (live.bandM2, stored.bandM2);
    EXPECT_EQ (live.lastCommittedGains, stored.lastCommittedGains);
    EXPECT_EQ (live.revisitCount, stored.revisitCount);
    EXPECT_EQ (live.revisitDeltaSum, stored.revisitDeltaSum);
    EXPECT_EQ (live.fineTuneCount, stored.fineTuneCount);
    EXPECT_EQ (live.fineTuneAvgAbsDeltaSum, stored.fineTuneAvgAbsDeltaSum);
}

TEST (CalibrationStats, NewCurveClearsTheEvidenceAndConfidence)
{
    auto stats = fullRecord();
    stats.clearForNewCurve();

    EXPECT_EQ (stats.getNumCalibratedBands(), 0);
    expectCommitRevisitAndFineTuneFieldsCleared (stats);
    EXPECT_EQ (stats.calibrationConfidence, 0.0f);

    stats.recordCommit (withBand (0, 4.0f));
    EXPECT_EQ (stats.commitCount, 1) << "the new curve's first commit starts the statistics";
}

TEST (CalibrationStats, CloseAlsoEndsTheFineTunePassAndResetsTheMetrics)
{
    auto stats = fullRecord();
    CalibrationStats::FineTunePass pass;
    stats.fineTuneToggled (true, pass, withBand (0, 1.0f));

    // The pass lives outside the record, so closing has to be given it in order to end it.
    stats.clearForClose (pass);

    EXPECT_FALSE (pass.fineTuneInProgress);
    EXPECT_EQ (stats.getNumCalibratedBands(), 0);
    expectCommitRevisitAndFineTuneFieldsCleared (stats);
    EXPECT_EQ (stats.curveQuality, 100.0f);
    EXPECT_EQ (stats.calibrationConfidence, 0.0f);
}

TEST (CalibrationStats, FactoryResetClearsOnlyTheCalibratedBands)
{
    // A copy from before the reset supplies the expected values, so the commit, revisit and
    // fine-tune history is shown to survive untouched.
    const auto before = fullRecord();
    auto stats = before;

    stats.clearForFactoryReset();

    EXPECT_EQ (stats.getNumCalibratedBands(), 0);
    EXPECT_EQ (stats.commitCount, before.commitCount);
    EXPECT_EQ (stats.bandMean, before.bandMean);
    EXPECT_EQ (stats.bandM2, before.bandM2);
    EXPECT_EQ (stats.lastCommittedGains, before.lastCommittedGains);
    EXPECT_EQ (stats.revisitCount, before.revisitCount);
    EXPECT_EQ (stats.revisitDeltaSum, before.revisitDeltaSum);
    EXPECT_EQ (stats.fineTuneCount, before.fineTuneCount);
    EXPECT_EQ (stats.fineTuneAvgAbsDeltaSum, before.fineTuneAvgAbsDeltaSum);
}
