#include "engine/BandInteractionSolver.h"

#include "engine/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Bells designed at this gain give the interaction matrix the first guess is solved with; a
// gain in the middle of the range the solver usually needs (4 to 20 dB) gets most curves
// within a few tenths of a dB, so one or two Newton steps finish the job.
constexpr double kReferenceGainDb = 12.0;

// About 8.686, so gainFactor() needs one exp instead of a pow: 20 dB gives exp (2.302585) = 10.
constexpr double kDbPerNeper = 20.0 / 2.302585092994045684; // 20 / ln 10

double gainFactor (double gainDb) noexcept
{
    return std::exp (gainDb / kDbPerNeper); // 10^(gain / 20)
}

// Also bounds the targets, so a request for 40 dB is solved as 30 dB.
double clampGain (double gainDb) noexcept
{
    return std::clamp (gainDb, -BandInteractionSolver::kMaxFilterGainDb, BandInteractionSolver::kMaxFilterGainDb);
}

/** Solves a x = b in place (b becomes x) for the leading n x n block, by Gaussian elimination
    with partial pivoting. a is destroyed. False when a is singular. */
template <typename Matrix, typename Vector>
bool solveLinear (Matrix& a, Vector& b, int n) noexcept
{
    for (int col = 0; col < n; ++col)
    {
        int pivot = col;

        for (int row = col + 1; row < n; ++row)
            if (std::abs (a[(size_t) row][(size_t) col]) > std::abs (a[(size_t) pivot][(size_t) col]))
                pivot = row;

        if (! (std::abs (a[(size_t) pivot][(size_t) col]) > 1.0e-12))
            return false;

        if (pivot != col)
        {
            std::swap (a[(size_t) pivot], a[(size_t) col]);
            std::swap (b[(size_t) pivot], b[(size_t) col]);
        }

        const auto& pivotRow = a[(size_t) col];
        const double inversePivot = 1.0 / pivotRow[(size_t) col];

        for (int row = col + 1; row < n; ++row)
        {
            auto& target = a[(size_t) row];
            const double factor = target[(size_t) col] * inversePivot;

            if (factor == 0.0)
                continue;

            for (int j = col; j < n; ++j)
                target[(size_t) j] -= factor * pivotRow[(size_t) j];

            b[(size_t) row] -= factor * b[(size_t) col];
        }
    }

    for (int row = n - 1; row >= 0; --row)
    {
        double sum = b[(size_t) row];

        for (int j = row + 1; j < n; ++j)
            sum -= a[(size_t) row][(size_t) j] * b[(size_t) j];

        b[(size_t) row] = sum / a[(size_t) row][(size_t) row];
    }

    return true;
}

/** Factorises the leading n x n block of a in place into L U with partial pivoting (L's unit
    diagonal implied, its multipliers below the diagonal; pivots[col] the row swapped into
    col). False when a is singular. */
template <typename Matrix, typename Pivots>
bool factorise (Matrix& a, Pivots& pivots, int n) noexcept
{
    for (int col = 0; col < n; ++col)
    {
        int pivot = col;

        for (int row = col + 1; row < n; ++row)
            if (std::abs (a[(size_t) row][(size_t) col]) > std::abs (a[(size_t) pivot][(size_t) col]))
                pivot = row;

        pivots[(size_t) col] = pivot;

        if (! (std::abs (a[(size_t) pivot][(size_t) col]) > 1.0e-12))
            return false;

        if (pivot != col)
            std::swap (a[(size_t) pivot], a[(size_t) col]);

        const auto& pivotRow = a[(size_t) col];
        const double inversePivot = 1.0 / pivotRow[(size_t) col];

        for (int row = col + 1; row < n; ++row)
        {
            auto& target = a[(size_t) row];
            const double factor = target[(size_t) col] * inversePivot;
            target[(size_t) col] = factor;

            if (factor == 0.0)
                continue;

            for (int j = col + 1; j < n; ++j)
                target[(size_t) j] -= factor * pivotRow[(size_t) j];
        }
    }

    return true;
}

/** Solves a x = b in place (b becomes x) with the factors from factorise(). */
template <typename Matrix, typename Pivots, typename Vector>
void solveFactorised (const Matrix& lu, const Pivots& pivots, Vector& b, int n) noexcept
{
    for (int col = 0; col < n; ++col)
    {
        if (pivots[(size_t) col] != col)
            std::swap (b[(size_t) pivots[(size_t) col]], b[(size_t) col]);

        const double value = b[(size_t) col];

        if (value != 0.0)
            for (int row = col + 1; row < n; ++row)
                b[(size_t) row] -= lu[(size_t) row][(size_t) col] * value;
    }

    for (int row = n - 1; row >= 0; --row)
    {
        double sum = b[(size_t) row];

        for (int j = row + 1; j < n; ++j)
            sum -= lu[(size_t) row][(size_t) j] * b[(size_t) j];

        b[(size_t) row] = sum / lu[(size_t) row][(size_t) row];
    }
}

/** y = a x for the leading n x n block. */
template <typename Matrix, typename Vector>
Vector multiply (const Matrix& a, const Vector& x, int n) noexcept
{
    Vector y {};

    for (int row = 0; row < n; ++row)
    {
        double sum = 0.0;

        for (int j = 0; j < n; ++j)
            sum += a[(size_t) row][(size_t) j] * x[(size_t) j];

        y[(size_t) row] = sum;
    }

    return y;
}
} // namespace

BandInteractionSolver::BandInteractionSolver()
{
    // Gives the tables valid contents from construction, so a solve before the first explicit
    // prepare() still works.
    prepare (44100.0, 1.2);
}

void BandInteractionSolver::prepare (double newSampleRate, double newQ, bool compensateWarping) noexcept
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    q = newQ > 0.0 && std::isfinite (newQ) ? newQ : 1.2;

    numActive = 0;

    for (int band = 0; band < kNumBands; ++band)
    {
        const double frequency = exactBandCentreFrequency (band);
        active[(size_t) band] = FilterDesign::isBelowNyquist (sampleRate, frequency);

        if (active[(size_t) band])
            activeBands[(size_t) numActive++] = band;
    }

    std::array<double, kNumBands> centrePhi {};

    for (int i = 0; i < numActive; ++i)
    {
        const double w0 = 2.0 * kPi * exactBandCentreFrequency (activeBands[(size_t) i]) / sampleRate;
        const double halfSine = std::sin (0.5 * w0);
        const double bellQ = compensateWarping ? FilterDesign::warpCompensatedQ (sampleRate, exactBandCentreFrequency (activeBands[(size_t) i]), q) : q;
        const double alpha = std::sin (w0) / (2.0 * bellQ);
        centrePhi[(size_t) i] = halfSine * halfSine;
        bellPhi[(size_t) i] = centrePhi[(size_t) i];
        bellAlphaSquared[(size_t) i] = alpha * alpha;
    }

    for (int k = 0; k < numActive; ++k)
    {
        const double phi = centrePhi[(size_t) k];

        for (int m = 0; m < numActive; ++m)
        {
            const double distance = phi - bellPhi[(size_t) m];
            uByBell[(size_t) m][(size_t) k] = distance * distance;
            vByBell[(size_t) m][(size_t) k] = bellAlphaSquared[(size_t) m] * phi * (1.0 - phi);
        }
    }

    // Interaction matrix: the response at each centre of each bell alone at the reference
    // gain, per dB of that gain; its inverse maps a curve to a first set of filter gains.
    Matrix interaction {};

    for (int m = 0; m < numActive; ++m)
    {
        Vector gains {};
        gains[(size_t) m] = kReferenceGainDb;
        Vector response {};
        evaluate (gains, response, nullptr);

        for (int k = 0; k < numActive; ++k)
            interaction[(size_t) k][(size_t) m] = response[(size_t) k] / kReferenceGainDb;
    }

    initialGuessValid = numActive > 0;

    for (int column = 0; column < numActive && initialGuessValid; ++column)
    {
        Matrix a = interaction;
        Vector unit {};
        unit[(size_t) column] = 1.0;
        initialGuessValid = solveLinear (a, unit, numActive);

        for (int row = 0; row < numActive; ++row)
            initialGuess[(size_t) row][(size_t) column] = unit[(size_t) row];
    }
}

void BandInteractionSolver::evaluate (const Vector& gains, Vector& responseDb, Matrix* jacobian) const noexcept
{
    // Bell by bell, each multiplying its factor into every centre's product: the centres are
    // independent, so the inner loop runs four or eight of them to a vector.
    Vector product;
    product.fill (1.0);

    for (int m = 0; m < numActive; ++m)
    {
        const double x = gainFactor (gains[(size_t) m]);
        const auto& um = uByBell[(size_t) m];
        const auto& vm = vByBell[(size_t) m];

        if (jacobian != nullptr)
        {
            for (int k = 0; k < numActive; ++k)
            {
                const double numerator = um[(size_t) k] + vm[(size_t) k] * x;
                const double denominator = um[(size_t) k] * x + vm[(size_t) k];
                const double inverse = 1.0 / (numerator * denominator);
                product[(size_t) k] *= x * numerator * numerator * inverse;

                // d(dB) / d(gain dB) = (v x / numerator + v / denominator) / 2: 1 at the bell's
                // own centre, falling towards 0 far from it.
                (*jacobian)[(size_t) k][(size_t) m] = 0.5 * vm[(size_t) k] * (x * denominator + numerator) * inverse;
            }
        }
        else
        {
            for (int k = 0; k < numActive; ++k)
            {
                const double numerator = um[(size_t) k] + vm[(size_t) k] * x;
                const double denominator = um[(size_t) k] * x + vm[(size_t) k];
                product[(size_t) k] *= x * numerator / denominator;
            }
        }
    }

    // Each bell contributes at most a factor of 10^(2 x 30 / 20) either way, so the product of
    // 24 stays far inside the range of a double.
    for (int k = 0; k < numActive; ++k)
        responseDb[(size_t) k] = 10.0 * std::log10 (product[(size_t) k]);
}

BandInteractionSolver::Vector BandInteractionSolver::activeTargets (const BandGains& targetsDb) const noexcept
{
    Vector target {};

    for (int k = 0; k < numActive; ++k)
    {
        const float value = targetsDb[(size_t) activeBands[(size_t) k]];
        target[(size_t) k] = std::isfinite (value) ? clampGain ((double) value) : 0.0;
    }

    return target;
}

BandInteractionSolver::Result BandInteractionSolver::solve (const BandGains& targetsDb, FilterGains& filterGainsDb, Linearisation* linearisation) const noexcept
{
    filterGainsDb.fill (0.0);

    if (numActive == 0)
        return {};

    const Vector target = activeTargets (targetsDb);
    Vector best {};

    if (initialGuessValid)
    {
        for (int m = 0; m < numActive; ++m)
        {
            double sum = 0.0;

            for (int k = 0; k < numActive; ++k)
                sum += initialGuess[(size_t) m][(size_t) k] * target[(size_t) k];

            best[(size_t) m] = clampGain (sum);
        }
    }

    return refine (target, best, filterGainsDb, linearisation);
}

BandInteractionSolver::Result BandInteractionSolver::solveFrom (const BandGains& targetsDb, const BandGains& previousTargetsDb, FilterGains& filterGainsDb, Linearisation* linearisation) const noexcept
{
    if (numActive == 0 || ! initialGuessValid)
        return solve (targetsDb, filterGainsDb, linearisation);

    const Vector target = activeTargets (targetsDb);
    const Vector previous = activeTargets (previousTargetsDb);
    const bool linearised = linearisation != nullptr && linearisation->valid && linearisation->numActive == numActive;
    Vector change {};

    for (int k = 0; k < numActive; ++k)
        change[(size_t) k] = target[(size_t) k] - previous[(size_t) k];

    // The inverse Jacobian near the old answer maps the change of the targets to the change of
    // the gains better than the interaction matrix at the reference gain does.
    change = multiply (linearised ? linearisation->inverse : initialGuess, change, numActive);
    Vector best {};

    for (int m = 0; m < numActive; ++m)
    {
        const double sum = filterGainsDb[(size_t) activeBands[(size_t) m]] + change[(size_t) m];

        if (! std::isfinite (sum))
            return solve (targetsDb, filterGainsDb, linearisation);

        best[(size_t) m] = clampGain (sum);
    }

    filterGainsDb.fill (0.0);
    return linearised ? quasiNewton (target, best, filterGainsDb, *linearisation) : refine (target, best, filterGainsDb, linearisation);
}

BandInteractionSolver::Result BandInteractionSolver::quasiNewton (const Vector& target, Vector best, FilterGains& filterGainsDb, Linearisation& linearisation) const noexcept
{
    Result result;
    Vector closest = best; // the point of the smallest error so far, where Newton takes over
    double lastSquares = 0.0;

    for (int steps = 0;; ++steps)
    {
        Vector response {};
        evaluate (best, response, nullptr);
        ++result.evaluations;

        // Broyden's update of the inverse from the move since the last point evaluated, so
        // that it maps that change of the response onto that change of the gains. A move too
        // small to measure the response's change by would only add rounding.
        Vector gainChange {}, responseChange {};
        double responseChangeSquared = 0.0;

        for (int k = 0; k < numActive; ++k)
        {
            gainChange[(size_t) k] = best[(size_t) k] - linearisation.gains[(size_t) k];
            responseChange[(size_t) k] = response[(size_t) k] - linearisation.response[(size_t) k];
            responseChangeSquared += responseChange[(size_t) k] * responseChange[(size_t) k];
        }

        if (responseChangeSquared > 1.0e-14)
        {
            const Vector predicted = multiply (linearisation.inverse, responseChange, numActive);

            for (int m = 0; m < numActive; ++m)
            {
                const double miss = (gainChange[(size_t) m] - predicted[(size_t) m]) / responseChangeSquared;
                auto& row = linearisation.inverse[(size_t) m];

                for (int k = 0; k < numActive; ++k)
                    row[(size_t) k] += miss * responseChange[(size_t) k];
            }
        }

        linearisation.gains = best;
        linearisation.response = response;

        Vector step {};
        double squares = 0.0, maxError = 0.0;

        for (int k = 0; k < numActive; ++k)
        {
            step[(size_t) k] = target[(size_t) k] - response[(size_t) k];
            squares += step[(size_t) k] * step[(size_t) k];
            maxError = std::max (maxError, std::abs (step[(size_t) k]));
        }

        if (maxError <= kToleranceDb)
        {
            for (int m = 0; m < numActive; ++m)
                filterGainsDb[(size_t) activeBands[(size_t) m]] = best[(size_t) m];

            result.maxErrorDb = maxError;
            return result;
        }

        // An inverse that has drifted from the answer's shows as a step that no longer
        // quarters the squared error (halves the error): Newton's method takes over from here.
        if (steps > 0 && ! (squares < 0.25 * lastSquares))
        {
            if (squares < lastSquares)
                closest = best;

            break;
        }

        closest = best;

        if (steps == kMaxQuasiNewtonSteps || ! std::isfinite (squares))
            break;

        lastSquares = squares;
        step = multiply (linearisation.inverse, step, numActive);

        for (int m = 0; m < numActive; ++m)
            best[(size_t) m] = clampGain (best[(size_t) m] + step[(size_t) m]);
    }

    const Result newton = refine (target, closest, filterGainsDb, &linearisation);
    result.evaluations += newton.evaluations;
    result.maxErrorDb = newton.maxErrorDb;
    return result;
}

BandInteractionSolver::Result BandInteractionSolver::refine (const Vector& target, Vector best, FilterGains& filterGainsDb, Linearisation* linearisation) const noexcept
{
    Result result;
    Vector response {};
    Matrix jacobian;
    evaluate (best, response, &jacobian);
    ++result.evaluations;

    auto errorOf = [&] (const Vector& responseDb, double& maxError) {
        double sumOfSquares = 0.0;
        maxError = 0.0;

        for (int k = 0; k < numActive; ++k)
        {
            const double error = responseDb[(size_t) k] - target[(size_t) k];
            sumOfSquares += error * error;
            maxError = std::max (maxError, std::abs (error));
        }

        return sumOfSquares;
    };

    double bestMaxError = 0.0;
    double bestSquares = errorOf (response, bestMaxError);
    Matrix lastFactors;
    std::array<int, kNumBands> lastPivots {};
    bool factorised = false;

    while (bestMaxError > kToleranceDb && result.evaluations < kMaxEvaluations)
    {
        Vector step {};

        for (int k = 0; k < numActive; ++k)
            step[(size_t) k] = target[(size_t) k] - response[(size_t) k];

        std::array<int, kNumBands> pivots {};

        if (! factorise (jacobian, pivots, numActive))
        {
            if (linearisation != nullptr)
                linearisation->valid = false;

            break;
        }

        solveFactorised (jacobian, pivots, step, numActive);

        if (linearisation != nullptr)
        {
            lastFactors = jacobian;
            lastPivots = pivots;
            factorised = true;
        }

        // Newton's step, halved until it lowers the squared error; the bound on the gains
        // turns an unreachable curve into a step that stops improving, which ends the solve.
        bool improved = false;
        double scale = 1.0;

        while (! improved && result.evaluations < kMaxEvaluations)
        {
            Vector trial {};

            for (int m = 0; m < numActive; ++m)
                trial[(size_t) m] = clampGain (best[(size_t) m] + scale * step[(size_t) m]);

            // evaluate() writes every element used of the response and the Jacobian.
            Vector trialResponse;
            Matrix trialJacobian;
            evaluate (trial, trialResponse, &trialJacobian);
            ++result.evaluations;

            double trialMaxError = 0.0;
            const double trialSquares = errorOf (trialResponse, trialMaxError);

            if (trialSquares < bestSquares)
            {
                improved = true;
                best = trial;
                response = trialResponse;
                jacobian = trialJacobian;
                bestSquares = trialSquares;
                bestMaxError = trialMaxError;
            }
            else
            {
                scale *= 0.5;

                if (scale < 0.1)
                    break;
            }
        }

        if (! improved)
            break;
    }

    for (int m = 0; m < numActive; ++m)
        filterGainsDb[(size_t) activeBands[(size_t) m]] = best[(size_t) m];

    result.maxErrorDb = bestMaxError;

    // The inverse of the last Jacobian factorised, near the answer, for the next solveFrom().
    // A solve that needed no step keeps the inverse it had, now about the new point.
    if (linearisation != nullptr && (factorised || (linearisation->valid && linearisation->numActive == numActive)))
    {
        if (factorised)
        {
            for (int column = 0; column < numActive; ++column)
            {
                Vector unit {};
                unit[(size_t) column] = 1.0;
                solveFactorised (lastFactors, lastPivots, unit, numActive);

                for (int row = 0; row < numActive; ++row)
                    linearisation->inverse[(size_t) row][(size_t) column] = unit[(size_t) row];
            }
        }

        linearisation->gains = best;
        linearisation->response = response;
        linearisation->numActive = numActive;
        linearisation->valid = true;
    }

    return result;
}

double BandInteractionSolver::chainResponseDb (const FilterGains& filterGainsDb, double frequency) const noexcept
{
    // The negated test catches NaN along with negative frequencies.
    if (! (frequency >= 0.0) || frequency >= 0.5 * sampleRate)
        return 0.0;

    const double halfSine = std::sin (kPi * frequency / sampleRate);
    const double phi = halfSine * halfSine;
    double product = 1.0;

    for (int m = 0; m < numActive; ++m)
    {
        // Gains are bounded as in solve(), so passing 40 dB shows the response for 30 dB.
        const double x = gainFactor (clampGain (filterGainsDb[(size_t) activeBands[(size_t) m]]));
        const double distance = phi - bellPhi[(size_t) m];
        const double uu = distance * distance;
        const double vv = bellAlphaSquared[(size_t) m] * phi * (1.0 - phi);
        const double denominator = uu * x + vv;

        // Skips a bell whose terms are both zero or whose gain is NaN, instead of spoiling the
        // whole product. At 0 Hz vv is 0 and the ratio becomes 1, so bells leave that point at 0
        // dB.
        if (denominator > 0.0)
            product *= x * (uu + vv * x) / denominator;
    }

    return product > 0.0 ? 10.0 * std::log10 (product) : 0.0;
}
