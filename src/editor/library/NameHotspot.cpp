/*
 * Forwards presses and double-clicks to the owning row's handlers with the event unchanged, so its
 * position stays relative to this component.
 */
#include "editor/library/NameHotspot.h"

#include "editor/library/CurveRowComponent.h"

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
