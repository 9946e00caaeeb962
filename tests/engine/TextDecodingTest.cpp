/*
 * Runs decodeTextBytes over short byte sequences, with and without byte-order marks, and compares
 * the result with the text expected for each. The inputs are plain vectors that are copied into
 * exact-size blocks just before the call.
 */
#include "engine/TextDecoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Each input sits in a heap block of exactly its size, so a read past it stops the test when
// built with AddressSanitizer.
TEST (TextDecoding, DecodesAsTheFrameworkDoesWithoutReadingPastTheBytes)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        juce::String expected;
    };

    // Two bytes of a mark are neither a whole mark nor valid UTF-8, so each is expected back as a
    // character of its own.
    const Case cases[] = {
        { "nothing", {}, {} },
        { "a UTF-8 byte-order mark alone", { 0xef, 0xbb, 0xbf }, {} },
        { "UTF-8 after its mark", { 0xef, 0xbb, 0xbf, 'C', 'a', 'f', 0xc3, 0xa9 }, juce::String::fromUTF8 ("Caf\xc3\xa9") },
        { "UTF-8 without a mark", { 'P', 'r', 'e' }, "Pre" },
        { "one byte", { 'x' }, "x" },
        { "two bytes of a mark", { 0xef, 0xbb }, juce::String::charToString (0xef) + juce::String::charToString (0xbb) },
        { "UTF-16 little-endian", { 0xff, 0xfe, 'Q', 0, '1', 0 }, "Q1" },
        { "UTF-16 big-endian", { 0xfe, 0xff, 0, 'Q', 0, '1' }, "Q1" },
        { "a UTF-16 mark alone", { 0xff, 0xfe }, {} },
        { "Windows-1252 when not UTF-8", { 'C', 'a', 'f', 0xe9 }, juce::String::fromUTF8 ("Caf\xc3\xa9") },
    };

    for (const auto& c : cases)
    {
        // The empty case passes a null pointer with length 0, so the decoder must not touch the
        // pointer then.
        const std::unique_ptr<unsigned char[]> block (c.bytes.empty() ? nullptr : new unsigned char[c.bytes.size()]);
        std::copy (c.bytes.begin(), c.bytes.end(), block.get());
        EXPECT_EQ (decodeTextBytes (block.get(), c.bytes.size()), c.expected) << c.name;
    }
}
