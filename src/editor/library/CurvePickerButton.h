#pragma once

#include "curve/CurveDocument.h"
#include "engine/BandLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The name as the curve picker draws it: the font it fits in and the text, cut with "..."
    when even the smallest font is too wide. */
struct FittedCurveName
{
    juce::Font font;
    juce::String text;
};

/** Shrinks from 13 bold in half-pixel steps down to 9.5 until `name` fits `availableWidth`,
    then keeps the most characters from the start that fit with "..." after them. Widths are
    glyph bounding boxes measured with the font that draws the text. The cost does not grow
    with the length of the name beyond what fits. */
FittedCurveName fitCurvePickerName (const juce::String& name, float availableWidth);

/** Width of `text`'s glyph bounding box in `font`. */
float measureTextWidth (const juce::Font& font, const juce::String& text);

/** The curve picker at the right of the header: the open curve's name (or an invitation to
    open one), " *" for unsaved changes, and while there are unsaved changes a small sketch of
    the working curve. Clicking it opens the curve actions. */
class CurvePickerButton : public juce::Button,
                          private CurveDocument::Listener
{
public:
    /** `correctionLimit` gives the gain range the sketch is drawn over, as the graph's. */
    CurvePickerButton (const CurveDocument& document, std::function<float()> correctionLimit);

    /** What the button shows as the name, including the " *" mark. */
    juce::String getDisplayedName() const;

    /** The sketch is drawn only while it tells something the name does not: the working
        curve differs from the saved one. */
    bool isSketchShown() const;

    /** Where the name and the sketch go for a button of the current size. */
    juce::Rectangle<int> getNameArea() const;
    juce::Rectangle<float> getSketchArea() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Rectangle<float> innerArea() const;

    // The name, the change mark and the sketch follow the open curve.
    void bandValueChanged (int) override { repaint(); }
    void commitStatusChanged() override { repaint(); }
    void documentChanged() override { repaint(); }

    const CurveDocument& document;
    std::function<float()> correctionLimit;
    CurveDocument::Subscription documentSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurvePickerButton)
};
