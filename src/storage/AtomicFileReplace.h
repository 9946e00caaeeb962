#pragma once

#include <juce_core/juce_core.h>

/** Replaces the content of `target` with `text` as UTF-8 without a byte-order mark, every line
    feed written as CR LF (CR LF pairs already in the text stay as they are).

    The text goes to a temporary file in the same folder first and is then renamed over the
    target, so the target holds either its old content or the complete new one, never a
    partial write. Returns false, leaving the target as it was, when the target is the empty
    file, a folder, or when the file system refuses the write or the rename. The parent folder
    must exist. */
bool replaceFileWithText (const juce::File& target, const juce::String& text);
