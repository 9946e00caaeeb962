#include "engine/NumberParsing.h"

#include <limits>

namespace
{
constexpr int kMaxExponentDigits = 6;

bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

/** Whether the number at the start of `text` (as the framework would read it) has an exponent
    with more significant digits than kMaxExponentDigits. */
bool hasHugeExponent (juce::String::CharPointerType p)
{
    while (p.isWhitespace())
        ++p;

    if (*p == '+' || *p == '-')
        ++p;

    while (isDigit (*p) || *p == '.')
        ++p;

    if (*p != 'e' && *p != 'E')
        return false;

    ++p;

    if (*p == '+' || *p == '-')
        ++p;

    while (*p == '0')
        ++p;

    int digits = 0;

    for (; isDigit (*p); ++p)
        if (++digits > kMaxExponentDigits)
            return true;

    return false;
}
} // namespace

double readDoubleValue (const juce::String& text)
{
    if (hasHugeExponent (text.getCharPointer()))
        return std::numeric_limits<double>::quiet_NaN();

    return text.getDoubleValue();
}
