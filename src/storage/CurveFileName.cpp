#include "storage/CurveFileName.h"

#include <cwctype>
#include <vector>

#if ! JUCE_WINDOWS
#include <clocale>
#if JUCE_MAC || JUCE_IOS
#include <xlocale.h>
#endif
#endif

namespace
{
#if JUCE_WINDOWS
// The Windows runtime classifies wide characters by the Unicode tables in every locale.
bool isLetterOrDigitChar (juce::juce_wchar c)
{
    return iswalnum ((wint_t) c) != 0;
}

bool isWhiteSpaceChar (juce::juce_wchar c)
{
    return iswspace ((wint_t) c) != 0;
}
#else
/** The process's locale belongs to the host, and many hosts leave it at "C", in which the
    wide-character tests know only ASCII letters: "Café" would then name "Caf_.svcurve" in one
    host and "Café.svcurve" in another, and neither would find the other's curve. A UTF-8
    locale of our own gives the same answer everywhere. */
locale_t unicodeCharacterLocale()
{
    static const locale_t locale = [] {
        for (auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
            if (auto l = newlocale (LC_CTYPE_MASK, name, (locale_t) nullptr))
                return l;

        return (locale_t) nullptr;
    }();

    return locale;
}

bool isLetterOrDigitChar (juce::juce_wchar c)
{
    if (auto locale = unicodeCharacterLocale())
        return iswalnum_l ((wint_t) c, locale) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

bool isWhiteSpaceChar (juce::juce_wchar c)
{
    if (auto locale = unicodeCharacterLocale())
        return iswspace_l ((wint_t) c, locale) != 0;

    return juce::CharacterFunctions::isWhitespace (c);
}
#endif

void trimWhiteSpace (std::vector<juce::juce_wchar>& chars)
{
    while (! chars.empty() && isWhiteSpaceChar (chars.back()))
        chars.pop_back();

    size_t start = 0;

    while (start < chars.size() && isWhiteSpaceChar (chars[start]))
        ++start;

    chars.erase (chars.begin(), chars.begin() + (std::ptrdiff_t) start);
}

bool isKeptInFileName (juce::juce_wchar c)
{
    return isLetterOrDigitChar (c) || c == ' ' || c == '-' || c == '.' || c == '_';
}
} // namespace

namespace
{
juce::String sanitizedStem (const juce::String& name)
{
    std::vector<juce::juce_wchar> chars;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    trimWhiteSpace (chars);

    if (chars.empty())
        return "Curve";

    for (auto& c : chars)
        if (! isKeptInFileName (c))
            c = '_';

    trimWhiteSpace (chars);
    chars.push_back (0);

    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}
} // namespace

juce::String fitToUtf8Bytes (const juce::String& stem, int maxBytes)
{
    if ((int) stem.getNumBytesAsUTF8() <= maxBytes)
        return stem;

    juce::String result;
    int bytes = 0;

    for (auto p = stem.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);

        if (bytes + size > maxBytes)
            break;

        result += c;
        bytes += size;
    }

    return result.trimEnd();
}

juce::String sanitizeCurveFileName (const juce::String& name)
{
    const auto stem = fitToUtf8Bytes (sanitizedStem (name), kMaxCurveFileStemBytes);
    return stem.isEmpty() ? juce::String ("Curve") : stem;
}

bool curveNameFitsFileNames (const juce::String& name)
{
    return (int) sanitizedStem (name).getNumBytesAsUTF8() <= kMaxCurveFileStemBytes;
}
