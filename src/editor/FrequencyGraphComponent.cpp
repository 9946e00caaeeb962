/*
 * Fills the panel and draws its rounded outline, inset by half a pixel so the one-pixel stroke
 * stays inside the bounds.
 */
#include "editor/FrequencyGraphComponent.h"

#include "editor/Palette.h"

FrequencyGraphComponent::FrequencyGraphComponent (ZadaruzorOvovadidedAudioProcessorEditor& owner)
    : editor (&owner)
{
}

void FrequencyGraphComponent::paint (juce::Graphics& g)
{
    juce::ignoreUnused (editor);

    g.fillAll (Palette::panel);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 8.0f, 1.0f);
}
