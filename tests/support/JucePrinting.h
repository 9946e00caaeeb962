#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// Readable failure messages for the JUCE types the storage tests compare: GoogleTest finds
// these through argument-dependent lookup instead of dumping the objects' bytes.
namespace juce
{
inline void PrintTo (const String& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo (const File& file, std::ostream* os)
{
    *os << (file == File() ? std::string ("(no file)") : file.getFullPathName().toStdString());
}

inline void PrintTo (const StringArray& strings, std::ostream* os)
{
    *os << "{ ";

    for (const auto& s : strings)
        *os << '"' << s.toStdString() << "\" ";

    *os << "}";
}
} // namespace juce
