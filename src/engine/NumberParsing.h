#pragma once

#include <juce_core/juce_core.h>

/** Reads a number from outside text the way `juce::String::getDoubleValue` does (leading
    spaces skipped, reading stops at the first character that does not fit, no number reads
    as 0, locale-independent), except that a number whose exponent has more than six digits
    reads as NaN: the framework accumulates the exponent in an int, which overflows (undefined
    behaviour) on "1e9666666666". Such a number is out of any range anyway, and every caller
    already turns a non-finite value into its default. */
double readDoubleValue (const juce::String& text);
