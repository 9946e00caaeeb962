#pragma once

/** The responses a headphone can be calibrated toward, in dB at the eardrum against frequency,
    0 dB at 1 kHz. A headphone "on its target" puts this response at the listener's eardrum; the
    balanced band noise is levelled for such a headphone, so a node's value is the correction
    that headphone needs to reach the target.

    Sources (each from AutoEq's public copy of the published figures,
    github.com/jaakkopasanen/AutoEq, folder targets/):
    - Diffuse field: ISO 11904-2:2004's diffuse-field transfer to the eardrum, at the standard's
      third-octave frequencies ("diffuse_field_iso_11904-2.csv", which interpolates between
      them; these are its knots).
    - Harman over-ear 2018: Olive, Welti and Khonsaripour's target (AES convention papers 9919
      and 10069, 2017-2018), at sixth-octave steps ("Harman over-ear 2018.csv").
    Between the points the response is interpolated linearly in log frequency; outside 20 Hz to
    20 kHz the end values hold. */
namespace HeadphoneTarget
{
constexpr int kDiffuseField = 0;
constexpr int kHarmanOverEar2018 = 1;
constexpr int kNumTargets = 2;

constexpr int clampTarget (int target) noexcept
{
    return target < 0 ? 0 : (target >= kNumTargets ? kNumTargets - 1 : target);
}

/** The response in dB at a frequency (Hz); a target outside the range is clamped. */
double responseDb (int target, double frequency) noexcept;

/** The name the settings and the curve file show. */
const char* displayName (int target) noexcept;
} // namespace HeadphoneTarget
