/*
 * Hands presses and double-clicks on the name to the owning row, with event positions still
 * relative to this component.
 */
#include "editor/NameHotspot.h"

#include "editor/CurveRowComponent.h"

NameHotspot::NameHotspot (CurveRowComponent& owningRow)
    : row (owningRow)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void NameHotspot::mouseDown (const juce::MouseEvent& event)
{
    row.mouseDown (event);
}

void NameHotspot::mouseDoubleClick (const juce::MouseEvent& event)
{
    row.mouseDoubleClick (event);
}
