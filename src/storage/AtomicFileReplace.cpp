#include "storage/AtomicFileReplace.h"

#include "engine/GuardedFileRead.h"

#include <cerrno>

namespace
{
/** A name that no library listing picks up ("*.svcurve", "*.autosave"), so a temporary file
    left behind by a crash in the middle of a write never shows up as a curve. It is short
    whatever the target's name: a target whose own name is near the file system's limit must
    still be writable. */
juce::File temporaryFileBeside (const juce::File& target)
{
    const auto prefix = ".sv" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    return target.getParentDirectory().getNonexistentChildFile (prefix, ".tmp", false);
}

// Writes happen on the message thread; each thread keeps the cause of its own last failure.
thread_local FileWriteFailure lastFailure;

bool failed (int systemError)
{
    lastFailure = { systemError };
    return false;
}

/** errno right after the framework's stream reported a failure, which it takes from errno
    itself; 0 when that has been overwritten since (the message then names no cause). */
int currentError()
{
    return errno;
}
} // namespace

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    // JUCE's own replace deletes an empty folder that stands at the target to make room for
    // the file, so the check comes first.
    if (target == juce::File())
        return failed (ENOENT);

    if (target.isDirectory())
        return failed (EISDIR);

    juce::MemoryOutputStream bytes;

    if (! bytes.writeText (text, false, false, "\r\n"))
        return failed (ENOMEM);

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return failed (folder.exists() ? ENOTDIR : ENOENT);

    juce::TemporaryFile temporary (target, temporaryFileBeside (target));

    {
        errno = 0;
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return failed (currentError());

        // The flush syncs the data to disk before the rename makes it the target's content.
        if (bytes.getDataSize() > 0 && ! out.write (bytes.getData(), bytes.getDataSize()))
            return failed (currentError());

        errno = 0;
        out.flush();

        if (out.getStatus().failed())
            return failed (currentError());
    }

    errno = 0;

    if (! temporary.overwriteTargetFileWithTemporary())
        return failed (currentError());

    return true;
}

FileWriteFailure lastFileWriteFailure()
{
    return lastFailure;
}

juce::String describeFileWriteFailure (const FileWriteFailure& failure)
{
    const auto plain = [&failure]() -> juce::String {
        switch (failure.systemError)
        {
            case 0:
                return "the system gave no reason";
            case ENOSPC:
                return "the disk is full";
#ifdef EDQUOT
            case EDQUOT:
                return "the disk quota is used up";
#endif
            case EROFS:
                return "the folder is read-only";
            case EACCES:
            case EPERM:
                return "permission to write there was denied";
            case ENOTDIR:
                return "a part of the path is a file, not a folder";
            case ENOENT:
                return "the folder does not exist";
            case EISDIR:
                return "a folder stands in the file's place";
            case EIO:
                return "the disk reported an error";
            default:
                return systemErrorText (failure.systemError);
        }
    }();

    if (failure.systemError == 0)
        return plain;

    const auto system = systemErrorText (failure.systemError);
    return plain == system ? plain : plain + " (" + system + ")";
}

juce::String fileWriteFailureSentence()
{
    const auto cause = describeFileWriteFailure (lastFileWriteFailure());
    return cause.substring (0, 1).toUpperCase() + cause.substring (1) + ".";
}
