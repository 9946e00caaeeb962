/*
 * Checks a gate that stands in front of the framework's XML parser. Text is accepted or refused by
 * isXmlWithinLimits; parseBoundedXml and boundedXmlFromBinary return null for what is refused and
 * an element tree otherwise, the latter taking the text from a binary chunk. The optional last
 * argument holds the depth limit, then the size limit in bytes. The tests go both ways: what the
 * framework itself writes must still be read back unchanged, and malformed or oversized input must
 * stop before it is parsed.
 */
#include "engine/BoundedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// Builds balanced markup, so depth alone decides the verdict: 2 gives <a><a></a></a>.
juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}
} // namespace

TEST (BoundedXml, AcceptsWhatTheFrameworkWrites)
{
    // Every character that needs escaping, in attribute values and in text.
    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("prefHighContrast", 1);
    // The space after \x01 also ends that hex escape; a hex digit put there would become part of
    // it.
    root.setAttribute ("name", juce::String::fromUTF8 ("a<b>&\"c\"'d'\t\r\n\x01 \xc3\xa9"));
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("id", "band1");
    param->setAttribute ("value", -3.25);
    auto* inner = root.createNewChildElement ("DEEPER")->createNewChildElement ("TEXT");
    inner->addTextElement ("x < y && z > \"w\"");
    root.createNewChildElement ("EMPTY");

    const auto text = root.toString();
    ASSERT_TRUE (isXmlWithinLimits (text)) << text;

    const auto parsed = parseBoundedXml (text);
    ASSERT_NE (parsed, nullptr);
    // With false the order of attributes must match too, not just their names and values.
    EXPECT_TRUE (parsed->isEquivalentTo (&root, false));
}

TEST (BoundedXml, RefusesWhatCouldDriveTheParserTooDeepOrElsewhere)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };

    // Default depth is 16 with the root counted as level 1, so 5000 siblings under one root reach
    // only level 2. Tags inside comments and CDATA do not count. In the unknown entity row, a
    // plain reading ends x at the quote after &q and leaves the <b> tags inside y; a reader that
    // runs the reference on to the semicolon swallows that quote, and the same tags become markup.
    const Case cases[] = {
        { "at the depth limit", nested (16), true },
        { "one level over", nested (17), false },
        { "the host-chunk crash", nested (50000), false },
        { "self-closing siblings stay shallow", "<a>" + juce::String::repeatedString ("<b x='1'/>", 5000) + "</a>", true },
        { "comments, CDATA, declaration", "<?xml version=\"1.0\"?>\n<!-- c --><a><![CDATA[<b><b><b>]]><!-- <b><b> --><b/></a>", true },
        { "character references", "<a x=\"&#60;&#x3c;&lt;\">&#233;&amp;</a>", true },
        { "a DOCTYPE", "<!DOCTYPE a [<!ENTITY e \"<b><b>\">]><a>&e;</a>", false },
        { "an external DTD", "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a/>", false },
        { "an unknown entity hides a quote", "<a x=\"&q\" y=';\"<b><b><b>'></a>", false },
        { "an unquoted attribute", "<a x=1><b></b></a>", false },
        { "a stray quote in a tag", "<a x\"<b><b>\"></a>", false },
        { "a tag inside a tag", "<a <b>></a>", false },
        { "a gap after the angle bracket", "< a></a>", false },
        { "an unterminated comment", "<a><!-- </a>", false },
        { "an unterminated value", "<a x=\"1></a>", false },
        { "a reference to no character, as the framework writes bad UTF-8 back", "<a x=\"&#0;\">&#x110000;</a>", true },
        { "an overlong reference", "<a>&#000000065;</a>", false },
        { "a close before any open", "</a><a/>", false },
        { "text before the root", "x<a/>", false },
        { "no root", "   ", false },
        { "an unclosed root", "<a><b></b>", false },
        { "garbage after the root is never read", "<a/><<<!DOCTYPE", true },
        { "an instruction inside an element, then text (the framework's parser loops forever)", "<a><b/><?x?>=\"text\"</a>", false },
        { "an instruction inside an element, then an element", "<a><?x?><b/></a>", false },
        { "a stray instruction end in text", "<a>x ?> y</a>", true },
        { "a closing tag that does not match", "<a><b></a></b>", false },
        { "a duplicate attribute", "<a x=\"1\" x=\"2\"/>", false },
        { "attributes without white space between them", "<a x=\"1\"y=\"2\"/>", false },
        { "a name starting with a digit", "<a><1b/></a>", false },
    };

    // EXPECT rather than ASSERT, so one wrong verdict does not hide the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ (isXmlWithinLimits (c.text), c.accepted) << c.what;
}

TEST (BoundedXml, SizeLimitCountsUtf8Bytes)
{
    // 3 bytes of opening tag, 100 two-byte characters and 4 bytes of closing tag make 207. That is
    // only 107 characters, so a character count would wrongly pass the 206 limit below.
    const auto text = "<a>" + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100) + "</a>"; // 207 bytes

    EXPECT_TRUE (isXmlWithinLimits (text, { 16, 207 }));
    EXPECT_FALSE (isXmlWithinLimits (text, { 16, 206 }));
    EXPECT_EQ (parseBoundedXml (text, { 16, 206 }), nullptr);
}

TEST (BoundedXml, BinaryChunkInTheFrameworksLayout)
{
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("x", 1);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);

    const auto read = boundedXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&xml, false));

    // A length field larger than the chunk reads only what is there.
    auto lying = chunk;
    // The second 32-bit word holds the text length, stored little-endian. The change is made in a
    // copy because the checks below still need the intact chunk.
    static_cast<juce::uint32*> (lying.getData())[1] = juce::ByteOrder::swapIfBigEndian (0xffffffffu);
    EXPECT_NE (boundedXmlFromBinary (lying.getData(), (int) lying.getSize()), nullptr);

    // Eight bytes hold just the two header words, with no text behind them.
    EXPECT_EQ (boundedXmlFromBinary (chunk.getData(), 8), nullptr);
    EXPECT_EQ (boundedXmlFromBinary (nullptr, 100), nullptr);
    EXPECT_EQ (boundedXmlFromBinary ("not a chunk at all", 18), nullptr);
    // The root's name alone takes 10 bytes, so the whole element must exceed this limit.
    EXPECT_EQ (boundedXmlFromBinary (chunk.getData(), (int) chunk.getSize(), { 16, 10 }), nullptr);
}

// The framework's parser read past the end of such a text (an entity after malformed bytes);
// the sanitizer build replays the fuzzer's inputs, this shows what the user gets.
TEST (BoundedXml, MalformedUtf8BecomesQuestionMarksBeforeTheParserSeesIt)
{
    // Keep this an array: sizeof gives the text length plus its terminator, which the -1 below
    // removes. With a pointer it would give the pointer's size.
    const char text[] = "<PARAMETERS a=\"x\xff\xa2&amp;y\" b=\"\xe2\x82\xac\"/>";
    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt ((int) sizeof (text) - 1);
    chunk.write (text, sizeof (text) - 1);

    const auto xml = boundedXmlFromBinary (chunk.getData(), (int) chunk.getDataSize());
    ASSERT_NE (xml, nullptr);
    // Each bad byte turns into one question mark, and the entity after them is still decoded.
    EXPECT_EQ (xml->getStringAttribute ("a"), "x??&y");
    EXPECT_EQ (xml->getStringAttribute ("b"), juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac"))) << "well-formed text is kept";
}

TEST (BoundedXml, ReadsTextCdataAndReferencesAsTheFrameworkWrites)
{
    const auto xml = parseBoundedXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"&#233;&#x20AC;&#0;\">  <!-- c -->"
                                      "one &amp; <!-- c --> two<b/>  <![CDATA[<raw>]]></a>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("x"), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac?"))) << "a reference to no character reads '?'";
    // The comments do not split the text around them, so the children are one text, <b/> and the
    // CDATA text. The first text joins two leading spaces, "one & " and " two", hence the double
    // space after the ampersand.
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getText(), "  one &  two");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "b");
    EXPECT_EQ (xml->getChildElement (2)->getText(), "<raw>") << "white space alone between elements is dropped";
}

TEST (BoundedXml, AttributesPerElementAreBounded)
{
    // The tag stays open so that both endings can be tried on it. Names run from x0 to x255
    // because a repeated name would be refused for that reason instead.
    juce::String tag ("<a");

    for (int i = 0; i < 256; ++i)
        tag << " x" << i << "=\"1\"";

    EXPECT_TRUE (isXmlWithinLimits (tag + "/>"));
    // y is a new name, so it is the 257th attribute that causes the refusal, not a duplicate.
    EXPECT_FALSE (isXmlWithinLimits (tag + " y=\"1\"/>"));
}
