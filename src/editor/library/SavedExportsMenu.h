#pragma once

#include "export/EQExportMenuEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The saved-export part of the main menu's EQ section. */
namespace SavedExportsMenu
{
/** Item ID of saved export j is firstItemId + j, j being its index in the listing. */
constexpr int firstItemId = 45000;

/** The disabled item shown while no export has been saved. */
constexpr int noneSavedItemId = 40006;

/** Adds "View EQ Export" to `menu`: a sub-menu per curve label, ordered by plain character
    codes (so "Zed" comes before "alpha"), each listing that curve's exports by type in
    listing order; or, with no exports, the disabled "View EQ Export (none saved yet)". */
void addTo (juce::PopupMenu& menu, const std::vector<EQExportMenuEntry>& savedExports);

/** The index into the listing that a menu result names, or -1 when it names none of them
    (for instance after the folder changed between building the menu and choosing). */
int entryIndexForResult (int menuResult, const std::vector<EQExportMenuEntry>& savedExports);
} // namespace SavedExportsMenu
