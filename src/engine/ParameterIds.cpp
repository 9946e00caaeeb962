/*
 * Builds band IDs and names by appending the index, unpadded and unchecked.
 */
#include "engine/ParameterIds.h"

namespace ParameterIds
{
juce::String band (int index)
{
    return "band" + juce::String (index);
}

juce::String bandName (int index)
{
    return "Band " + juce::String (index);
}
} // namespace ParameterIds
