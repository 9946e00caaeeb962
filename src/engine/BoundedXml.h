#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reading XML that comes from outside the plug-in (a host's project, settings.xml). The
    framework's parser is never handed such text: it recurses once per nesting level (a
    document nested tens of thousands of levels deep overflows the stack), its DTD support
    expands entities and would read other files, and some malformed input (a processing
    instruction inside an element, followed by text) makes it loop forever. These functions
    read the documents with a reader of their own instead: one forward pass, no recursion,
    time linear in the size of the text, within a size and depth bound.

    The reader accepts what the framework itself writes (a declaration, elements with quoted
    attributes, text, comments, CDATA) and refuses anything else, in particular a DOCTYPE. */
struct XmlLimits
{
    /** The plug-in's own documents are two or three levels deep. */
    int maxDepth = 16;

    /** Bytes of UTF-8 text; ours are a few kilobytes. */
    juce::int64 maxBytes = 1024 * 1024;
};

/** Whether `text` is XML of the accepted shape, no deeper than `limits.maxDepth` and no
    longer than `limits.maxBytes`. */
bool isXmlWithinLimits (const juce::String& text, const XmlLimits& limits = {});

/** The parsed document, or nothing when the text is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, const XmlLimits& limits = {});

/** The same for the bytes of a document (UTF-8, or UTF-16 or UTF-8 with a byte-order mark). */
std::unique_ptr<juce::XmlElement> parseBoundedXmlBytes (const void* bytes, size_t size, const XmlLimits& limits = {});

/** The same for a file, read through `readGuardedFile`: a named pipe, a device, a folder or a
    file larger than the limit gives nothing, without waiting and without reading past it. */
std::unique_ptr<juce::XmlElement> parseBoundedXmlFile (const juce::File& file, const XmlLimits& limits = {});

/** The counterpart of `juce::AudioProcessor::getXmlFromBinary` (the framework's state-chunk
    format: a magic number, a length, then UTF-8 XML), with the bounds above. */
std::unique_ptr<juce::XmlElement> boundedXmlFromBinary (const void* data, int sizeInBytes, const XmlLimits& limits = {});
