/*
 * Builds the saved-export sub-menus and turns a chosen item ID back into a listing index. An ID
 * carries only a position, so both functions need the same listing in the same order.
 */
#include "editor/library/SavedExportsMenu.h"

#include <map>

namespace SavedExportsMenu
{
void addTo (juce::PopupMenu& menu, const std::vector<EQExportMenuEntry>& savedExports)
{
    if (savedExports.empty())
    {
        menu.addItem (noneSavedItemId, "View EQ Export (none saved yet)", false);
        return;
    }

    // juce::String's less-than compares character codes, which is the order users of the
    // menu are promised: case-sensitive, capitals first.
    std::map<juce::String, juce::PopupMenu> byCurve;

    for (size_t index = 0; index < savedExports.size(); ++index)
    {
        const auto& entry = savedExports[index];
        // The first export of a curve creates its sub-menu. IDs use the index in the whole
        // listing: for curves A, B, A, sub-menu A holds 45000 and 45002.
        byCurve[entry.curveLabel].addItem (firstItemId + (int) index, entry.typeLabel);
    }

    juce::PopupMenu viewMenu;

    for (auto& [curveLabel, curveMenu] : byCurve)
        viewMenu.addSubMenu (curveLabel, curveMenu);

    menu.addSubMenu ("View EQ Export", viewMenu);
}

int entryIndexForResult (int menuResult, const std::vector<EQExportMenuEntry>& savedExports)
{
    // Widened before subtracting so that no menu result can overflow. A dismissed menu returns 0,
    // which becomes -45000 and so gives -1.
    const auto index = (juce::int64) menuResult - firstItemId;
    return index >= 0 && index < (juce::int64) savedExports.size() ? (int) index : -1;
}
} // namespace SavedExportsMenu
