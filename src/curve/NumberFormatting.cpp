/*
 * Writes the number through a local stream, which must get the classic locale before the value is
 * written.
 */
#include "curve/NumberFormatting.h"

#include <iomanip>
#include <locale>
#include <sstream>

juce::String formatFixedPoint (double value, int decimals)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (decimals) << value;
    return stream.str();
}
