/*
 * Shows a pointing hand and runs `onClick` on mouse release, if one is set.
 */
#include "editor/look/AboutHotspotComponent.h"

AboutHotspotComponent::AboutHotspotComponent()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AboutHotspotComponent::mouseUp (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}
