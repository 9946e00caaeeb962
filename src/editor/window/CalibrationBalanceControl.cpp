/*
 * Keeps the processor's band levels in step with the open curve's calibration choice and the
 * prepared sample rate, and answers which bands can be matched by ear at that balance. A choice
 * arrives either handed over through `use` or, failing that, read once by the first `refresh`;
 * both end in `apply`, which recomputes only on a difference. The const queries read the
 * processor's current balance, so they describe a new choice only after `apply` has run.
 */
#include "editor/window/CalibrationBalanceControl.h"

#include "engine/NoiseMode.h"
#include "engine/ZadaruzorOvovadidedAudioProcessor.h"
#include "storage/CurveFile.h"

#include <algorithm>
#include <cmath>

CalibrationBalanceControl::CalibrationBalanceControl (ZadaruzorOvovadidedAudioProcessor& audioProcessor)
    : processor (audioProcessor)
{
}

bool CalibrationBalanceControl::use (const CalibrationChoice& newChoice)
{
    // Set here too, so that a later tick keeps this choice instead of reading one from the
    // document or the settings.
    settled = true;
    choice = newChoice;
    return apply();
}

bool CalibrationBalanceControl::refresh (const CurveDocument& document, const Preferences& settings)
{
    // Runs once per control: after that, edited settings no longer change the choice, and each
    // tick only checks whether the balance is still current.
    if (! settled)
    {
        settled = true;
        choice = document.hasActiveCurve() ? readCalibrationChoice (document.getActiveCurveFile())
                                           : CalibrationChoice::forNewCurve (settings.prefEnableEqualLoudness, settings.prefCalibrationTarget, settings.prefListeningLevel);
    }

    return apply();
}

bool CalibrationBalanceControl::apply()
{
    // Before the processor has a prepared rate the balance is computed for 44100 Hz; if it is then
    // prepared at 48000, the comparison below fails and the next tick recomputes.
    const double rate = processor.getPreparedSampleRate() > 0.0 ? processor.getPreparedSampleRate() : 44100.0;
    const auto& current = processor.getCalibrationBalance();

    // Exact comparisons, so the slightest change of level or rate recomputes. An unbalanced result
    // counts as current only with a reference scale of 0 dB.
    if (current.balanced == choice.balanced && current.target == choice.target && current.level == choice.level && current.sampleRate == rate
        && (current.balanced || current.referenceScaleDb == 0.0f))
        return false;

    // The loudness model runs here, on the message thread: a few hundred milliseconds for
    // every width and colour, once per choice.
    processor.setCalibrationBalance (CalibrationBalance::compute (rate, choice.balanced, choice.target, choice.level));
    return true;
}

MatchableBands::Mask CalibrationBalanceControl::bandsMatchedByEar (float masterLevel) const
{
    const int width = bandNoiseWidthIndex (processor.getControlBlock().bandNoiseWidth.load (std::memory_order_relaxed));
    // A missing parameter counts as colour 0, as does any value up to 0.5.
    const auto* colourValue = processor.getValueTreeState().getRawParameterValue ("noiseColor");
    const int colour = colourValue != nullptr && colourValue->load() > 0.5f ? 1 : 0;
    return MatchableBands::matchedByEar (processor.getCalibrationBalance(), width, colour, masterLevel);
}

std::array<int, kNumBands> CalibrationBalanceControl::comparisonBands() const
{
    const int width = bandNoiseWidthIndex (processor.getControlBlock().bandNoiseWidth.load (std::memory_order_relaxed));
    const auto* colourValue = processor.getValueTreeState().getRawParameterValue ("noiseColor");
    const int colour = colourValue != nullptr && colourValue->load() > 0.5f ? 1 : 0;
    std::array<int, kNumBands> comparisons {};

    for (int band = 0; band < kNumBands; ++band)
        comparisons[(size_t) band] = processor.getCalibrationBalance().comparisonBand (band, width, colour);

    return comparisons;
}

bool CalibrationBalanceControl::fillUnmatchableBands (CurveDocument& document, float masterLevel) const
{
    if (! processor.getCalibrationBalance().balanced || document.getWorkingEars().perEar)
        return false;

    const auto matchable = bandsMatchedByEar (masterLevel);

    // With every band matchable there is nothing to fill, and with none there is no neighbour to
    // take a value from.
    if (MatchableBands::all (matchable) || std::find (matchable.begin(), matchable.end(), true) == matchable.end())
        return false;

    BandGains shown {};

    for (int band = 0; band < kNumBands; ++band)
        shown[(size_t) band] = document.getBandValue (band);

    // Worked out from a copy taken before any write, so a band filled below does not influence the
    // next one.
    const auto filled = MatchableBands::fillFromNeighbours (shown, matchable);
    bool moved = false;

    for (int band = 0; band < kNumBands; ++band)
    {
        // Matchable bands are never written. A difference of 0.05 dB or less is left alone: 2.00
        // against 2.04 stays, against 2.10 it is replaced and reported as moved.
        if (! matchable[(size_t) band] && std::abs (filled[(size_t) band] - shown[(size_t) band]) > 0.05f)
        {
            document.setBandValue (band, filled[(size_t) band]);
            moved = true;
        }
    }

    return moved;
}
