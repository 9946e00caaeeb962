#pragma once

#include <juce_core/juce_core.h>

/** Reading a file that sits in the user's folders, where anything can stand in a file's place:
    a named pipe (opening it for reading waits for a writer that never comes), a link to a
    device (it reports a size of 0 and never ends), a folder, a file far larger than anything
    the program writes, or one it may not read.

    The file is opened without waiting (O_NONBLOCK) and judged by `fstat` on the opened
    descriptor, so what is read is what was checked: a check of the path before opening races
    with whatever replaces the file in between. Only regular files are read, and the limit is
    counted while reading, never taken from the size the file reports. Safe on any thread. */
enum class FileReadProblem
{
    none,
    missing,        // nothing at that path (or a link that leads nowhere)
    notRegularFile, // a folder, a named pipe, a device or a socket
    tooLarge,       // more than the reader's limit
    unreadable      // the system refused the open or the read; `systemError` says why
};

/** What stands at a path that is not a regular file, for the message that names it. */
enum class FileKind
{
    regular,
    folder,
    namedPipe,
    device,
    other
};

struct FileReadResult
{
    FileReadProblem problem = FileReadProblem::missing;
    FileKind kind = FileKind::other;
    int systemError = 0; // errno of a refused open or read
    juce::MemoryBlock bytes;

    bool ok() const noexcept { return problem == FileReadProblem::none; }
};

/** What a read does with a file larger than its limit. */
enum class OverLimit
{
    refuse,   // the file is not the program's: `tooLarge`, no bytes
    keepStart // only the first `maxBytes` matter (a listing that reads a header line)
};

/** The file's bytes, at most `maxBytes` of them. */
FileReadResult readGuardedFile (const juce::File& file, size_t maxBytes, OverLimit overLimit = OverLimit::refuse);

/** Why a read was refused, as a clause for a message: "it is a named pipe, not a file",
    "it is larger than 1 MB", "Permission denied". Empty for a read that succeeded. */
juce::String describeFileReadProblem (const FileReadResult& result, size_t maxBytes);

/** The system's text for an errno value ("No space left on device"). */
juce::String systemErrorText (int error);
