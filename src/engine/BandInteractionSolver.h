#pragma once

#include "engine/BandLayout.h"

#include <array>
#include <cstddef>

/** Gains in dB of the 24 peaking filters of the correction chain, band 0 first. */
using FilterGains = std::array<double, kNumBands>;

/** Finds the gains of the 24 peaking filters (one per band, all at one Q) whose chained
    magnitude response at the 24 band centres equals the wanted curve.

    Neighbouring bells overlap: at Q 1.2 and 0.433 octave spacing, a bell still gives about
    65 % of its gain at the neighbouring centres and 30 % two bands away, so handing each band
    value to its own filter applies a curve two to three times too strong. The solver runs a
    damped Newton iteration on the exact cookbook responses, in dB, at the centres, starting
    from the inverse of the interaction matrix at a reference gain.

    Filter gains stay within +-kMaxFilterGainDb. A curve that no chain of these bells can
    follow (a full-range zigzag) ends at the closest bounded answer instead of diverging.

    Allocation-free and lock-free: prepare() precomputes everything that depends only on the
    sample rate and Q, so solve() may run on the audio thread. Bands whose centre is not below
    Nyquist are left out (their filters are transparent and take no part). */
class BandInteractionSolver
{
public:
    static constexpr double kMaxFilterGainDb = 30.0;

    /** The solve stops once every centre is within this of its target. */
    static constexpr double kToleranceDb = 1.0e-4;

    /** Upper bound on response evaluations per Newton solve, which bounds its cost; quasi-Newton
        steps before it (solveFrom) add at most kMaxQuasiNewtonSteps + 1 evaluations without a
        Jacobian. */
    static constexpr int kMaxEvaluations = 12;

    struct Result
    {
        int evaluations = 0;
        double maxErrorDb = 0.0; // largest |response - target| over the active centres
    };

    /** What a solve learnt about the curve's neighbourhood, kept by the caller beside the gains
        it solved for: an approximate inverse of the Jacobian and the last point evaluated. The
        next solveFrom() steps with it instead of evaluating and factorising a Jacobian of its
        own, which is most of what a Newton step costs, and corrects it with each evaluation
        (Broyden's update: the inverse is changed least so that it maps the last change of the
        response to the last change of the gains). Automation moves one direction at a time,
        so the inverse stays accurate along it. A Newton solve replaces it with the inverse of
        its last exact Jacobian. */
    struct Linearisation
    {
        std::array<std::array<double, kNumBands>, kNumBands> inverse {};
        std::array<double, kNumBands> gains {};    // the last point evaluated, per unknown
        std::array<double, kNumBands> response {}; // the response there in dB, per unknown
        int numActive = 0;
        bool valid = false;
    };

    /** Quasi-Newton steps solveFrom() takes before it evaluates a Jacobian afresh. */
    static constexpr int kMaxQuasiNewtonSteps = 6;

    BandInteractionSolver();

    /** compensateWarping designs each bell with FilterDesign::warpCompensatedQ, as the
        correction equaliser does; without it every bell has the plain Q, as a typical
        parametric equaliser builds it (for exports). */
    void prepare (double sampleRate, double q, bool compensateWarping = true) noexcept;

    /** Fills filterGainsDb so that the chain realises targetsDb at the centres. Non-finite
        targets count as 0 dB. Bands left out get 0. */
    Result solve (const BandGains& targetsDb, FilterGains& filterGainsDb, Linearisation* linearisation = nullptr) const noexcept;

    /** The same answer, to the same tolerance, starting from a solution found before:
        filterGainsDb holds the filter gains solved for previousTargetsDb (to within the
        tolerance) and gets the new ones. The first guess moves the old solution by the
        interaction matrix's inverse applied to the change of the targets, which for the small
        steps of automation is already within the tolerance or one Newton step from it, where
        a solve from scratch takes two to four.

        With a valid linearisation (from the solve that found filterGainsDb), the first guess
        and the steps after it use its inverse: for the moves of automation one or two
        response evaluations without a Jacobian, and no factorisation. Steps that stop
        shrinking the error hand over to Newton's method, which refreshes the linearisation. */
    Result solveFrom (const BandGains& targetsDb, const BandGains& previousTargetsDb, FilterGains& filterGainsDb, Linearisation* linearisation = nullptr) const noexcept;

    /** The chain's magnitude response in dB at a frequency, for the given filter gains. */
    double chainResponseDb (const FilterGains& filterGainsDb, double frequency) const noexcept;

    /** True when band's centre lies below Nyquist, so its filter takes part. */
    bool isActive (int band) const noexcept { return band >= 0 && band < kNumBands && active[(std::size_t) band]; }

    double getSampleRate() const noexcept { return sampleRate; }
    double getQ() const noexcept { return q; }

private:
    using Matrix = std::array<std::array<double, kNumBands>, kNumBands>;
    using Vector = std::array<double, kNumBands>;

    /** Response in dB at each active centre and its derivative by each active filter gain. */
    void evaluate (const Vector& gains, Vector& responseDb, Matrix* jacobian) const noexcept;

    /** The targets of the active centres, clamped, non-finite as 0 dB. */
    Vector activeTargets (const BandGains& targetsDb) const noexcept;

    /** Damped Newton from the first guess `best` to the targets; each Jacobian it factorises
        goes into the linearisation when one is given. */
    Result refine (const Vector& target, Vector best, FilterGains& filterGainsDb, Linearisation* linearisation) const noexcept;

    /** Quasi-Newton steps from the first guess `best` with the linearisation's inverse;
        Newton's method (refine) finishes when they stop converging. */
    Result quasiNewton (const Vector& target, Vector best, FilterGains& filterGainsDb, Linearisation& linearisation) const noexcept;

    double sampleRate = 44100.0;
    double q = 1.2;
    int numActive = 0;
    std::array<int, kNumBands> activeBands {}; // band index of each unknown
    std::array<bool, kNumBands> active {};

    // For centre k and bell m (indices of unknowns), with phi = sin^2 (w / 2):
    // |H|^2 = x (u + v x) / (u x + v), x = 10^(gain / 20), u = (phi_k - phi_m)^2,
    // v = alpha_m^2 phi_k (1 - phi_k).
    Matrix uByBell {}; // [m][k]: one bell's terms at every centre, side by side
    Matrix vByBell {};
    std::array<double, kNumBands> bellPhi {};
    std::array<double, kNumBands> bellAlphaSquared {};

    Matrix initialGuess {}; // inverse of the interaction matrix at the reference gain
    bool initialGuessValid = false;
};
