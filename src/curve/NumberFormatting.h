#pragma once

#include <juce_core/juce_core.h>

/** Fixed-point text with exactly `decimals` digits after a "." and no exponent or grouping,
    whatever locale the host process has installed; a negative value keeps its minus sign even
    when it rounds to zero ("-0.000000").

    juce::String (value, decimals) is not enough: its stream takes the process-wide C++ locale,
    so a host that installs a comma-decimal locale would make it write "0,750000", which reads
    back as 0. */
juce::String formatFixedPoint (double value, int decimals);
