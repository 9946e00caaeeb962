/*
 * Checks how the recent-curve list is loaded, reordered, renamed and saved, against a real list
 * file in a temporary data root. Where a starting state matters, a case writes raw bytes to that
 * file and loads them, since the list in memory does not follow the file by itself. It then
 * changes the list and compares the entries in memory, the bytes on disk, or both. Some cases open
 * a second list on the same root to see only what was saved.
 */
#include "storage/RecentCurveList.h"

#include "support/JucePrinting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
struct TemporaryRecentList
{
    // Members are initialised in declaration order: the root takes its path from the folder and
    // the list is built from the root, so these three must stay in this order.
    TemporaryFolder temp;
    DataRoot root { temp.getChild ("Sonvel") };
    RecentCurveList list { root };

    juce::File listFile() const { return root.getChild ("recent_curves.txt"); }

    void writeListFile (const std::string& bytes) const
    {
        root.createFolderIfMissing();
        writeBytes (listFile(), bytes);
    }
};

juce::StringArray numberedNames (int count)
{
    juce::StringArray names;

    for (int i = 1; i <= count; ++i)
        names.add ("Curve " + juce::String (i));

    return names;
}
} // namespace

TEST (RecentCurveList, LoadsTrimmedNonEmptyLinesOfAnyLineEndingAsTheyAre)
{
    TemporaryRecentList t;
    // Mixes CRLF, LF and a lone CR. The empty line and the one holding only spaces vanish, the
    // last name counts without a line ending, and entries differing only in case all stay.
    t.writeListFile ("  Alpha  \r\n\r\nbass\nGamma\r   \rBASS\r\nalpha");

    t.list.loadRecentCurves();

    EXPECT_EQ (t.list.recentCurves(), juce::StringArray ("Alpha", "bass", "Gamma", "BASS", "alpha"));
}

TEST (RecentCurveList, MissingFileLoadsAsEmpty)
{
    TemporaryRecentList t;
    // Loads one entry first, so the second load has something to clear; a fresh list would be
    // empty anyway.
    t.writeListFile ("Stale\r\n");
    t.list.loadRecentCurves();
    t.listFile().deleteFile();

    t.list.loadRecentCurves();

    EXPECT_TRUE (t.list.recentCurves().isEmpty());
}

TEST (RecentCurveList, TouchMovesTheNameFirstDroppingOtherSpellingsAndSaves)
{
    TemporaryRecentList t;
    t.writeListFile ("Alpha\r\nbass\r\nGamma\r\nBASS\r\nDelta\r\n");
    t.list.loadRecentCurves();

    // Matching ignores case: "bass" and "BASS" both go, and the spelling just touched takes first
    // place.
    t.list.touchRecentCurve ("Bass");

    EXPECT_EQ (t.list.recentCurves(), juce::StringArray ("Bass", "Alpha", "Gamma", "Delta"));
    EXPECT_EQ (readBytes (t.listFile()), "Bass\r\nAlpha\r\nGamma\r\nDelta\r\n");
}

TEST (RecentCurveList, KeepsTheTenMostRecentFromTheNextTouchOn)
{
    {
        TemporaryRecentList t;

        for (const auto& name : numberedNames (11))
            t.list.touchRecentCurve (name);

        EXPECT_EQ (t.list.recentCurves().size(), 10);
        EXPECT_EQ (t.list.recentCurves()[0], "Curve 11");
        EXPECT_EQ (t.list.recentCurves()[9], "Curve 2");
    }

    {
        TemporaryRecentList t;
        // Loading does not cut to ten, so all fifteen names stay until the next touch.
        t.writeListFile (numberedNames (15).joinIntoString ("\r\n").toStdString());

        t.list.loadRecentCurves();
        EXPECT_EQ (t.list.recentCurves(), numberedNames (15));

        t.list.touchRecentCurve ("Curve 12");

        // "Curve 12" moves to the front and Curves 1 to 9 fill the other nine places; 10, 11 and
        // 13 to 15 drop out.
        auto expected = numberedNames (9);
        expected.insert (0, "Curve 12");
        EXPECT_EQ (t.list.recentCurves(), expected);

        RecentCurveList reloaded (t.root);
        reloaded.loadRecentCurves();
        EXPECT_EQ (reloaded.recentCurves(), expected);
    }
}

TEST (RecentCurveList, EmptyNameChangesNothingAndWritesNothing)
{
    TemporaryRecentList t;

    t.list.touchRecentCurve ({});

    EXPECT_TRUE (t.list.recentCurves().isEmpty());
    EXPECT_FALSE (t.listFile().exists());
}

TEST (RecentCurveList, AnEmptyListSavesAsAnEmptyFile)
{
    TemporaryRecentList t;
    t.writeListFile ("Old\r\n");

    // Nothing was loaded, so saving the empty list replaces "Old" instead of merging with it.
    ASSERT_TRUE (t.list.saveRecentCurves());

    EXPECT_TRUE (t.listFile().existsAsFile());
    EXPECT_EQ (readBytes (t.listFile()), "");
}

TEST (RecentCurveList, NamesRoundTripAsUtf8)
{
    TemporaryRecentList t;
    const auto name = juce::String::fromUTF8 ("Caf\xc3\xa9 \xe6\x97\xa5");

    t.list.touchRecentCurve (name);
    EXPECT_EQ (readBytes (t.listFile()), "Caf\xc3\xa9 \xe6\x97\xa5\r\n");

    RecentCurveList reloaded (t.root);
    reloaded.loadRecentCurves();
    EXPECT_EQ (reloaded.recentCurves(), juce::StringArray (name));
}

TEST (RecentCurveList, RenameReplacesEverySpellingWhereItStandsAndSaves)
{
    TemporaryRecentList t;
    t.writeListFile ("Alpha\r\nbass\r\nGamma\r\nBASS\r\n");
    t.list.loadRecentCurves();

    EXPECT_TRUE (t.list.replaceCurveName ("Bass", "Sub"));

    // Both matches are renamed in place and the resulting duplicates are not merged.
    EXPECT_EQ (t.list.recentCurves(), juce::StringArray ("Alpha", "Sub", "Gamma", "Sub"));
    EXPECT_EQ (readBytes (t.listFile()), "Alpha\r\nSub\r\nGamma\r\nSub\r\n");

    const auto bytes = readBytes (t.listFile());
    EXPECT_FALSE (t.list.replaceCurveName ("Missing", "Other"));
    EXPECT_FALSE (t.list.replaceCurveName ("Alpha", {}));
    EXPECT_EQ (readBytes (t.listFile()), bytes);
}

TEST (RecentCurveList, DeleteDropsEverySpellingAndSavesOnlyWhenShorter)
{
    TemporaryRecentList t;
    t.writeListFile ("Alpha\r\nbass\r\nGamma\r\nBASS\r\n");
    t.list.loadRecentCurves();

    EXPECT_TRUE (t.list.removeCurveName ("Bass"));

    EXPECT_EQ (t.list.recentCurves(), juce::StringArray ("Alpha", "Gamma"));
    EXPECT_EQ (readBytes (t.listFile()), "Alpha\r\nGamma\r\n");

    // These bytes differ from the list in memory, so any save by the refused removals would show.
    t.writeListFile ("untouched");
    EXPECT_FALSE (t.list.removeCurveName ("Bass"));
    EXPECT_FALSE (t.list.removeCurveName ({}));
    EXPECT_EQ (readBytes (t.listFile()), "untouched");
}

TEST (RecentCurveList, EntriesAreFileNamesAndOlderDisplayNameEntriesFollowRenameTouchAndDelete)
{
    TemporaryRecentList t;
    t.writeListFile ("Bass\r\nX (2).svcurve\r\nX.svcurve\r\n");
    t.list.loadRecentCurves();

    t.list.touchCurveFile ("Bass.svcurve", "Bass");
    EXPECT_EQ (t.list.recentCurves(), juce::StringArray ("Bass.svcurve", "X (2).svcurve", "X.svcurve"));

    // Whole entries are compared, so "X (2).svcurve" does not match.
    EXPECT_TRUE (t.list.replaceCurve ("X.svcurve", "X", "Y.svcurve"));
    EXPECT_EQ (t.list.recentCurves(), juce::StringArray ("Bass.svcurve", "X (2).svcurve", "Y.svcurve")) << "the other X stays";

    t.writeListFile ("Old\r\nKeep.svcurve\r\nold.svcurve\r\n");
    t.list.loadRecentCurves();
    // "Old" goes by its display name, "old.svcurve" by its file name in another case.
    EXPECT_TRUE (t.list.removeCurve ("Old.svcurve", "Old"));
    EXPECT_EQ (t.list.recentCurves(), juce::StringArray ("Keep.svcurve"));
    EXPECT_EQ (readBytes (t.listFile()), "Keep.svcurve\r\n");
}
