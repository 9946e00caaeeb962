#include "engine/UserLockFile.h"

#include <cstdlib>

#if SONVEL_LOCK_FOLDER_FROM_ENVIRONMENT
namespace
{
juce::File lockFolderFromEnvironment()
{
    const char* folder = std::getenv ("SONVEL_TEST_LOCK_FOLDER");

    if (folder == nullptr || ! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder);
}
} // namespace
#endif

juce::File UserLockFile::lockFolder()
{
#if SONVEL_LOCK_FOLDER_FROM_ENVIRONMENT
    if (const auto injected = lockFolderFromEnvironment(); injected != juce::File())
        return injected;
#endif

#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
#else
    // The folder JUCE's own InterProcessLock uses on POSIX, so the lock sits where it always
    // has for installed versions.
    juce::File folder ("/var/tmp");

    if (! folder.isDirectory())
        folder = juce::File ("/tmp");

    return folder;
#endif
}

#if JUCE_WINDOWS

// A named mutex, not a file: JUCE's lock is sound here. The per-user name keeps accounts
// apart as on POSIX.
UserLockFile::UserLockFile (const juce::File& file)
{
    auto lock = std::make_unique<juce::InterProcessLock> (file.getFileName());

    if (lock->enter (0))
    {
        windowsLock = std::move (lock);
        handle = 0;
    }
}

UserLockFile::~UserLockFile() = default;

juce::File UserLockFile::fileForCurrentUser (const juce::String& lockName)
{
    return lockFolder().getChildFile (lockName + "." + juce::SystemStats::getLogonName());
}

#else

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

UserLockFile::UserLockFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // The holder of a lock may remove its file (a renamed or deleted curve's lock). Whoever
    // opened the file before that gets the lock on a file no longer in the folder, which the
    // next opener never sees; so the lock counts only on the file still at the path, and a
    // removed one is opened afresh. A few turns cover a removal between opening and locking.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        // O_NOFOLLOW: a link another account planted under our name is refused, not followed.
        const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (fd < 0)
            return;

        struct stat info
        {
        };
        const bool ours = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid();

        if (! ours || ::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close (fd);
            return;
        }

        struct stat atPath
        {
        };

        if (::lstat (path.toRawUTF8(), &atPath) == 0 && atPath.st_dev == info.st_dev && atPath.st_ino == info.st_ino)
        {
            handle = fd;
            return;
        }

        ::close (fd);
    }
}

UserLockFile::~UserLockFile()
{
    if (handle < 0)
        return;

    ::flock (handle, LOCK_UN);
    ::close (handle);
}

juce::File UserLockFile::fileForCurrentUser (const juce::String& lockName)
{
    return lockFolder().getChildFile (lockName + "." + juce::String ((juce::uint64)::geteuid()));
}

#endif
