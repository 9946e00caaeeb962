#include "storage/AtomicFileReplace.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// What the replace asks of the file system, seen through stand-ins for fsync, fdatasync and
// rename that this test program puts in front of the C library's (a definition in the
// executable takes the place of the library's for every caller, JUCE's file code included),
// record each call and then make the real one.
namespace
{
struct Call
{
    std::string what; // "sync" or "rename"
    std::string path; // the synced file, or the file renamed
    std::string to;   // for a rename, the name it gets
};

std::mutex callsLock;
std::vector<Call> recordedCalls;
bool recording = false;
std::function<void (const std::string& from, const std::string& to)> beforeRename;

template <typename Function>
Function realFunction (const char* name)
{
    void* address = ::dlsym (RTLD_NEXT, name);
    Function function = nullptr;
    std::memcpy (&function, &address, sizeof (function));
    return function;
}

std::string canonical (const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath (path.c_str(), resolved) != nullptr ? std::string (resolved) : path;
}

/** A path whose file may not exist yet: its folder resolved, its name as given. */
std::string canonicalInFolder (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : canonical (path.substr (0, slash)) + path.substr (slash);
}

std::string pathOfDescriptor (int fd)
{
    char target[PATH_MAX];
    const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), target, sizeof (target) - 1);
    return length > 0 ? std::string (target, (size_t) length) : std::string();
}

void recordSync (int fd)
{
    std::lock_guard<std::mutex> guard (callsLock);

    if (recording)
        recordedCalls.push_back ({ "sync", pathOfDescriptor (fd), {} });
}

/** Records the calls made while it lives. */
struct CallRecorder
{
    CallRecorder()
    {
        std::lock_guard<std::mutex> guard (callsLock);
        recordedCalls.clear();
        recording = true;
    }

    ~CallRecorder()
    {
        std::lock_guard<std::mutex> guard (callsLock);
        recording = false;
        beforeRename = nullptr;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> guard (callsLock);
        return recordedCalls;
    }
};

std::string canonicalPath (const juce::File& file)
{
    return canonicalInFolder (file.getFullPathName().toStdString());
}

std::string readAll (int fd)
{
    std::string content;
    char chunk[4096];
    ssize_t got = 0;

    while ((got = ::read (fd, chunk, sizeof (chunk))) > 0)
        content.append (chunk, (size_t) got);

    return content;
}
} // namespace

extern "C" int fsync (int fd)
{
    static const auto real = realFunction<int (*) (int)> ("fsync");
    recordSync (fd);
    return real (fd);
}

extern "C" int fdatasync (int fd)
{
    static const auto real = realFunction<int (*) (int)> ("fdatasync");
    recordSync (fd);
    return real (fd);
}

extern "C" int rename (const char* from, const char* to)
{
    static const auto real = realFunction<int (*) (const char*, const char*)> ("rename");
    std::function<void (const std::string&, const std::string&)> hook;

    {
        std::lock_guard<std::mutex> guard (callsLock);

        if (recording)
        {
            recordedCalls.push_back ({ "rename", canonical (from), canonicalInFolder (to) });
            hook = beforeRename;
        }
    }

    if (hook)
        hook (canonical (from), canonicalInFolder (to));

    return real (from, to);
}

TEST (AtomicFileReplace, SyncsTheNewContentToDiskBeforeItRenamesItOverTheTarget)
{
    // After a power cut, a rename that reached the disk before the data did leaves the target
    // empty or half written: the old curve is gone and the new one is not there.
    TemporaryFolder temp;
    const auto target = temp.getChild ("Bass.svcurve");
    writeBytes (target, "name=Bass\r\n");

    CallRecorder recorder;
    ASSERT_TRUE (replaceFileWithText (target, "name=Bass\nband0=3.0\n"));
    const auto calls = recorder.calls();

    size_t renameOver = calls.size();

    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].what == "rename" && calls[i].to == canonicalPath (target))
            renameOver = i;

    ASSERT_LT (renameOver, calls.size()) << "the new content was not renamed over the target";
    const auto& written = calls[renameOver].path;
    EXPECT_NE (written, canonicalPath (target));

    bool syncedFirst = false;

    for (size_t i = 0; i < renameOver; ++i)
        syncedFirst = syncedFirst || (calls[i].what == "sync" && calls[i].path == written);

    EXPECT_TRUE (syncedFirst) << "the file renamed over the target (" << written << ") was not synced before the rename";
}

TEST (AtomicFileReplace, AReaderOfTheOldFileKeepsItWholeWhileItIsReplaced)
{
    // Another instance listing the library, or a host loading the curve, may have the file open
    // while this one saves. It must read the old content to its end, never a mix or a
    // truncated file, and the target holds the old content right up to the moment the new one
    // takes its place.
    TemporaryFolder temp;
    const auto target = temp.getChild ("Bass.svcurve");
    std::string old;

    for (int line = 0; old.size() < 20000; ++line)
        old += "band" + std::to_string (line % 24) + "=" + std::to_string (line) + ".5\r\n";

    writeBytes (target, old);
    const int reader = ::open (target.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (reader, 0);

    std::string targetAtRename = "(never renamed over)";
    CallRecorder recorder;
    beforeRename = [&] (const std::string&, const std::string& to) {
        if (to == canonicalPath (target))
            targetAtRename = readBytes (target);
    };

    ASSERT_TRUE (replaceFileWithText (target, "name=Bass\nband0=3.0\n"));

    EXPECT_EQ (readAll (reader), old) << "the reader saw the file change under it";
    ::close (reader);
    EXPECT_EQ (targetAtRename, old) << "the target changed before the new content was complete";
    EXPECT_EQ (readBytes (target), "name=Bass\r\nband0=3.0\r\n");
}
