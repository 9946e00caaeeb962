/*
 * Draws one band's number, frequency and gain from values it is handed, and turns presses of its
 * Audition button into start and end callbacks. setBandInfo and setEarName store what paint reads
 * and ask for a repaint only on a change. The button's visibility decides both whether a press
 * counts and how much room paint leaves for the text. The end callback can come several times for
 * one press, or with no press at all, so its receiver must accept repeats.
 */
#include "editor/window/SelectedBandInfoComponent.h"

#include "editor/look/DisplayTexts.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <algorithm>
#include <cmath>

SelectedBandInfoComponent::SelectedBandInfoComponent()
{
    setTooltip ("Selected band information.\nDouble-click a node to reset.\nFine Tune: use Audition to focus on the selected band.");

    auditionButton.setComponentID ("auditionButton");
    // Makes onClick fire at the press; by default it would come at the release, when the hold is
    // already over.
    auditionButton.setTriggeredOnMouseDown (true);
    auditionButton.setTooltip ("Fine Tune: press and hold to audition the selected band (ducks the mix and overlays the band).");

    auditionButton.onClick = [this] {
        if (auditionButton.isVisible() && onAuditionStart != nullptr)
            onAuditionStart (bandIndex);
    };

    // Releasing the button or sliding off it leaves the "down" state, which ends the audition.
    auditionButton.onStateChange = [this] {
        if (auditionButton.getState() != juce::Button::buttonDown && onAuditionEnd != nullptr)
            onAuditionEnd();
    };

    // A button that fires on mouse-down stays "down" while the mouse is dragged off it, so
    // sliding off is watched here: it ends the audition just as releasing does.
    auditionButton.addMouseListener (this, false);

    addChildComponent (auditionButton);
}

void SelectedBandInfoComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The panel's own drags arrive here too, and the first test rules them out. The position is
    // relative to the button. Sliding back on does not restart the audition, since that takes a
    // new click.
    if (e.eventComponent == &auditionButton && ! auditionButton.getLocalBounds().contains (e.getPosition()) && onAuditionEnd != nullptr)
        onAuditionEnd();
}

bool SelectedBandInfoComponent::setBandInfo (int band, double frequencyHz, float gainDb)
{
    // Compares with the stored values, not the last ones passed, so small steps add up: with 3.0
    // dB stored, 3.0006 is dropped but 3.0012 is then taken.
    if (band == bandIndex && std::abs (frequencyHz - bandFrequencyHz) < 0.01 && std::abs (gainDb - bandGainDb) < 0.001f)
        return false;

    bandIndex = band;
    bandFrequencyHz = frequencyHz;
    bandGainDb = gainDb;
    repaint();
    return true;
}

void SelectedBandInfoComponent::setEarName (const juce::String& name)
{
    if (name == earName)
        return;

    earName = name;
    repaint();
}

void SelectedBandInfoComponent::resized()
{
    auto area = getLocalBounds().reduced (10, 8);
    area = area.removeFromRight (std::min (86, area.getWidth()));
    auditionButton.setBounds (area.removeFromTop (std::min (18, area.getHeight())));
}

void SelectedBandInfoComponent::paint (juce::Graphics& g)
{
    constexpr float corner = 8.0f;
    const auto bounds = getLocalBounds();

    g.setColour (Palette::panel.withAlpha (0.92f));
    g.fillRoundedRectangle (bounds.toFloat(), corner);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) std::max (0, bounds.getWidth() - 1), (float) std::max (0, bounds.getHeight() - 1) }, corner, 1.0f);

    auto content = juce::Rectangle<int> (bounds.getX() + 12, bounds.getY() + 8, std::max (0, bounds.getWidth() - 24), std::max (0, bounds.getHeight() - 16));

    auto row = content.removeFromTop (18);

    // Keeps the text clear of the button that resized places. In a panel 400 px wide the button
    // starts at x = 304 and the row ends at 294, a gap of 10 px.
    if (auditionButton.isVisible())
        row.setWidth (std::max (0, row.getWidth() - 94));

    const auto draw = [&g] (const juce::String& text, juce::Rectangle<int> area, juce::Colour colour, float height) {
        g.setColour (colour);
        g.setFont (makeFont (height, true));
        g.drawFittedText (text, area, juce::Justification::centredLeft, 1);
    };

    draw ("Band " + juce::String (bandIndex + 1), row.removeFromLeft (90), Palette::text, 12.0f);
    draw (juce::String (std::lround (bandFrequencyHz)) + " Hz", row.removeFromLeft (90), Palette::textDim, 11.0f);
    draw ("Gain", row.removeFromLeft (std::min (40, row.getWidth())), Palette::textDim, 10.0f);
    draw (formatGainText (bandGainDb), row, gainTextColour (bandGainDb), 13.5f);

    auto hintRow = content.removeFromTop (16);

    if (earName.isNotEmpty())
    {
        // A name that does not start with "Left" gets the right ear's colour.
        const auto colour = earName.startsWith ("Left") ? Palette::earLeft : Palette::earRight;
        draw (earName, hintRow.removeFromLeft (70), colour, 11.0f);
    }

    draw ("Double-click node to reset", hintRow, Palette::textDim.withAlpha (0.9f), 10.0f);
}
