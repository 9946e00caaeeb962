#pragma once

#include <juce_core/juce_core.h>

/** Replaces the content of `target` with `text` as UTF-8 without a byte-order mark, every line
    feed written as CR LF (CR LF pairs already in the text stay as they are).

    The text goes to a temporary file in the same folder first and is then renamed over the
    target, so the target holds either its old content or the complete new one, never a
    partial write. Returns false, leaving the target as it was, when the target is the empty
    file, a folder, or when the file system refuses the write or the rename; the system's
    cause is then kept for the message (`lastFileWriteFailure`). The parent folder must
    exist. */
bool replaceFileWithText (const juce::File& target, const juce::String& text);

/** The cause of a failed write: the system's errno (ENOSPC, EROFS, EACCES, ENOTDIR, ...). */
struct FileWriteFailure
{
    int systemError = 0;
};

/** The cause of the most recent failed `replaceFileWithText` on the calling thread, for the
    message that reports it; a later success does not clear it. */
FileWriteFailure lastFileWriteFailure();

/** The cause in words, with the system's own text: "the disk is full (No space left on
    device)", "the folder is read-only (Read-only file system)". */
juce::String describeFileWriteFailure (const FileWriteFailure& failure);

/** `describeFileWriteFailure` of the last failure as a sentence of its own, for messages. */
juce::String fileWriteFailureSentence();
