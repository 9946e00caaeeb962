/*
 * Checks the popup menu made from a list of saved exports, and how a chosen item id leads back to
 * that list. Small helpers flatten one menu level into plain values and find a sub-menu by its
 * text, so the tests can walk from the top menu to the curves and then to the export types. Item
 * ids carry the position in the listing, so the order of the entries passed in matters. The last
 * test writes real export files and feeds their listing to the menu.
 */
#include "editor/library/SavedExportsMenu.h"
#include "export/ExportFiles.h"

#include "support/JucePrinting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// A plain copy of the item properties the tests compare, which stays valid after the iterator has
// moved on.
struct MenuLine
{
    juce::String text;
    int itemId;
    bool enabled;
    bool hasSubMenu;
};

std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;

    // The iterator stays on this level by default, so items inside sub-menus are not listed here.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.text, item.itemID, item.isEnabled, item.subMenu != nullptr });
    }

    return lines;
}

// The returned reference points into the menu passed in, so that menu must outlive it. The text
// has to match exactly, and an item without a sub-menu does not count.
const juce::PopupMenu& subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;

    // GoogleTest reports the exception as a failure of the running test, so callers need no null
    // check.
    throw std::runtime_error ("no sub-menu " + text.toStdString());
}

juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (const auto& line : linesOf (menu))
        texts.add (line.text);

    return texts;
}
} // namespace

TEST (SavedExportsMenu, WithoutExportsShowsTheDisabledPlaceholder)
{
    juce::PopupMenu menu;
    SavedExportsMenu::addTo (menu, {});

    const auto lines = linesOf (menu);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].text, "View EQ Export (none saved yet)");
    EXPECT_EQ (lines[0].itemId, 40006);
    EXPECT_FALSE (lines[0].enabled);
}

TEST (SavedExportsMenu, CurvesInCharacterCodeOrderTypesInListingOrder)
{
    // The two "Zed" entries sit apart, at indices 1 and 3, and the names mix upper and lower case
    // to tell character-code order from alphabetical order.
    const std::vector<EQExportMenuEntry> entries {
        { "alpha", "24-Band", juce::File ("/x/alpha - 24-Band.txt") },
        { "Zed", "Parametric", juce::File ("/x/Zed - Parametric.txt") },
        { "beta", "Export", juce::File ("/x/beta.txt") },
        { "Zed", "10 Band", juce::File ("/x/Zed - 10 Band.txt") },
        { "A - B", "B - 24-Band", juce::File ("/x/A - B - 24-Band.txt") },
    };

    juce::PopupMenu menu;
    SavedExportsMenu::addTo (menu, entries);

    const auto& view = subMenuOf (menu, "View EQ Export");
    // Capitals have lower character codes than small letters, so "Zed" comes before "alpha". Its
    // two entries share one line.
    EXPECT_EQ (textsOf (view), juce::StringArray ({ "A - B", "Zed", "alpha", "beta" }));

    const auto zed = linesOf (subMenuOf (view, "Zed"));
    ASSERT_EQ (zed.size(), 2u);
    EXPECT_EQ (zed[0].text, "Parametric");
    // An id is 45000 plus the index in the unsorted listing: "Parametric" is entry 1 and "10 Band"
    // is entry 3. Sorting the curves must not renumber them.
    EXPECT_EQ (zed[0].itemId, 45001);
    EXPECT_EQ (zed[1].text, "10 Band");
    EXPECT_EQ (zed[1].itemId, 45003);
    EXPECT_TRUE (zed[0].enabled && zed[1].enabled);

    EXPECT_EQ (linesOf (subMenuOf (view, "A - B"))[0].itemId, 45004);
}

TEST (SavedExportsMenu, ResultsMapBackToListingIndicesOnly)
{
    // Three blank entries are enough, because the mapping is checked against the size of the list:
    // 45000 to 45002 are its valid ids.
    const std::vector<EQExportMenuEntry> entries (3);

    const struct
    {
        // The rejected values include the neighbours on both sides of the valid range, the 0 a
        // dismissed JUCE menu returns, and the placeholder's own id.
        int result;
        int index;
    } cases[] = { { 45000, 0 }, { 45002, 2 }, { 45003, -1 }, { 44999, -1 }, { 0, -1 }, { 40006, -1 }, { std::numeric_limits<int>::max(), -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (SavedExportsMenu::entryIndexForResult (c.result, entries), c.index) << c.result;
}

TEST (SavedExportsMenu, ListsWhatTheExportsFolderHolds)
{
    TemporaryFolder temporary;
    const DataRoot root (temporary.getChild ("Sonvel"));
    // A failed write stops the test here, before a missing file could show up as a wrong menu.
    ASSERT_TRUE (writeExportFile (exportFileFor (root, "Zed", exportType5Band), "EQ EXPORT (5 Band)\nCURVE: Zed\n"));
    ASSERT_TRUE (writeExportFile (exportFileFor (root, "alpha", exportType24Band), "EQ EXPORT (24-Band)\nCURVE: alpha\n"));

    juce::PopupMenu menu;
    SavedExportsMenu::addTo (menu, listSavedExports (root));

    EXPECT_EQ (textsOf (subMenuOf (menu, "View EQ Export")), juce::StringArray ({ "Zed", "alpha" }));
}
