#pragma once

#include "engine/BandLayout.h"
#include "engine/LoudnessModel.h"
#include "engine/NoiseMode.h"

#include <vector>

/** The balanced band levels: for each band, how many dB over the reference's RMS its noise must
    play so that, through a headphone exactly on the chosen target, the band at 0 dB on its node
    is as loud as the reference. Loudness adds up across the ear's bands and RMS does not, so a
    band at the reference's RMS always sounds quieter: 8 dB in the midrange, 30 dB and more at
    the ends of the range.

    The spectra are the generator's own: white or pink from the pink filter, the band-pass
    sections for the band and width at the sample rate, levelled as the NoiseLeveller levels them
    (its gain clamp included), each shaped by the target's response at the eardrum (normalised to
    a mean of 0 dB over bands 8 to 18) and scaled so that the reference sits at the listening
    level's sound pressure level. The loudness model then finds, per band, the gain at which
    band and reference are equally loud.

    Computed on the message thread (a few tens of milliseconds for 24 bands); the audio thread
    only reads the result. */
namespace BandBalance
{
struct Settings
{
    double sampleRate = 44100.0;
    NoiseColour colour = NoiseColour::pink;
    BandNoiseWidth width = BandNoiseWidth::calibration;
    int target = 0;
    double referenceSpl = 75.0;
};

/** Mean square of the raw noise spread over frequency, as lines the loudness model reads (the
    intensity of each line is its share of the mean square). `bandIndex` below 0 gives the
    full-band reference. Frequencies run in 1/48-octave steps from 5 Hz to just below Nyquist. */
std::vector<LoudnessModel::Line> noiseLines (const Settings& settings, int bandIndex);

/** The same lines as heard at the eardrum: target response added, and scaled so that a
    mean square of `referenceMeanSquare` is at the settings' reference level. */
std::vector<LoudnessModel::Line> atEardrum (std::vector<LoudnessModel::Line> lines, const Settings& settings, double referenceMeanSquare);

/** The target's response in dB at a frequency, normalised over bands 8 to 18. */
double normalisedTargetDb (int target, double frequency);

/** The gain in dB (over the band's levelled RMS) at which each band is as loud as the reference. */
BandGains compute (const LoudnessModel& model, const Settings& settings);

/** The gain in dB by which `lines` (already at the eardrum) must be scaled to reach `loudness`
    sone, searched from `guessDb` within -40..+90 dB. */
double gainForLoudness (const LoudnessModel& model, const std::vector<LoudnessModel::Line>& lines, double loudness, double guessDb = 10.0);
} // namespace BandBalance
