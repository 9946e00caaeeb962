#pragma once

#include "curve/EarGains.h"
#include "engine/BandLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <type_traits>

/** The sample rates a configuration export can be designed for: what system equalisers run at.
    The chain is exact only at its own rate (see ApoCorrectionChain), so the export window asks
    for the rate the equaliser runs at, 48 kHz unless the user picks another. */
constexpr std::array<int, 3> kConfigurationRates { 44100, 48000, 96000 };
constexpr int kDefaultConfigurationRate = 48000;

/** `rate` when it is one of kConfigurationRates, else kDefaultConfigurationRate. */
int validConfigurationRate (int rate) noexcept;

/** Export texts that a system-wide equaliser reads directly, made from the working curve as
    the plug-in's equaliser applies it at `sampleRate` (one of kConfigurationRates; no export
    smoothing or limit: these are not approximations to copy by hand, but the same
    correction). Both use "." as the decimal point whatever the locale, and bare line feeds.

    The Equalizer APO configuration (also what EasyEffects imports, where PK becomes its
    digital cookbook bell):
        # <curve name>: Sonvel correction, 24 peaking filters designed at 48000 Hz
        Preamp: -6.3 dB
        Filter 1: ON PK Fc 20.00 Hz Gain 1.45 dB Q 1.200
        ...
    An empty curve name prints as "Curve"; the comment line names the rate the filters are for. */
juce::String writeEqualizerApoExport (const juce::String& curveName,
                                      const BandGains& workingGains,
                                      int sampleRate = kDefaultConfigurationRate);

/** The Equalizer APO configuration of a curve that may hold a set of values for each ear. A
    linked curve gives the text above, byte for byte. A per-ear curve gives each ear its own 24
    filters in a `Channel:` section, after one preamp for both:
        # <curve name>: Sonvel correction, 24 peaking filters designed at 48000 Hz
        Preamp: -6.3 dB
        Channel: L
        Filter 1: ON PK Fc 20.00 Hz Gain 1.45 dB Q 1.200
        ...
        Channel: R
        Filter 1: ON PK Fc 20.00 Hz Gain 0.95 dB Q 1.200
        ...
    The preamp comes before the first `Channel:` line, so it applies to both channels. It is
    the louder ear's (the lower of the two each ear would need alone): neither ear's response
    goes above 0 dB, and both are lowered alike, so the balance between them is what the user
    set. */
juce::String writeEqualizerApoExportForEars (const juce::String& curveName,
                                             const EarGains& workingGains,
                                             int sampleRate = kDefaultConfigurationRate);

/** One line, "GraphicEQ: 20 -3.1; 21 -3.1; ... 20000 -5.0", for equalisers that take a list of
    points (Equalizer APO's GraphicEQ, Wavelet): the chain's response plus the preamp at
    kGraphicEqPoints log-spaced whole-number frequencies, one decimal, none above 0. The
    format has no separate preamp, so the preamp is inside every value. The line has no room for
    a comment, so the rate it was made for is shown only in the export window. */
juce::String writeGraphicEqExport (const BandGains& workingGains, int sampleRate = kDefaultConfigurationRate);

/** The GraphicEQ text of a curve that may hold a set of values for each ear. A linked curve
    gives the line above, byte for byte; a per-ear curve gives "Channel: L", the left ear's
    line, "Channel: R", the right ear's line. Both lines hold the same preamp, the louder ear's
    (as in writeEqualizerApoExportForEars), so they keep the level of one ear against the
    other. */
juce::String writeGraphicEqExportForEars (const EarGains& workingGains, int sampleRate = kDefaultConfigurationRate);

/** Lets a function taking EarGains be an overload of one taking BandGains. Both types are
    aggregates, so with two plain overloads a braced `{}` argument (a flat curve, as callers
    write it) would be ambiguous; a template parameter is never deduced from `{}`, so `{}`
    keeps meaning BandGains and an EarGains argument picks the template. */
template <typename Ears>
using IfEarGains = std::enable_if_t<std::is_same_v<Ears, EarGains>, int>;

/** writeEqualizerApoExportForEars as an overload of writeEqualizerApoExport. */
template <typename Ears, IfEarGains<Ears> = 0>
juce::String writeEqualizerApoExport (const juce::String& curveName, const Ears& workingGains, int sampleRate = kDefaultConfigurationRate)
{
    return writeEqualizerApoExportForEars (curveName, workingGains, sampleRate);
}

/** writeGraphicEqExportForEars as an overload of writeGraphicEqExport. */
template <typename Ears, IfEarGains<Ears> = 0>
juce::String writeGraphicEqExport (const Ears& workingGains, int sampleRate = kDefaultConfigurationRate)
{
    return writeGraphicEqExportForEars (workingGains, sampleRate);
}

/** The points divide each step between neighbouring band centres into six equal steps on a
    log axis, so every band centre is a point: a reader that interpolates between points
    (Equalizer APO, our own import) meets each band value where it was set, however steep
    the curve around it. 139 points, about 0.07 octave apart. */
constexpr int kGraphicEqPointsPerBand = 6;
constexpr int kGraphicEqPoints = (kNumBands - 1) * kGraphicEqPointsPerBand + 1;

/** The whole-number frequencies of the GraphicEQ line, 20 Hz to 20 kHz; every one differs from
    the one before, since the points are more than 1 Hz apart from 20 Hz on. */
int graphicEqFrequency (int point) noexcept;
