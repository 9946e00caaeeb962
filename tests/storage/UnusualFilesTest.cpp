#include "support/UnusualFiles.h"
#include "engine/BoundedXml.h"
#include "engine/GuardedFileRead.h"
#include "export/ExportFiles.h"
#include "export/apo/EQImport.h"
#include "storage/AtomicFileReplace.h"
#include "storage/CurveFile.h"
#include "storage/CurveLibrary.h"
#include "storage/PreferenceHost.h"
#include "storage/PreferenceStore.h"
#include "storage/RecentCurveList.h"
#include "support/Watchdog.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using testutils::allIntruders;
using testutils::Intruder;

const char* nameOf (Intruder intruder)
{
    return testutils::intruderName (intruder);
}

void plant (Intruder intruder, const juce::File& file)
{
    testutils::plantIntruder (intruder, file);
}

/** Preferences on a bare tree, without a processor. */
struct TreeHost final : PreferenceHost
{
    juce::ValueTree tree { "PARAMETERS" };

    juce::ValueTree& preferenceState() override { return tree; }
    void setStateProperty (const juce::Identifier& key, const juce::var& value) override { tree.setProperty (key, value, nullptr); }
    void setAudition (AuditionMode, AuditionBoost, AuditionDuck) override {}
    void setBypassCorrections (bool) override {}
};

struct Reader
{
    const char* name;
    const char* fileInRoot; // where the reader looks, relative to the data root
    std::function<void (const DataRoot&, const juce::File&, Intruder)> read;
};

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all {
        { "readCurveValues", "Curves/Bass.svcurve", [] (const DataRoot&, const juce::File& f, Intruder intruder) {
             juce::String name;
             BandGains gains {};
             float master = 0.75f;
             // Only the empty file is a file, and it reads as a flat curve.
             EXPECT_EQ (readCurveValues (f, name, gains, master), intruder == Intruder::emptyFile);
         } },
        { "readCurveStats", "Curves/Bass.autosave", [] (const DataRoot&, const juce::File& f, Intruder) {
             EXPECT_EQ (readCurveStats (f).commitCount, 0);
         } },
        { "checkCurveFile", "Curves/Bass.svcurve", [] (const DataRoot&, const juce::File& f, Intruder) {
             const auto check = checkCurveFile (f);
             EXPECT_FALSE (check.holdsCurve);
             EXPECT_TRUE (check.reason.isNotEmpty());
         } },
        { "recent list", "recent_curves.txt", [] (const DataRoot& root, const juce::File&, Intruder) {
             RecentCurveList recent (root);
             recent.loadRecentCurves();
             EXPECT_EQ (recent.recentCurves().size(), 0);
         } },
        { "last active curve", "last_active_curve.txt", [] (const DataRoot& root, const juce::File&, Intruder) {
             EXPECT_FALSE (CurveLibrary (root).findLastActiveCurve().has_value());
         } },
        { "settings import", "settings.xml", [] (const DataRoot& root, const juce::File&, Intruder) {
             TreeHost host;
             PreferenceStore store (host, root);
             store.importSettingsFile();
             EXPECT_EQ (host.tree.getNumProperties(), 0);
         } },
        { "bounded XML file", "settings.xml", [] (const DataRoot&, const juce::File& f, Intruder) {
             EXPECT_EQ (parseBoundedXmlFile (f), nullptr);
         } },
        { "remembered export folder", "last_export_folder.txt", [] (const DataRoot& root, const juce::File&, Intruder) {
             EXPECT_EQ (rememberedExportFolder (root), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
         } },
        { "saved exports listing", "Exports/Bass - 24-Band.txt", [] (const DataRoot& root, const juce::File&, Intruder) {
             for (const auto& entry : listSavedExports (root))
                 EXPECT_EQ (entry.curveLabel, "Bass");
         } },
        { "equaliser import", "Imports/config.txt", [] (const DataRoot&, const juce::File& f, Intruder) {
             const auto result = EQImport::importFile (f, 12.0f);
             EXPECT_FALSE (result.ok);
             EXPECT_TRUE (result.problem.isNotEmpty());
         } },
    };
    return all;
}
} // namespace

// Each reader meets each intruder under a watchdog: a read that waits on a pipe or never
// reaches the end of a device ends the program with the case's name instead of hanging the
// suite, and one that reads without a bound runs out of memory here rather than in a host.
TEST (UnusualFiles, NoReaderHangsOrReadsWithoutBound)
{
    for (const auto& reader : readers())
    {
        for (const auto intruder : allIntruders)
        {
            SCOPED_TRACE (juce::String (reader.name) + " with " + nameOf (intruder));
            TemporaryFolder temp;
            const DataRoot root (temp.getChild ("Sonvel"));
            const auto file = root.getChild (reader.fileInRoot);
            plant (intruder, file);

            const testutils::Watchdog watchdog (juce::String (reader.name) + " reading " + nameOf (intruder), std::chrono::seconds (20));
            reader.read (root, file, intruder);

            // Nothing a reader meets is changed or removed by reading it.
            EXPECT_TRUE (testutils::intruderIsIntact (intruder, file));
        }
    }
}

TEST (GuardedFileRead, SaysWhyItRefused)
{
    TemporaryFolder temp;

    struct Case
    {
        Intruder intruder;
        FileReadProblem problem;
        const char* reason;
    };

    const Case cases[] {
        { Intruder::namedPipe, FileReadProblem::notRegularFile, "it is a named pipe, not a file" },
        { Intruder::deviceLink, FileReadProblem::notRegularFile, "it is a device, not a file" },
        { Intruder::folder, FileReadProblem::notRegularFile, "it is a folder, not a file" },
        { Intruder::hugeFile, FileReadProblem::tooLarge, "it is larger than 1 MB, far more than the file can hold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.intruder));
        const auto file = temp.getChild ("target");
        plant (c.intruder, file);
        const auto read = readGuardedFile (file, 1024 * 1024);
        EXPECT_EQ (read.problem, c.problem);
        EXPECT_EQ (read.bytes.getSize(), 0u);
        EXPECT_EQ (describeFileReadProblem (read, 1024 * 1024), c.reason);
    }

    const auto missing = readGuardedFile (temp.getChild ("nothing here"), 10);
    EXPECT_EQ (missing.problem, FileReadProblem::missing);
}

TEST (GuardedFileRead, CountsTheLimitWhileReading)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("ten");
    writeBytes (file, "0123456789");

    EXPECT_TRUE (readGuardedFile (file, 10).ok());
    EXPECT_EQ (readGuardedFile (file, 10).bytes.toString(), "0123456789");
    EXPECT_EQ (readGuardedFile (file, 9).problem, FileReadProblem::tooLarge);

    const auto start = readGuardedFile (file, 4, OverLimit::keepStart);
    ASSERT_TRUE (start.ok());
    EXPECT_EQ (start.bytes.toString(), "0123");

    // An empty file is a file: read, with nothing in it.
    const auto empty = temp.getChild ("empty");
    writeBytes (empty, "");
    EXPECT_TRUE (readGuardedFile (empty, 10).ok());
}

// Root reads whatever the mode says, so the refusal is seen from a child that gave up root.
TEST (GuardedFileRead, NamesTheSystemsReasonForARefusedOpen)
{
    TemporaryFolder temp;
    const auto file = temp.getChild ("private");
    writeBytes (file, "secret");
    chmod (file.getFullPathName().toRawUTF8(), 0);
    chmod (temp.folder.getFullPathName().toRawUTF8(), 0755);

    if (geteuid() != 0)
    {
        const auto read = readGuardedFile (file, 100);
        EXPECT_EQ (read.problem, FileReadProblem::unreadable);
        EXPECT_EQ (describeFileReadProblem (read, 100), "it could not be read (Permission denied)");
        return;
    }

    const auto pid = fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        if (setgid (65534) != 0 || setuid (65534) != 0)
            _exit (3);

        const auto read = readGuardedFile (file, 100);
        const bool right = read.problem == FileReadProblem::unreadable
                           && describeFileReadProblem (read, 100) == "it could not be read (Permission denied)";
        _exit (right ? 0 : 1);
    }

    int status = 0;
    waitpid (pid, &status, 0);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
}

//==============================================================================
namespace
{
/** Runs `body` in a child process: as another user when `asNobody` (root reads and writes
    whatever the mode says), or with mounts of its own (a small or read-only file system the
    test sets up). The body's result is the child's exit status; a child that cannot drop
    root or make its own mounts here exits with 77 and the test is skipped. */
int inChild (std::function<bool()> body, bool asNobody, bool ownMounts)
{
    fflush (nullptr);
    const auto pid = fork();

    if (pid < 0)
        return -1;

    if (pid == 0)
    {
        if (ownMounts && (unshare (CLONE_NEWNS) != 0 || mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
            _exit (77);

        if (asNobody && (setgid (65534) != 0 || setuid (65534) != 0))
            _exit (77);

        _exit (body() ? 0 : 1);
    }

    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

#define EXPECT_CHILD_PASSES(result)                              \
    do                                                           \
    {                                                            \
        const auto childResult = (result);                       \
        if (childResult == 77)                                   \
            GTEST_SKIP() << "no way to drop root or mount here"; \
        EXPECT_EQ (childResult, 0);                              \
    } while (false)

bool check (bool condition, const juce::String& what)
{
    if (! condition)
        std::fprintf (stderr, "failed: %s\n", what.toRawUTF8());

    return condition;
}

mode_t modeOf (const juce::File& file)
{
    struct stat entry;
    return lstat (file.getFullPathName().toRawUTF8(), &entry) == 0 ? entry.st_mode : 0;
}

const char* savedSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SonvelSettings prefHighContrast=\"1\" prefConfirmDelete=\"0\" prefAuditionMode=\"0\"/>\n";
} // namespace

// Preferences that could not be read are never replaced by defaults: the file keeps its bytes
// and the save says why it wrote nothing. An empty file holds nothing, and is written.
TEST (UnusualFiles, SettingsThatCannotBeReadAreNeverWrittenOver)
{
    for (const auto intruder : allIntruders)
    {
        SCOPED_TRACE (nameOf (intruder));
        TemporaryFolder temp;
        const DataRoot root (temp.getChild ("Sonvel"));
        plant (intruder, root.getChild ("settings.xml"));

        TreeHost host;
        PreferenceStore store (host, root);
        store.importSettingsFile();
        const auto saved = store.applyPreferences ({});

        if (intruder == Intruder::emptyFile)
        {
            EXPECT_TRUE (store.settingsFileProblem().isEmpty());
            EXPECT_TRUE (saved);
            continue;
        }

        EXPECT_TRUE (store.settingsFileProblem().contains ("could not be read, because it is")) << store.settingsFileProblem();
        EXPECT_FALSE (saved);
        EXPECT_TRUE (store.lastSaveProblem().contains ("leaves it as it is")) << store.lastSaveProblem();
        EXPECT_TRUE (testutils::intruderIsIntact (intruder, root.getChild ("settings.xml")));
    }

    // Text that is not the settings is kept as well: it may be the user's own edit gone wrong.
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));
    root.createFolderIfMissing();
    writeBytes (root.getChild ("settings.xml"), "<SonvelSettings prefHighContrast=\"1\"");
    TreeHost host;
    PreferenceStore store (host, root);
    store.importSettingsFile();
    EXPECT_FALSE (store.applyPreferences ({}));
    EXPECT_EQ (readBytes (root.getChild ("settings.xml")), "<SonvelSettings prefHighContrast=\"1\"");
}

TEST (UnusualFiles, SettingsTheUserMayNotReadKeepTheirBytesAndMode)
{
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));
    root.createFolderIfMissing();
    const auto settings = root.getChild ("settings.xml");
    writeBytes (settings, savedSettings);
    chmod (settings.getFullPathName().toRawUTF8(), 0);

    // The folder is the user's, the file is not readable to them.
    chmod (temp.folder.getFullPathName().toRawUTF8(), 0777);
    chmod (root.getFolder().getFullPathName().toRawUTF8(), 0777);

    EXPECT_CHILD_PASSES (inChild ([&] {
        TreeHost host;
        PreferenceStore store (host, root);
        store.importSettingsFile();
        return check (store.settingsFileProblem().contains ("Permission denied"), store.settingsFileProblem())
               && check (! store.applyPreferences ({}), "the save was refused")
               && check (store.lastSaveProblem().contains ("Permission denied"), store.lastSaveProblem());
    },
                                  true,
                                  false));

    EXPECT_EQ (readBytes (settings), savedSettings);
    EXPECT_EQ (modeOf (settings) & 0777, 0u);
}

TEST (UnusualFiles, SettingsThroughALinkStayALink)
{
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));
    root.createFolderIfMissing();
    const auto elsewhere = temp.getChild ("dotfiles/sonvel-settings.xml");
    elsewhere.getParentDirectory().createDirectory();
    writeBytes (elsewhere, savedSettings);
    const auto settings = root.getChild ("settings.xml");
    ASSERT_TRUE (elsewhere.createSymbolicLink (settings, true));

    TreeHost host;
    PreferenceStore store (host, root);
    store.importSettingsFile();
    EXPECT_EQ (host.tree.getProperty ("prefHighContrast"), juce::var (true));

    auto chosen = store.readPreferences();
    chosen.prefShowGuideLine = false;
    ASSERT_TRUE (store.applyPreferences (chosen)) << store.lastSaveProblem();

    EXPECT_TRUE (settings.isSymbolicLink());
    const auto written = parseBoundedXmlFile (elsewhere);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("prefShowGuideLine"), "0");
    EXPECT_EQ (written->getStringAttribute ("prefHighContrast"), "1");

    // A link that leads nowhere is not replaced by a file either.
    elsewhere.deleteFile();
    PreferenceStore again (host, root);
    again.importSettingsFile();
    EXPECT_FALSE (again.applyPreferences (chosen));
    EXPECT_TRUE (again.lastSaveProblem().contains ("a link that leads to no file")) << again.lastSaveProblem();
    EXPECT_TRUE (settings.isSymbolicLink());
    EXPECT_FALSE (elsewhere.exists());
}

// A failed write names the system's cause. The file systems are real: a small tmpfs that is
// full, and one mounted read-only, in a mount namespace of the child's own.
TEST (UnusualFiles, AFailedWriteNamesAFullDiskOrAReadOnlyFolder)
{
    TemporaryFolder temp;
    const DataRoot root (temp.getChild ("Sonvel"));
    root.createFolderIfMissing();
    const auto folder = root.getFolder().getFullPathName();

    EXPECT_CHILD_PASSES (inChild ([&] {
        if (mount ("tmpfs", folder.toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
            _exit (77);

        // Filled to the last block, as a full disk is.
        {
            juce::FileOutputStream filler (root.getChild ("filler"));
            const std::string block (4096, 'x');

            while (filler.write (block.data(), block.size()) && filler.getStatus().wasOk())
                filler.flush();
        }

        TreeHost host;
        PreferenceStore store (host, root);
        const auto full = ! replaceFileWithText (root.getChild ("recent_curves.txt"), juce::String::repeatedString ("Bass\n", 2000))
                          && check (describeFileWriteFailure (lastFileWriteFailure()) == "the disk is full (No space left on device)",
                                    describeFileWriteFailure (lastFileWriteFailure()))
                          && check (! store.applyPreferences ({}), "settings on a full disk")
                          && check (store.lastSaveProblem().contains ("The disk is full"), store.lastSaveProblem());

        // No temporary file is left behind by the failed writes.
        const auto left = root.getFolder().findChildFiles (juce::File::findFiles, false, "*.tmp").size();

        if (! check (full && left == 0, "full disk"))
            return false;

        if (mount (nullptr, folder.toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            _exit (77);

        return check (! replaceFileWithText (root.getChild ("last_active_curve.txt"), "Bass.svcurve"), "read-only write")
               && check (describeFileWriteFailure (lastFileWriteFailure()) == "the folder is read-only (Read-only file system)",
                         describeFileWriteFailure (lastFileWriteFailure()));
    },
                                  false,
                                  true));
}
