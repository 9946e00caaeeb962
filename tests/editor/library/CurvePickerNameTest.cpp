/*
 * Checks how a curve name is fitted into the picker's name area: fitCurvePickerName first shrinks
 * a bold font, and only at the smallest size cuts the text and adds dots. The tests follow that
 * order, from a name that fits at 13 pixels down to a width of zero. Limits are checked with
 * measureTextWidth instead of fixed glyph widths, so they follow whatever font is in use.
 */
#include "editor/library/CurvePickerButton.h"

#include <gtest/gtest.h>

// The name area of the picker at the default window size is 0.4 x (267 - 20) = 98.8 pixels,
// so the available width is 96.8.
namespace
{
constexpr float available = 96.8f;
}

TEST (CurvePickerName, AShortNameKeepsTheLargestFont)
{
    const auto fitted = fitCurvePickerName ("Studio", available);
    EXPECT_EQ (fitted.text, "Studio");
    EXPECT_FLOAT_EQ (fitted.font.getHeight(), 13.0f);
    EXPECT_TRUE (fitted.font.isBold());
}

TEST (CurvePickerName, ALongerNameShrinksInHalfPixelStepsUntilItFits)
{
    const juce::String name ("Studio Monitors");
    // The premise of the test: a name that fitted at 13 pixels would never shrink, and the checks
    // below would prove nothing.
    ASSERT_GT (measureTextWidth (juce::Font (13.0f, juce::Font::bold), name), available);

    const auto fitted = fitCurvePickerName (name, available);

    EXPECT_EQ (fitted.text, name);
    EXPECT_LT (fitted.font.getHeight(), 13.0f);
    EXPECT_GE (fitted.font.getHeight(), 9.5f);
    EXPECT_LE (std::ceil (measureTextWidth (fitted.font, name)), available);
    // An exact comparison works here because multiples of a half have no rounding error in a
    // float.
    EXPECT_FLOAT_EQ (std::fmod (fitted.font.getHeight(), 0.5f), 0.0f);

    // Half a pixel larger would not have fitted.
    const juce::Font larger (fitted.font.getHeight() + 0.5f, juce::Font::bold);
    EXPECT_GT (std::ceil (measureTextWidth (larger, name)), available);
}

TEST (CurvePickerName, ANameTooLongForTheSmallestFontIsCutWithDots)
{
    const juce::String name ("My Closed-Back Studio Headphones With The Velour Pads");
    const auto fitted = fitCurvePickerName (name, available);

    EXPECT_FLOAT_EQ (fitted.font.getHeight(), 9.5f);
    EXPECT_TRUE (fitted.text.endsWith ("..."));
    EXPECT_TRUE (name.startsWith (fitted.text.dropLastCharacters (3)));
    // A cut name is held to whole pixels, so 96.8 counts as 96.
    EXPECT_LE (measureTextWidth (fitted.font, fitted.text), std::floor (available));

    // One more character would not have fitted.
    const auto oneMore = name.substring (0, fitted.text.length() - 3 + 1) + "...";
    // A result of 20 characters holds 17 of the name plus 3 dots, so oneMore would keep 18.
    EXPECT_GT (measureTextWidth (fitted.font, oneMore), std::floor (available));
}

TEST (CurvePickerName, NoRoomAtAllLeavesOnlyTheDots)
{
    EXPECT_EQ (fitCurvePickerName ("Anything", 0.0f).text, "...");
}

TEST (CurvePickerName, CutsWhereRemovingOneCharacterAtATimeWould)
{
    // The cut as first written: drop the last character until the rest with "..." fits.
    const auto cutOneByOne = [] (const juce::Font& font, juce::String kept, float limit) {
        // The loop also ends on an empty string, so a width too small for the dots themselves
        // still gives "...".
        while (kept.isNotEmpty() && measureTextWidth (font, kept + "...") > limit)
            kept = kept.dropLastCharacters (1);

        return kept + "...";
    };

    // The UTF-8 literal is in two pieces because an "e" straight after \x9f would be read as part
    // of the hex escape.
    const juce::String names[] = {
        "My Closed-Back Studio Headphones With The Velour Pads",
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
        "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        juce::String::fromUTF8 ("Kopfh\xc3\xb6rer mit gro\xc3\x9f"
                                "en Polstern und langem Kabel"),
        juce::String::repeatedString ("Mixed iW .,;|MWmw ", 15),
    };

    for (const auto& name : names)
    {
        for (const float width : { available, 40.0f, 12.0f, 250.0f })
        {
            const auto fitted = fitCurvePickerName (name, width);

            if (fitted.text == name)
                continue;

            // The reference cut reuses the fitted font, so only the place of the cut is compared,
            // not the choice of size.
            EXPECT_EQ (fitted.text, cutOneByOne (fitted.font, name, std::floor (width))) << name << " in " << width;
        }
    }
}

TEST (CurvePickerName, AFiftyThousandCharacterNameIsCutLikeAShortOne)
{
    // This name once took the window 90 seconds to fit; its cost is in bench/.
    const auto name = juce::String::repeatedString ("Studio Monitor ", 3334);
    // 15 characters x 3334 = 50010.
    ASSERT_GE (name.length(), 50000);

    const auto fitted = fitCurvePickerName (name, available);

    EXPECT_FLOAT_EQ (fitted.font.getHeight(), 9.5f);
    // The first 300 characters already overflow 96 pixels many times over, so both cuts must fall
    // at the same place.
    EXPECT_EQ (fitted.text, fitCurvePickerName (name.substring (0, 300), available).text);
}
