#pragma once

#include <juce_core/juce_core.h>

/** Decodes the bytes of a text from outside (a file, a host's chunk) as
    `juce::String::createStringFromData` does: UTF-16 with its byte-order mark, otherwise UTF-8
    after its own mark, otherwise Windows-1252. Unlike the framework's call, it never reads past
    the given bytes: there, a text that is nothing but a UTF-8 byte-order mark reads the byte
    after it. */
juce::String decodeTextBytes (const void* data, size_t size);
