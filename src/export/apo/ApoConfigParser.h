#pragma once

#include "export/apo/ApoConfig.h"

#include <juce_core/juce_core.h>

/** Reads Equalizer APO configuration text, as measurement projects publish it per headphone
    ("ParametricEQ.txt", "GraphicEQ.txt") and as the Equalizer APO export writes it:

        # comment
        Preamp: -6.3 dB
        Filter 1: ON PK Fc 1,000 Hz Gain -3.5 dB Q 1.41
        Filter: OFF LSC Fc 105 Hz Gain 4 dB Q 0.7
        GraphicEQ: 20 -3.1; 21 -3.0; ...

    Leniently: commands and words in any case, "Filter" with or without a number, units
    optional, Q given as "Q q" or "BW Oct n", thousands separators in frequencies ("1,000"),
    a UTF-8 byte-order mark, LF, CR LF or CR line ends. Strictly where a wrong reading would
    change the sound: a line with anything it does not understand is skipped whole (and
    counted), never half-read, and no number that is not finite and in range gets through.

    Filter types: PK (peak), LS/LSC (low shelf), HS/HSC (high shelf), LP/LPQ (low-pass),
    HP/HPQ (high-pass), NO (notch). A missing Q means 0.7071, or 30 for a notch. The fixed-slope
    shelves ("LS 6dB"), band- and all-pass filters and every other command ("Include:",
    "Convolution:", ...) are skipped.

    `Channel:` selects the channels the Filter and GraphicEQ lines after it apply to, as in
    Equalizer APO: a list of "L", "R", "C", "SUB", "RL", "RR", "RC", "SL", "SR", "all" and
    1-based channel indices ("Channel: L", "Channel: 2 C", "Channel: all"). Lines before the
    first one apply to both ears. Of the channels only the left and right are headphones' ears:
    a line after "Channel: C" applies to neither and is counted apart
    (ApoConfig::otherChannelLines). A Channel line with a word that is not a channel is
    skipped, and the lines after it apply to neither ear until the next Channel line. The
    preamp is recorded whatever channels are selected (an import of the shape ignores it). */
class ApoConfigParser
{
public:
    /** Ranges a value must lie in for its line to be read. Filters must lie below Nyquist at
        the 48 kHz the imported response is computed at. */
    static constexpr double kMaxFilterFrequencyHz = 24000.0; // exclusive
    static constexpr double kMaxGraphicFrequencyHz = 100000.0;
    static constexpr double kMaxGainDb = 60.0;
    static constexpr double kMinQ = 0.01;
    static constexpr double kMaxQ = 100.0;
    static constexpr double kMaxBandwidthOctaves = 10.0;

    static ApoConfig parse (const juce::String& text);
};
