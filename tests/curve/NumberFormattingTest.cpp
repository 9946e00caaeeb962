/*
 * Checks that numbers are written with a fixed count of decimals and a point, whatever the global
 * C++ locale. The same table runs twice, first under the current locale and then under one with a
 * decimal comma.
 */
#include "curve/NumberFormatting.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>

namespace
{
// With grouping in threes, a formatter that followed this locale would write 1234.5 as
// 1.234,500000.
struct CommaDecimalPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

struct Case
{
    double value;
    int decimals;
    const char* text;
};

// Covers rounding (93.245924 to 93.25), the sign kept on a value that rounds to zero, and the
// largest float written out without an exponent.
const Case cases[] = {
    { 0.0, 6, "0.000000" },
    { 1.5, 6, "1.500000" },
    { -0.25, 6, "-0.250000" },
    { -1.0e-7, 6, "-0.000000" },
    { (double) 0.1f, 6, "0.100000" },
    { 93.245924, 2, "93.25" },
    { 1234.5, 6, "1234.500000" },
    { 7.0, 1, "7.0" },
    { (double) std::numeric_limits<float>::max(), 6, "340282346638528859811704183484516925440.000000" },
};

void expectAllCases()
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (formatFixedPoint (c.value, c.decimals).toStdString(), c.text);
    }
}
} // namespace

TEST (NumberFormatting, WritesFixedPointWithADecimalPoint)
{
    expectAllCases();
}

TEST (NumberFormatting, IgnoresACommaDecimalLocaleInstalledByTheHost)
{
    // The locale takes ownership of the facet, so the `new` needs no delete. The global locale is
    // process-wide and must be put back for later tests.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimalPoint));
    expectAllCases();
    std::locale::global (previous);
}
