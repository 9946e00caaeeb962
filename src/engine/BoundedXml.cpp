#include "engine/BoundedXml.h"

#include "engine/GuardedFileRead.h"
#include "engine/TextDecoding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
/** Reads the plug-in's own kind of XML from outside text and builds the elements itself,
    forward only, in one pass, with an explicit stack instead of recursion. The framework's
    parser is never given outside text: it recurses once per nesting level, expands DTD
    entities (and would read other files for them), and loops forever on a processing
    instruction inside an element followed by text (it skips the instruction to look ahead,
    sees text, rolls back to the instruction and stops there again).

    Accepted: an optional declaration and comments before the root, then one root element with
    quoted attributes, nested elements, text with the five predefined entities and character
    references, comments and CDATA. Refused: a DOCTYPE or any other "<!", a processing
    instruction inside the root, an unknown entity, a duplicate attribute, a closing tag that
    does not match, anything unterminated. Whatever follows the root is never read.

    Every character the structure depends on is ASCII and no byte of a multi-byte UTF-8
    sequence is ASCII, so reading bytes sees the same structure a character reader sees; the
    text has been repaired to well-formed UTF-8 before it arrives here. */
class BoundedXmlReader
{
public:
    BoundedXmlReader (const char* text, size_t length, const XmlLimits& limitsToUse)
        : data (text)
        , size (length)
        , limits (limitsToUse)
    {
    }

    std::unique_ptr<juce::XmlElement> read()
    {
        if ((juce::int64) size > limits.maxBytes || ! skipProlog())
            return {};

        if (! (startsWith ("<") && isNameStart (peek (1))))
            return {};

        return readRootElement();
    }

private:
    /** The plug-in's own documents hold a few dozen attributes on the root at most; the cap
        keeps the per-attribute duplicate search (and the framework's own linear attribute
        lookups afterwards) from growing quadratically with the input. */
    static constexpr int maxAttributesPerElement = 256;

    /** Whitespace, the declaration (or other processing instructions) and comments before
        the root. */
    bool skipProlog()
    {
        for (;;)
        {
            skipWhiteSpace();

            if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** The root and everything inside it. `open` holds the elements not yet closed, so its
        size is the current depth. */
    std::unique_ptr<juce::XmlElement> readRootElement()
    {
        std::unique_ptr<juce::XmlElement> root;
        std::vector<juce::XmlElement*> open;
        std::string text;

        for (;;)
        {
            if (startsWith ("</"))
            {
                pos += 2;

                if (open.empty())
                    return {};

                flushText (*open.back(), text);
                const auto name = readName();

                if (name.isEmpty() || name != open.back()->getTagName())
                    return {};

                skipWhiteSpace();

                if (! consume ('>'))
                    return {};

                open.pop_back();

                if (open.empty())
                    return root;
            }
            else if (startsWith ("<!--"))
            {
                // A comment inside text leaves the text one piece, as the framework reads it.
                if (! skipPast ("-->"))
                    return {};
            }
            else if (startsWith ("<![CDATA["))
            {
                pos += 9;
                const auto start = pos;

                if (open.empty() || ! skipPast ("]]>"))
                    return {};

                flushText (*open.back(), text);
                open.back()->addChildElement (juce::XmlElement::createTextElement (fromUtf8 (data + start, pos - 3 - start)));
            }
            else if (startsWith ("<"))
            {
                ++pos;

                if ((int) open.size() >= limits.maxDepth || ! isNameStart (peek (0)))
                    return {};

                const auto name = readName();
                auto element = std::make_unique<juce::XmlElement> (name);
                bool selfClosing = false;

                if (! readAttributes (*element, selfClosing))
                    return {};

                auto* added = element.get();

                if (open.empty())
                {
                    root = std::move (element);
                }
                else
                {
                    flushText (*open.back(), text);
                    open.back()->addChildElement (element.release());
                }

                if (! selfClosing)
                    open.push_back (added);
                else if (open.empty())
                    return root;
            }
            else if (pos >= size)
            {
                return {};
            }
            else if (data[pos] == '&')
            {
                if (! readReference (text))
                    return {};
            }
            else
            {
                text += data[pos++];
            }
        }
    }

    /** After the tag's name: name="value" pairs, then "/>" or ">". */
    bool readAttributes (juce::XmlElement& element, bool& selfClosing)
    {
        for (int count = 0;; ++count)
        {
            const auto afterName = pos;
            skipWhiteSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                selfClosing = true;
                return true;
            }

            if (consume ('>'))
                return true;

            // Attributes are separated from the name and from each other by white space.
            if (pos == afterName || count >= maxAttributesPerElement || ! isNameStart (peek (0)))
                return false;

            const auto name = readName();
            skipWhiteSpace();

            if (! consume ('='))
                return false;

            skipWhiteSpace();
            juce::String value;

            if (! readQuoted (value) || element.hasAttribute (name))
                return false;

            element.setAttribute (juce::Identifier (name), value);
        }
    }

    bool readQuoted (juce::String& value)
    {
        if (pos >= size || (data[pos] != '"' && data[pos] != '\''))
            return false;

        const auto quote = data[pos++];
        std::string bytes;

        while (pos < size && data[pos] != quote)
        {
            if (data[pos] == '<')
                return false;

            if (data[pos] == '&')
            {
                if (! readReference (bytes))
                    return false;
            }
            else
            {
                bytes += data[pos++];
            }
        }

        if (! consume (quote))
            return false;

        value = fromUtf8 (bytes.data(), bytes.size());
        return true;
    }

    /** One of the five predefined entities or a character reference of up to 8 digits,
        appended to `out` as UTF-8. A reference to something that is no character (the
        framework writes such references back from bad text) becomes '?'. */
    bool readReference (std::string& out)
    {
        ++pos; // '&'

        static constexpr struct
        {
            const char* name;
            char character;
        } predefined[] = { { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' } };

        for (const auto& entity : predefined)
        {
            if (startsWith (entity.name))
            {
                pos += std::strlen (entity.name);
                out += entity.character;
                return true;
            }
        }

        if (! consume ('#'))
            return false;

        const bool hex = consume ('x') || consume ('X');
        juce::int64 code = 0;
        int digits = 0;

        while (pos < size && data[pos] != ';')
        {
            const auto value = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) data[pos])
                                   : (data[pos] >= '0' && data[pos] <= '9' ? data[pos] - '0' : -1);

            if (value < 0 || ++digits > 8)
                return false;

            code = code * (hex ? 16 : 10) + value;
            ++pos;
        }

        if (digits == 0 || ! consume (';'))
            return false;

        const bool isCharacter = code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
        const auto character = isCharacter ? (juce::juce_wchar) code : (juce::juce_wchar) '?';
        char encoded[8] = {};
        juce::CharPointer_UTF8 (encoded).write (character);
        out.append (encoded, juce::CharPointer_UTF8::getBytesRequiredFor (character));
        return true;
    }

    /** Text gathered since the last tag becomes a text element of `parent` unless it is only
        white space, as the framework's parser does by default. */
    static void flushText (juce::XmlElement& parent, std::string& text)
    {
        const bool meaningful = std::any_of (text.begin(), text.end(), [] (char c) { return ! isWhiteSpace (c); });

        if (meaningful)
            parent.addChildElement (juce::XmlElement::createTextElement (fromUtf8 (text.data(), text.size())));

        text.clear();
    }

    /** A name as the framework accepts for elements and attributes, limited to ASCII. */
    juce::String readName()
    {
        const auto start = pos;

        while (pos < size && isNameCharacter (data[pos]))
            ++pos;

        return juce::String (data + start, pos - start);
    }

    static bool isNameStart (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }

    static bool isNameCharacter (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    static bool isWhiteSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static juce::String fromUtf8 (const char* bytes, size_t length) { return juce::String::fromUTF8 (bytes, (int) length); }

    char peek (size_t offset) const noexcept { return pos + offset < size ? data[pos + offset] : '\0'; }

    void skipWhiteSpace()
    {
        while (pos < size && isWhiteSpace (data[pos]))
            ++pos;
    }

    bool startsWith (const char* text) const
    {
        const auto length = std::strlen (text);
        return size - pos >= length && std::memcmp (data + pos, text, length) == 0;
    }

    bool consume (char c)
    {
        if (pos < size && data[pos] == c)
        {
            ++pos;
            return true;
        }

        return false;
    }

    bool skipPast (const char* terminator)
    {
        const auto length = std::strlen (terminator);

        for (auto i = pos; i + length <= size; ++i)
        {
            if (std::memcmp (data + i, terminator, length) == 0)
            {
                pos = i + length;
                return true;
            }
        }

        pos = size;
        return false;
    }

    const char* data;
    size_t size;
    size_t pos = 0;
    XmlLimits limits;
};
} // namespace

bool isXmlWithinLimits (const juce::String& text, const XmlLimits& limits)
{
    return parseBoundedXml (text, limits) != nullptr;
}

namespace
{
/** Length of the well-formed UTF-8 sequence at `p` (RFC 3629), or 0 when it is not one. */
int utf8SequenceLength (const unsigned char* p, size_t available) noexcept
{
    const auto lead = p[0];

    if (lead < 0x80)
        return 1;

    int length = 0;
    unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;

    if ((size_t) length > available || p[1] < low || p[1] > high)
        return 0;

    for (int i = 2; i < length; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;

    return length;
}

/** The text of `size` bytes of UTF-8 with every byte that is not part of a well-formed
    sequence replaced by '?'. The framework's parser steps over a malformed sequence by its
    first byte alone while it measures with a different rule, and so reads past the end of
    the text (an entity after such bytes was enough); it only ever sees well-formed text. Built
    here rather than by the framework, whose UTF-8 reading asserts on malformed input. */
juce::String wellFormedUtf8Text (const char* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    std::string repaired;
    repaired.reserve (size);

    for (size_t i = 0; i < size;)
    {
        const auto length = bytes[i] == 0 ? 0 : utf8SequenceLength (bytes + i, size - i);

        if (length == 0)
        {
            repaired += '?';
            ++i;
            continue;
        }

        repaired.append (data + i, (size_t) length);
        i += (size_t) length;
    }

    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

std::unique_ptr<juce::XmlElement> parseWellFormedXml (const juce::String& wellFormed, const XmlLimits& limits)
{
    return BoundedXmlReader (wellFormed.toRawUTF8(), wellFormed.getNumBytesAsUTF8(), limits).read();
}
} // namespace

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, const XmlLimits& limits)
{
    return parseWellFormedXml (wellFormedUtf8Text (text.toRawUTF8(), text.getNumBytesAsUTF8()), limits);
}

std::unique_ptr<juce::XmlElement> parseBoundedXmlBytes (const void* bytes, size_t size, const XmlLimits& limits)
{
    if (bytes == nullptr || (juce::int64) size > limits.maxBytes)
        return {};

    const auto* data = static_cast<const unsigned char*> (bytes);

    // UTF-16 with its byte-order mark is converted by the framework; anything else is read as
    // UTF-8 (after its own mark, if any).
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        return parseBoundedXml (decodeTextBytes (data, size), limits);

    const size_t skip = (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf) ? 3 : 0;
    return parseWellFormedXml (wellFormedUtf8Text (reinterpret_cast<const char*> (data) + skip, size - skip), limits);
}

std::unique_ptr<juce::XmlElement> parseBoundedXmlFile (const juce::File& file, const XmlLimits& limits)
{
    const auto read = readGuardedFile (file, (size_t) std::max ((juce::int64) 0, limits.maxBytes));

    if (! read.ok())
        return {};

    return parseBoundedXmlBytes (read.bytes.getData(), read.bytes.getSize(), limits);
}

std::unique_ptr<juce::XmlElement> boundedXmlFromBinary (const void* data, int sizeInBytes, const XmlLimits& limits)
{
    // The framework's layout: a little-endian magic number, the text's length, the text.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto storedLength = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto length = std::min (storedLength, (juce::int64) sizeInBytes - headerSize);

    if (length <= 0 || length > limits.maxBytes)
        return {};

    return parseWellFormedXml (wellFormedUtf8Text (static_cast<const char*> (data) + headerSize, (size_t) length), limits);
}
