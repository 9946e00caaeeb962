#pragma once

#include "storage/CurveFile.h"

#include <gtest/gtest.h>

namespace testutils
{
/** What a curve file holds, as the lenient reader returns it. */
struct StoredValues
{
    juce::String name;
    BandGains gains {};
    float masterGain = 0.0f;
};

/** Reads a curve file, failing the test when it is not there. */
inline StoredValues readValues (const juce::File& file)
{
    StoredValues v;
    EXPECT_TRUE (readCurveValues (file, v.name, v.gains, v.masterGain)) << file.getFullPathName();
    return v;
}
} // namespace testutils
