#include "storage/AtomicFileReplace.h"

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
} // namespace

bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    // JUCE's own replace deletes an empty folder that stands at the target to make room for
    // the file, so the check comes first.
    if (target == juce::File() || target.isDirectory())
        return false;

    juce::MemoryOutputStream bytes;

    if (! bytes.writeText (text, false, false, "\r\n"))
        return false;

    juce::TemporaryFile temporary (target, temporaryFileBeside (target));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        // The flush syncs the data to disk before the rename makes it the target's content.
        if (bytes.getDataSize() > 0 && ! out.write (bytes.getData(), bytes.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
