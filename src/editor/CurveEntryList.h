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

    void changed()
    {
        if (onChange != nullptr)
            onChange();
    }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (CurveEntryList)
    JUCE_DECLARE_NON_COPYABLE (CurveEntryList)
};
