#pragma once

#include "storage/DataRoot.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

/** What a fuzz target requires of the code under test. A failed check aborts, which the fuzzer
    reports as a crash with the input that caused it. */
#define SONVEL_FUZZ_CHECK(condition)                                                                  \
    do                                                                                                \
    {                                                                                                 \
        if (! (condition))                                                                            \
        {                                                                                             \
            std::fprintf (stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                             \
        }                                                                                             \
    } while (false)

namespace fuzzsupport
{
/** An input that starts with these bytes stands for something other than a regular file,
    chosen by the byte after them: what a user's folder can hold in a file's place. The seeds
    hold one of each, so every target meets them and the fuzzer can reach them from others. */
constexpr char kIntruderMarker[] = "\0SV-intruder:";
constexpr size_t kIntruderMarkerLength = sizeof (kIntruderMarker) - 1;

/** 'p' a named pipe, 'z' a link to /dev/zero, 'd' a folder, 'h' a sparse file far larger than
    any reader's limit; nothing for an ordinary input. */
inline char intruderKind (const uint8_t* data, size_t size)
{
    if (size <= kIntruderMarkerLength || std::memcmp (data, kIntruderMarker, kIntruderMarkerLength) != 0)
        return 0;

    const auto kind = (char) data[kIntruderMarkerLength];
    return (kind == 'p' || kind == 'z' || kind == 'd' || kind == 'h') ? kind : 0;
}

/** Whether `writeInput` puts a regular file with the input's bytes in place. */
inline bool isRegularInput (const uint8_t* data, size_t size)
{
    return intruderKind (data, size) == 0;
}

/** Puts the input into `file` as it is, an empty input as an empty file; an intruder input
    (above) puts its pipe, link, folder or huge file there instead. */
inline bool writeInput (const juce::File& file, const uint8_t* data, size_t size)
{
    if (! file.deleteRecursively())
        return false;

    const auto* path = file.getFullPathName().toRawUTF8();

    switch (intruderKind (data, size))
    {
        case 'p':
            return ::mkfifo (path, 0644) == 0;
        case 'z':
            return juce::File ("/dev/zero").createSymbolicLink (file, true);
        case 'd':
            return file.createDirectory().wasOk();
        case 'h':
            return file.create().wasOk() && ::truncate (path, 64 * 1024 * 1024) == 0;
        default:
            break;
    }

    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    // An empty input comes with no buffer at all, which the stream must not be handed.
    if (size > 0 && ! out.write (data, size))
        return false;

    out.flush();
    return out.getStatus().wasOk();
}

inline bool isFiniteIn (float value, float low, float high)
{
    return std::isfinite (value) && value >= low && value <= high;
}

/** A folder of its own holding nothing but the data root, emptied before every input, so each input starts from the same files and every write the code
    makes can be checked to stay inside the root. */
class Workspace
{
public:
    Workspace()
        : folder (workspaceFolder())
        , root (folder.getChildFile (DataRoot::kProductFolderName))
        , userRootExisted (DataRoot::forCurrentUser().getFolder().exists())
    {
        // Temporary names (a file replaced beside its target) come from the system's random
        // numbers. The same sequence, and the same workspace path, on every run keep the paths
        // the code under test compares, and so the fuzzer's choices, the same from run to run.
        juce::Random::getSystemRandom().setSeed (1);
        folder.deleteRecursively();
    }

    ~Workspace() { folder.deleteRecursively(); }

    const DataRoot& getRoot() const noexcept { return root; }

    void reset() const
    {
        root.getFolder().deleteRecursively();
        SONVEL_FUZZ_CHECK (root.createFolderIfMissing());
    }

    /** Nothing beside the root in the workspace, and the real user's root neither created nor
        (when it did not exist) touched. */
    void checkNothingWrittenOutsideTheRoot() const
    {
        const auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
        SONVEL_FUZZ_CHECK (children.size() == 1 && children[0] == root.getFolder());
        SONVEL_FUZZ_CHECK (userRootExisted || ! DataRoot::forCurrentUser().getFolder().exists());
    }

    /** Whether `file` lies inside the root. */
    bool holds (const juce::File& file) const { return file.isAChildOf (root.getFolder()); }

private:
    /** One folder per program inside SONVEL_FUZZ_WORK_FOLDER, a folder the caller owns: the
        test suite's is in its build tree, a fixed path that keeps runs reproducible, and
        scripts/fuzz.sh makes a fresh one. So runs in two checkouts, or an exploration beside
        the suite, never empty each other's files. Without it (a target started by hand), a
        folder under the temporary folder named at random. */
    static juce::File workspaceFolder()
    {
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension();

        if (const char* given = std::getenv ("SONVEL_FUZZ_WORK_FOLDER"); given != nullptr && juce::File::isAbsolutePath (given))
            return juce::File (given).getChildFile ("workspace-" + program);

        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("sonvel-fuzz-" + program + "-" + juce::Uuid().toString());
    }

    juce::File folder;
    DataRoot root;
    bool userRootExisted;
};
} // namespace fuzzsupport
