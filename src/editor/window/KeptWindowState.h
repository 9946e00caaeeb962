#pragma once

#include "curve/CurveDocument.h"
#include "curve/EditHistory.h"
#include "engine/EditorMemory.h"

/** What a closing window leaves with the processor, so that the next window opens on the same
    curve with the same uncommitted edits and the same undo history. */
struct KeptWindowState : public EditorMemory
{
    CurveDocument::Memento document;
    EditHistory history;
    int selectedBand = 0;
};
