#include "engine/TextDecoding.h"

#include <limits>

juce::String decodeTextBytes (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    // The framework's sizes are ints; nothing read from outside comes near that.
    const auto length = (int) std::min (size, (size_t) std::numeric_limits<int>::max());

    if (length == 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        return {};

    return juce::String::createStringFromData (data, length);
}
