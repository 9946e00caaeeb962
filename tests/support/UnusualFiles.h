#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace testutils
{
/** What can stand in the user's folders where the program expects one of its own files. */
enum class Intruder
{
    namedPipe,
    deviceLink,
    folder,
    emptyFile,
    hugeFile
};

constexpr Intruder allIntruders[] { Intruder::namedPipe, Intruder::deviceLink, Intruder::folder, Intruder::emptyFile, Intruder::hugeFile };

inline const char* intruderName (Intruder intruder)
{
    switch (intruder)
    {
        case Intruder::namedPipe:
            return "a named pipe";
        case Intruder::deviceLink:
            return "a link to /dev/zero";
        case Intruder::folder:
            return "a folder";
        case Intruder::emptyFile:
            return "an empty file";
        case Intruder::hugeFile:
            return "a 200 MB file";
    }
    return "";
}

/** Puts the intruder at `file`'s path, replacing whatever was there. The large file is
    sparse, so it costs no disk. */
inline void plantIntruder (Intruder intruder, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteRecursively();
    const auto* path = file.getFullPathName().toRawUTF8();

    switch (intruder)
    {
        case Intruder::namedPipe:
            ASSERT_EQ (mkfifo (path, 0644), 0);
            break;
        case Intruder::deviceLink:
            ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
            break;
        case Intruder::folder:
            ASSERT_TRUE (file.createDirectory());
            break;
        case Intruder::emptyFile:
            ASSERT_TRUE (file.create().wasOk());
            break;
        case Intruder::hugeFile:
            ASSERT_TRUE (file.create().wasOk());
            ASSERT_EQ (truncate (path, 200 * 1024 * 1024), 0);
            break;
    }
}

/** Whether the intruder still stands at `file`, as planted. */
inline bool intruderIsIntact (Intruder intruder, const juce::File& file)
{
    struct stat entry;

    if (lstat (file.getFullPathName().toRawUTF8(), &entry) != 0)
        return false;

    switch (intruder)
    {
        case Intruder::namedPipe:
            return S_ISFIFO (entry.st_mode);
        case Intruder::deviceLink:
            return S_ISLNK (entry.st_mode);
        case Intruder::folder:
            return S_ISDIR (entry.st_mode);
        case Intruder::emptyFile:
            return S_ISREG (entry.st_mode) && entry.st_size == 0;
        case Intruder::hugeFile:
            return S_ISREG (entry.st_mode) && entry.st_size == 200 * 1024 * 1024;
    }
    return false;
}
} // namespace testutils
