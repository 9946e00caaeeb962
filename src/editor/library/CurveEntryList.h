#pragma once

#include "storage/CurveEntry.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The library curves a window lists, one row per curve (the curve library browser's rows),
    which the row operations rename, add to and remove from.

    Those operations ask the user first and finish later, so they keep only a weak reference
    to the list: a list whose window closed in the meantime is simply left alone. */
class CurveEntryList
{
public:
    CurveEntryList() = default;

    std::vector<CurveEntry> entries;

    /** Runs after an operation changed `entries`, so the window refreshes and repaints. */
    std::function<void()> onChange;

    /** The entry of `row`, or nullptr for a row outside the list. */
    CurveEntry* getEntry (int row) noexcept
    {
        return juce::isPositiveAndBelow (row, (int) entries.size()) ? &entries[(size_t) row] : nullptr;
    }

    /** Whether the row must show its file name to be told apart: its name differs from its
        file's stem (another curve's file may well carry the name it shows), or another listed
        curve shows the same name (names compared ignoring case, as file names are). */
    bool showsFileName (int row) const
    {
        if (! juce::isPositiveAndBelow (row, (int) entries.size()))
            return false;

        const auto& entry = entries[(size_t) row];

        if (entry.name != entry.file.getFileNameWithoutExtension())
            return true;

        for (size_t other = 0; other < entries.size(); ++other)
            if ((int) other != row && entries[other].name.equalsIgnoreCase (entry.name))
                return true;

        return false;
    }

    void changed()
    {
        if (onChange != nullptr)
            onChange();
    }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (CurveEntryList)
    JUCE_DECLARE_NON_COPYABLE (CurveEntryList)
};
