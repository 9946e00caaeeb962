#include "engine/BandInteractionSolver.h"
#include "engine/CurveCases.h"
#include "support/AudioTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
/** The chain's response from the published cookbook formulas, independently of the solver's
    own closed form. */
double cookbookChainDb (double sampleRate, const FilterGains& gains, double frequency)
{
    double sum = 0.0;

    for (int band = 0; band < kNumBands; ++band)
        if (exactBandCentreFrequency (band) < 0.5 * sampleRate && gains[(size_t) band] != 0.0)
            sum += testutils::rbjPeakResponseDb (sampleRate, exactBandCentreFrequency (band), testutils::bandwidthMatchedQ (sampleRate, exactBandCentreFrequency (band), 1.2), gains[(size_t) band], frequency);

    return sum;
}

constexpr double kRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
} // namespace

TEST (BandInteractionSolver, ChainMeetsEveryBandValueAtItsCentre)
{
    for (const double rate : kRates)
    {
        BandInteractionSolver solver;
        solver.prepare (rate, 1.2);

        for (const auto& curve : testutils::followableCurves())
        {
            FilterGains gains {};
            const auto result = solver.solve (curve.gains, gains);

            EXPECT_LE (result.evaluations, BandInteractionSolver::kMaxEvaluations);
            EXPECT_LE (result.maxErrorDb, BandInteractionSolver::kToleranceDb) << curve.name << " at " << rate;

            for (int band = 0; band < kNumBands; ++band)
            {
                const double centre = exactBandCentreFrequency (band);
                EXPECT_LE (std::abs (gains[(size_t) band]), BandInteractionSolver::kMaxFilterGainDb);
                EXPECT_NEAR (cookbookChainDb (rate, gains, centre), curve.gains[(size_t) band], 1.0e-3)
                    << curve.name << ", band " << band << " at " << rate << " Hz";
                EXPECT_NEAR (solver.chainResponseDb (gains, centre), cookbookChainDb (rate, gains, centre), 1.0e-6);
            }
        }
    }
}

TEST (BandInteractionSolver, SmoothCurvesKeepFilterGainsWithin3dBOfTheCurvesOwnRange)
{
    // A gentle curve must be realised by gentle bells: gains that swing beyond the curve are
    // what makes the chain sensitive to the sample rate and to every small change of a band.
    for (const double rate : kRates)
    {
        BandInteractionSolver solver;
        solver.prepare (rate, 1.2);

        for (const auto& curve : testutils::followableCurves())
        {
            if (curve.largestStepDb > 2.0f)
                continue;

            const auto [lowest, highest] = std::minmax_element (curve.gains.begin(), curve.gains.end());
            FilterGains gains {};
            solver.solve (curve.gains, gains);

            for (int band = 0; band < kNumBands; ++band)
            {
                EXPECT_LE (gains[(size_t) band], *highest + 3.0) << curve.name << ", band " << band << " at " << rate;
                EXPECT_GE (gains[(size_t) band], *lowest - 3.0) << curve.name << ", band " << band << " at " << rate;
            }
        }
    }
}

TEST (BandInteractionSolver, CompensatesTheOverlapOfNeighbouringBells)
{
    // What the chain did before: every band at +2 dB applied about +7 dB, and band 12 alone at
    // +6 dB lifted both neighbours' centres by 3.9 dB. The filter gains differ from the band
    // values exactly so that this no longer happens.
    BandInteractionSolver solver;
    solver.prepare (48000.0, 1.2);

    BandGains flatTwo {};
    flatTwo.fill (2.0f);
    FilterGains gains {};
    solver.solve (flatTwo, gains);
    EXPECT_LT (gains[12], 1.0) << "a shelf of +2 dB needs far less than +2 dB per bell";

    BandGains single {};
    single[12] = 6.0f;
    solver.solve (single, gains);
    EXPECT_GT (gains[12], 6.0);
    EXPECT_LT (gains[11], 0.0);
    EXPECT_LT (gains[13], 0.0);
    EXPECT_NEAR (solver.chainResponseDb (gains, exactBandCentreFrequency (11)), 0.0, 1.0e-3);
}

TEST (BandInteractionSolver, UnfollowableCurveStaysBoundedAndFinite)
{
    for (const double rate : kRates)
    {
        BandInteractionSolver solver;
        solver.prepare (rate, 1.2);
        FilterGains gains {};
        const auto result = solver.solve (testutils::zigzagCurve(), gains);

        EXPECT_LE (result.evaluations, BandInteractionSolver::kMaxEvaluations);

        for (int band = 0; band < kNumBands; ++band)
        {
            ASSERT_TRUE (std::isfinite (gains[(size_t) band]));
            EXPECT_LE (std::abs (gains[(size_t) band]), BandInteractionSolver::kMaxFilterGainDb);
            const double response = solver.chainResponseDb (gains, exactBandCentreFrequency (band));
            EXPECT_TRUE (std::isfinite (response));
            // The closest bounded answer overshoots the +12 dB bands to at most 17.0 dB (measured
            // at these rates); 20 dB leaves a margin and still fails a solve that runs off to
            // the filters' +-30 dB limit.
            EXPECT_LE (response, 20.0) << "band " << band << " at " << rate;
        }
    }
}

TEST (BandInteractionSolver, BandsAtOrAboveNyquistTakeNoPart)
{
    BandInteractionSolver solver;
    solver.prepare (32000.0, 1.2);
    EXPECT_FALSE (solver.isActive (23));
    EXPECT_TRUE (solver.isActive (22));

    BandGains curve {};
    curve.fill (3.0f);
    FilterGains gains {};
    solver.solve (curve, gains);

    EXPECT_EQ (gains[23], 0.0);

    for (int band = 0; band < 23; ++band)
        EXPECT_NEAR (solver.chainResponseDb (gains, exactBandCentreFrequency (band)), 3.0, 1.0e-3) << band;
}

TEST (BandInteractionSolver, NonFiniteTargetsCountAsZero)
{
    BandInteractionSolver solver;
    solver.prepare (48000.0, 1.2);

    BandGains curve {};
    curve[3] = std::numeric_limits<float>::quiet_NaN();
    curve[9] = std::numeric_limits<float>::infinity();
    curve[15] = 4.0f;
    FilterGains gains {};
    solver.solve (curve, gains);

    for (int band = 0; band < kNumBands; ++band)
    {
        ASSERT_TRUE (std::isfinite (gains[(size_t) band]));
        EXPECT_NEAR (solver.chainResponseDb (gains, exactBandCentreFrequency (band)), band == 15 ? 4.0 : 0.0, 1.0e-3);
    }
}

TEST (BandInteractionSolver, SolvingOnFromTheLastAnswerMeetsEveryCentreAlongAnAutomationAndAfterJumps)
{
    // A band swept as automation moves it, then jumps that the kept linearisation knows
    // nothing about (another curve, the zigzag, back to flat): every solve from the last
    // answer meets the curve as a fresh solve does, and the sweep takes few evaluations.
    for (const double rate : kRates)
    {
        BandInteractionSolver solver;
        solver.prepare (rate, 1.2);
        BandInteractionSolver::Linearisation linearisation;
        BandGains previous = testutils::followableCurves()[1].gains;
        FilterGains gains {};
        ASSERT_LE (solver.solve (previous, gains, &linearisation).maxErrorDb, BandInteractionSolver::kToleranceDb) << rate;
        ASSERT_TRUE (linearisation.valid);

        bool lastMet = true;

        // As the equaliser does: on from an answer that met its curve, afresh after one that
        // could not (the zigzag), the linearisation kept throughout.
        const auto solveOn = [&] (const BandGains& curve, const char* what) {
            const auto result = lastMet ? solver.solveFrom (curve, previous, gains, &linearisation) : solver.solve (curve, gains, &linearisation);
            lastMet = result.maxErrorDb <= BandInteractionSolver::kToleranceDb;
            previous = curve;
            FilterGains fresh {};
            const bool followable = solver.solve (curve, fresh).maxErrorDb <= BandInteractionSolver::kToleranceDb;

            if (followable)
            {
                EXPECT_LE (result.maxErrorDb, BandInteractionSolver::kToleranceDb) << rate << " Hz, " << what;

                for (int band = 0; band < kNumBands; ++band)
                {
                    if (solver.isActive (band))
                    {
                        EXPECT_NEAR (solver.chainResponseDb (gains, exactBandCentreFrequency (band)), curve[(size_t) band], 2.0e-4) << rate << " Hz, " << what << ", band " << band;
                    }
                }
            }

            for (const double gain : gains)
            {
                EXPECT_TRUE (std::isfinite (gain) && std::abs (gain) <= BandInteractionSolver::kMaxFilterGainDb) << rate << " Hz, " << what;
            }

            return result.evaluations;
        };

        BandGains curve = previous;
        int evaluations = 0, solves = 0;

        for (float value = -6.0f; value <= 6.0f; value += 0.3f, ++solves)
        {
            curve[12] = value;
            evaluations += solveOn (curve, "sweep");
        }

        // Two or three evaluations without a Jacobian per step of the sweep (a fresh solve takes
        // three or more with one, and a factorisation each), and more for the first, a jump.
        EXPECT_LE (evaluations, 3 * solves + 6) << rate << " Hz";

        solveOn (testutils::followableCurves()[0].gains, "jump to another curve");
        solveOn (testutils::zigzagCurve(), "jump to the zigzag");
        solveOn (BandGains {}, "back to flat");
        solveOn (testutils::followableCurves()[1].gains, "the first curve again");
    }
}
