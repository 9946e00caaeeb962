#include "engine/BoundedXml.h"

#include "engine/TextDecoding.h"

#include <cstring>
#include <string>

namespace
{
/** A forward-only reader over the UTF-8 bytes of the text. Every character the shape rules
    look at is ASCII, and no byte of a multi-byte UTF-8 sequence is ASCII, so working on bytes
    sees the same structure the parser sees. */
class XmlShapeScanner
{
public:
    XmlShapeScanner (const char* text, size_t length, int maxDepthToUse)
        : data (text)
        , size (length)
        , maxDepth (maxDepthToUse)
    {
    }

    /** Mirrors the parser's own reading: a declaration and comments before the root, then
        the root element. Whatever follows the root is never read by the parser either. */
    bool accepts()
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
                break;
            }
        }

        if (! startsWith ("<") || startsWith ("</") || startsWith ("<!"))
            return false;

        return readElement();
    }

private:
    /** The root element and everything inside it, without recursion: `depth` is the number
        of elements open at the current position, which is how deep the parser's recursion
        will be there. */
    bool readElement()
    {
        int depth = 0;

        for (;;)
        {
            if (startsWith ("</"))
            {
                pos += 2;

                if (! readName())
                    return false;

                skipWhiteSpace();

                if (! consume ('>'))
                    return false;

                if (--depth == 0)
                    return true;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!"))
            {
                // A DOCTYPE or other declaration: never written by the plug-in, and the
                // parser's entity expansion would otherwise apply.
                return false;
            }
            else if (startsWith ("<"))
            {
                ++pos;

                if (++depth > maxDepth)
                    return false;

                bool selfClosing = false;

                if (! readTag (selfClosing))
                    return false;

                if (selfClosing && --depth == 0)
                    return true;
            }
            else if (pos >= size)
            {
                return false;
            }
            else if (! readText())
            {
                return false;
            }
        }
    }

    /** After "<": the name, then name="value" pairs, then "/>" or ">". */
    bool readTag (bool& selfClosing)
    {
        if (! readName())
            return false;

        for (;;)
        {
            skipWhiteSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                selfClosing = true;
                return true;
            }

            if (consume ('>'))
                return true;

            if (! readName())
                return false;

            skipWhiteSpace();

            if (! consume ('='))
                return false;

            skipWhiteSpace();

            if (! readQuoted())
                return false;
        }
    }

    bool readQuoted()
    {
        if (pos >= size || (data[pos] != '"' && data[pos] != '\''))
            return false;

        const auto quote = data[pos++];

        while (pos < size && data[pos] != quote)
        {
            if (data[pos] == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        return consume (quote);
    }

    /** Character data up to the next "<". */
    bool readText()
    {
        while (pos < size && data[pos] != '<')
        {
            if (data[pos] == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        return true;
    }

    /** Only the five predefined entities and character references of up to 8 digits: for
        anything else the parser searches for the next ";" wherever it is,
        which would read the structure differently from this scanner. */
    bool readEntity()
    {
        ++pos; // '&'

        for (auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (name))
            {
                pos += std::strlen (name);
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

        // Any value: the framework writes what it read, even a reference to no character, and
        // only where the reference ends matters to the structure.
        juce::ignoreUnused (code);
        return digits > 0 && consume (';');
    }

    /** The parser's identifier characters, limited to ASCII. */
    bool readName()
    {
        const auto start = pos;

        while (pos < size)
        {
            const auto c = data[pos];
            const bool identifier = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                    || c == '_' || c == '-' || c == ':' || c == '.';

            if (! identifier)
                break;

            ++pos;
        }

        return pos > start;
    }

    void skipWhiteSpace()
    {
        while (pos < size && (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\n' || data[pos] == '\r'))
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

        return false;
    }

    const char* data;
    size_t size;
    size_t pos = 0;
    int maxDepth;
};
} // namespace

bool isXmlWithinLimits (const juce::String& text, const XmlLimits& limits)
{
    const auto bytes = text.getNumBytesAsUTF8();

    if ((juce::int64) bytes > limits.maxBytes)
        return false;

    return XmlShapeScanner (text.toRawUTF8(), bytes, limits.maxDepth).accepts();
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
    if (! isXmlWithinLimits (wellFormed, limits))
        return {};

    return juce::parseXML (wellFormed);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, const XmlLimits& limits)
{
    return parseWellFormedXml (wellFormedUtf8Text (text.toRawUTF8(), text.getNumBytesAsUTF8()), limits);
}

std::unique_ptr<juce::XmlElement> parseBoundedXmlFile (const juce::File& file, const XmlLimits& limits)
{
    if (! file.existsAsFile() || file.getSize() > limits.maxBytes)
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();

    // UTF-16 with its byte-order mark is converted by the framework; anything else is read as
    // UTF-8 (after its own mark, if any).
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        return parseBoundedXml (decodeTextBytes (data, size), limits);

    const size_t skip = (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf) ? 3 : 0;
    return parseWellFormedXml (wellFormedUtf8Text (reinterpret_cast<const char*> (data) + skip, size - skip), limits);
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
