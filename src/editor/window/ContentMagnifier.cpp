/*
 * Scales child components through their transforms, leaving their bounds in designed units.
 */
#include "editor/window/ContentMagnifier.h"

namespace ContentMagnifier
{
void place (juce::Component& child, juce::Rectangle<int> bounds, float scale)
{
    // Position scales too: bounds at (10, 10) sized 100 by 50 appear at (15, 15) sized 150 by 75
    // for a scale of 1.5.
    child.setTransform (juce::AffineTransform::scale (scale));
    child.setBounds (bounds);
}

void magnifyChildren (juce::Component& window, float scale, const juce::Component* tooltipWindow)
{
    for (auto* child : window.getChildren())
    {
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr || child == tooltipWindow)
            continue;

        child->setTransform (juce::AffineTransform::scale (scale));
    }
}
} // namespace ContentMagnifier
