/*
 * Reads a file into memory with a cap on its size, turning away folders, pipes and devices, and
 * words the reason when that fails. Outside Windows the path is checked, opened without blocking
 * and checked again through the descriptor, and only then read in a loop that counts the bytes
 * itself. Failures come back in the result, as a problem with a kind or system error where one
 * applies, which describeFileReadProblem() turns into text.
 */
#include "engine/GuardedFileRead.h"

#include <cerrno>
#include <cstring>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
#if ! JUCE_WINDOWS
// Links do not show up here, since stat() and fstat() report what a link leads to. Sockets end up
// as other.
FileKind kindOf (mode_t mode)
{
    if (S_ISREG (mode))
        return FileKind::regular;

    if (S_ISDIR (mode))
        return FileKind::folder;

    if (S_ISFIFO (mode))
        return FileKind::namedPipe;

    if (S_ISCHR (mode) || S_ISBLK (mode))
        return FileKind::device;

    return FileKind::other;
}

FileReadResult refusedOpen (int error)
{
    FileReadResult result;
    result.systemError = error;
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either.
    // Other errors, such as a denied permission, count as unreadable and keep their number for the
    // message.
    result.problem = (error == ENOENT || error == ENOTDIR) ? FileReadProblem::missing : FileReadProblem::unreadable;
    return result;
}

FileReadResult notRegular (FileKind kind)
{
    FileReadResult result;
    result.problem = FileReadProblem::notRegularFile;
    result.kind = kind;
    return result;
}

// Closes the descriptor on every way out of the read. Copying is deleted because two copies would
// close the same number twice, and by then it could belong to another file.
struct Descriptor
{
    explicit Descriptor (int d)
        : fd (d)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int fd;
};
#endif
} // namespace

FileReadResult readGuardedFile (const juce::File& file, size_t maxBytes, OverLimit overLimit)
{
    if (file == juce::File())
        return {};

#if JUCE_WINDOWS
    // No named pipes or device links can stand in a folder here; the limit is still counted
    // while reading.
    if (file.isDirectory())
        return [] { FileReadResult r; r.problem = FileReadProblem::notRegularFile; r.kind = FileKind::folder; return r; }();

    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        FileReadResult result;
        result.problem = FileReadProblem::unreadable;
        return result;
    }

    FileReadResult result;
    result.kind = FileKind::regular;
    // Asks for one byte more than allowed: with a limit of 1000, getting 1001 bytes proves the
    // file too large, while 1000 or fewer is the whole file.
    in.readIntoMemoryBlock (result.bytes, (ssize_t) maxBytes + 1);

    if (result.bytes.getSize() > maxBytes)
    {
        if (overLimit == OverLimit::refuse)
        {
            result.bytes.reset();
            result.problem = FileReadProblem::tooLarge;
            return result;
        }

        // When going over the limit is not refused, the extra byte is cut off and the first
        // maxBytes bytes count as a success.
        result.bytes.setSize (maxBytes);
    }

    result.problem = FileReadProblem::none;
    return result;
#else
    const auto* path = file.getFullPathName().toRawUTF8();

    // A look at the path first spares opening a device at all (some do something when
    // opened); it decides nothing, since the entry can change before the open.
    struct stat info;

    if (::stat (path, &info) != 0)
        return refusedOpen (errno);

    if (! S_ISREG (info.st_mode))
        return notRegular (kindOf (info.st_mode));

    int fd = -1;

    // O_NONBLOCK keeps the open from waiting for a writer if a named pipe has taken the file's
    // place, O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later. An open interrupted by a signal is tried again.
    do
        fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return refusedOpen (errno);

    // Takes ownership straight after the open, before the next return. The errno passed to
    // refusedOpen() below is read before this destructor runs, so close() cannot replace it.
    const Descriptor descriptor (fd);

    // The descriptor is what is read, so its own type decides.
    if (::fstat (fd, &info) != 0)
        return refusedOpen (errno);

    if (! S_ISREG (info.st_mode))
        return notRegular (kindOf (info.st_mode));

    // Only the open needed to be non-blocking, so the flag is removed again before reading.
    if (const auto flags = ::fcntl (fd, F_GETFL); flags >= 0)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    FileReadResult result;
    result.kind = FileKind::regular;

    // One byte past the limit tells a file of exactly the limit from a larger one.
    const auto wanted = overLimit == OverLimit::refuse ? maxBytes + 1 : maxBytes;
    // The reported size only sets the first allocation and is not trusted as the length, since a
    // file can grow meanwhile or report 0 and still have content.
    const auto reported = info.st_size > 0 ? (size_t) info.st_size : (size_t) 0;
    result.bytes.ensureSize (std::min (wanted, std::max (reported, (size_t) 4096)));
    size_t total = 0;

    while (total < wanted)
    {
        // Grows to at least double, but not past the wanted count. A 10000-byte file under a 1 MB
        // limit fills its first 10000 bytes, grows to 20000, and the next read returns 0 and ends
        // the loop.
        if (result.bytes.getSize() < total + 1)
            result.bytes.ensureSize (std::min (wanted, std::max (total * 2, total + 4096)));

        // At least 1 here, because the block has just been grown past total. A request for 0 bytes
        // would return 0 and be taken for the end of the file.
        const auto room = std::min (result.bytes.getSize(), wanted) - total;
        const auto got = ::read (fd, static_cast<char*> (result.bytes.getData()) + total, room);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            // A fresh result, so the part already read is not handed over as if it were the file.
            FileReadResult failed;
            failed.problem = FileReadProblem::unreadable;
            failed.kind = FileKind::regular;
            failed.systemError = errno;
            return failed;
        }

        if (got == 0)
            break;

        // A read may return less than was asked for, so only a return of 0 ends the file, not a
        // short count.
        total += (size_t) got;
    }

    if (overLimit == OverLimit::refuse && total > maxBytes)
    {
        FileReadResult large;
        large.problem = FileReadProblem::tooLarge;
        large.kind = FileKind::regular;
        return large;
    }

    // Drops the spare room left by the growth, so that the block's size is the number of bytes
    // read.
    result.bytes.setSize (total);
    result.problem = FileReadProblem::none;
    return result;
#endif
}

juce::String systemErrorText (int error)
{
    return juce::String (std::strerror (error));
}

namespace
{
juce::String sizeText (size_t bytes)
{
    // A larger unit is used only when it divides evenly, so no limit is shown rounded: 65536
    // becomes 64 kB, but 1536 stays 1536 bytes.
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return juce::String ((juce::int64) (bytes / (1024 * 1024))) + " MB";

    if (bytes >= 1024 && bytes % 1024 == 0)
        return juce::String ((juce::int64) (bytes / 1024)) + " kB";

    return juce::String ((juce::int64) bytes) + " bytes";
}
} // namespace

// Gives a clause starting with "it" for the caller's own sentence, or an empty string when there
// was no problem. maxBytes has to be the limit the read was given, because the result does not
// carry it.
juce::String describeFileReadProblem (const FileReadResult& result, size_t maxBytes)
{
    switch (result.problem)
    {
        case FileReadProblem::none:
            return {};
        case FileReadProblem::missing:
            return "it does not exist";
        case FileReadProblem::tooLarge:
            return "it is larger than " + sizeText (maxBytes) + ", far more than the file can hold";
        case FileReadProblem::unreadable:
            return result.systemError != 0 ? "it could not be read (" + systemErrorText (result.systemError) + ")"
                                           : juce::String ("it could not be read");
        case FileReadProblem::notRegularFile:
            switch (result.kind)
            {
                case FileKind::folder:
                    return "it is a folder, not a file";
                case FileKind::namedPipe:
                    return "it is a named pipe, not a file";
                case FileKind::device:
                    return "it is a device, not a file";
                case FileKind::regular:
                case FileKind::other:
                    break;
            }
            return "it is not a regular file";
    }

    return {};
}
