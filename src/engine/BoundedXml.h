#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reading XML that comes from outside the plug-in (a host's project, settings.xml): the
    framework's parser recurses once per nesting level, so a document nested tens of
    thousands of levels deep overflows the stack of whichever thread reads it, and its DTD
    support would expand entities and even read other files. Every such document therefore
    passes a size bound and a strict shape check before the parser sees it.

    The check accepts what the framework itself writes (a declaration, elements with quoted
    attributes, text, comments, CDATA) and refuses anything else, in particular a DOCTYPE,
    so its count of the nesting depth is the depth the parser will reach. */
struct XmlLimits
{
    /** The plug-in's own documents are two or three levels deep. */
    int maxDepth = 16;

    /** Bytes of UTF-8 text; ours are a few kilobytes. */
    juce::int64 maxBytes = 1024 * 1024;
};

/** Whether `text` is XML of the accepted shape, no deeper than `limits.maxDepth` and no
    longer than `limits.maxBytes`. Linear in the length of the text, no recursion. */
bool isXmlWithinLimits (const juce::String& text, const XmlLimits& limits = {});

/** The parsed document, or nothing when the text is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, const XmlLimits& limits = {});

/** The same for a file; a file larger than the limit is refused before it is read. */
std::unique_ptr<juce::XmlElement> parseBoundedXmlFile (const juce::File& file, const XmlLimits& limits = {});

/** The counterpart of `juce::AudioProcessor::getXmlFromBinary` (the framework's state-chunk
    format: a magic number, a length, then UTF-8 XML), with the bounds above. */
std::unique_ptr<juce::XmlElement> boundedXmlFromBinary (const void* data, int sizeInBytes, const XmlLimits& limits = {});
