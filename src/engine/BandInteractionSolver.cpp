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

constexpr double kDbPerNeper = 20.0 / 2.302585092994045684; // 20 / ln 10

double gainFactor (double gainDb) noexcept
{
    return std::exp (gainDb / kDbPerNeper); // 10^(gain / 20)
}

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
} // namespace

BandInteractionSolver::BandInteractionSolver()
{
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
            u[(size_t) k][(size_t) m] = distance * distance;
            v[(size_t) k][(size_t) m] = bellAlphaSquared[(size_t) m] * phi * (1.0 - phi);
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
    Vector factor {};

    for (int m = 0; m < numActive; ++m)
        factor[(size_t) m] = gainFactor (gains[(size_t) m]);

    for (int k = 0; k < numActive; ++k)
    {
        const auto& uk = u[(size_t) k];
        const auto& vk = v[(size_t) k];
        double product = 1.0;

        for (int m = 0; m < numActive; ++m)
        {
            const double x = factor[(size_t) m];
            const double numerator = uk[(size_t) m] + vk[(size_t) m] * x;
            const double denominator = uk[(size_t) m] * x + vk[(size_t) m];
            const double inverse = 1.0 / (numerator * denominator);
            product *= x * numerator * numerator * inverse;

            // d(dB) / d(gain dB) = (v x / numerator + v / denominator) / 2: 1 at the bell's own
            // centre, falling towards 0 far from it.
            if (jacobian != nullptr)
                (*jacobian)[(size_t) k][(size_t) m] = 0.5 * vk[(size_t) m] * (x * denominator + numerator) * inverse;
        }

        // Each bell contributes at most a factor of 10^(2 x 30 / 20) either way, so the product
        // of 24 stays far inside the range of a double.
        responseDb[(size_t) k] = 10.0 * std::log10 (product);
    }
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

BandInteractionSolver::Result BandInteractionSolver::solve (const BandGains& targetsDb, FilterGains& filterGainsDb) const noexcept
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

    return refine (target, best, filterGainsDb);
}

BandInteractionSolver::Result BandInteractionSolver::solveFrom (const BandGains& targetsDb, const BandGains& previousTargetsDb, FilterGains& filterGainsDb) const noexcept
{
    if (numActive == 0 || ! initialGuessValid)
        return solve (targetsDb, filterGainsDb);

    const Vector target = activeTargets (targetsDb);
    const Vector previous = activeTargets (previousTargetsDb);
    Vector best {};

    for (int m = 0; m < numActive; ++m)
    {
        double sum = filterGainsDb[(size_t) activeBands[(size_t) m]];

        if (! std::isfinite (sum))
            return solve (targetsDb, filterGainsDb);

        for (int k = 0; k < numActive; ++k)
            sum += initialGuess[(size_t) m][(size_t) k] * (target[(size_t) k] - previous[(size_t) k]);

        best[(size_t) m] = clampGain (sum);
    }

    filterGainsDb.fill (0.0);
    return refine (target, best, filterGainsDb);
}

BandInteractionSolver::Result BandInteractionSolver::refine (const Vector& target, Vector best, FilterGains& filterGainsDb) const noexcept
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

    while (bestMaxError > kToleranceDb && result.evaluations < kMaxEvaluations)
    {
        Vector step {};

        for (int k = 0; k < numActive; ++k)
            step[(size_t) k] = target[(size_t) k] - response[(size_t) k];

        if (! solveLinear (jacobian, step, numActive))
            break;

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
    return result;
}

double BandInteractionSolver::chainResponseDb (const FilterGains& filterGainsDb, double frequency) const noexcept
{
    if (! (frequency >= 0.0) || frequency >= 0.5 * sampleRate)
        return 0.0;

    const double halfSine = std::sin (kPi * frequency / sampleRate);
    const double phi = halfSine * halfSine;
    double product = 1.0;

    for (int m = 0; m < numActive; ++m)
    {
        const double x = gainFactor (clampGain (filterGainsDb[(size_t) activeBands[(size_t) m]]));
        const double distance = phi - bellPhi[(size_t) m];
        const double uu = distance * distance;
        const double vv = bellAlphaSquared[(size_t) m] * phi * (1.0 - phi);
        const double denominator = uu * x + vv;

        if (denominator > 0.0)
            product *= x * (uu + vv * x) / denominator;
    }

    return product > 0.0 ? 10.0 * std::log10 (product) : 0.0;
}
