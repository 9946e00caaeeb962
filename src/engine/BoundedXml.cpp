#include "engine/BoundedXml.h"

#include <cstring>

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

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, const XmlLimits& limits)
{
    if (! isXmlWithinLimits (text, limits))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseBoundedXmlFile (const juce::File& file, const XmlLimits& limits)
{
    if (! file.existsAsFile() || file.getSize() > limits.maxBytes)
        return {};

    return parseBoundedXml (file.loadFileAsString(), limits);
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

    return parseBoundedXml (juce::String::fromUTF8 (static_cast<const char*> (data) + headerSize, (int) length), limits);
}
