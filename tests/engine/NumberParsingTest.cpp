#include "engine/NumberParsing.h"

#include <gtest/gtest.h>

#include <cmath>

// Built with UndefinedBehaviorSanitizer, a case that reached the framework's exponent loop
// with too many digits would stop the test.
TEST (NumberParsing, ReadsAsTheFrameworkDoesButRefusesExponentsBeyondAnyRange)
{
    struct Case
    {
        const char* text;
        double expected; // NaN: refused
    };

    const auto refused = std::nan ("");
    const Case cases[] = {
        { "1.5", 1.5 },
        { "  -2e3", -2000.0 },
        { "+3", 3.0 },
        { "4.25dB", 4.25 },
        { "1e0000000003", 1000.0 },
        { "7E+05", 700000.0 },
        { "", 0.0 },
        { "abc", 0.0 },
        { "1e9666666666", refused },
        { "-1e-9666666666", refused },
        { ".5e12345678901234567890", refused },
    };

    for (const auto& c : cases)
    {
        const auto value = readDoubleValue (c.text);

        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (value)) << c.text;
        else
            EXPECT_DOUBLE_EQ (value, c.expected) << c.text;
    }
}
