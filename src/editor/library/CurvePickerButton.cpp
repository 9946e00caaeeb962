#include "editor/library/CurvePickerButton.h"

#include "curve/CurveDocument.h"

#include "editor/graph/SmoothCurvePath.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float largestNameHeight = 13.0f;
constexpr float smallestNameHeight = 9.5f;
constexpr float nameShare = 0.4f;
constexpr float gapShare = 0.1f;
constexpr float sketchShare = 0.5f;
} // namespace

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

namespace
{
/** The width of `text` for comparing with `limit`. A name can be any length (typed, pasted,
    read from a project) and only its start can ever fit, so a long text is first measured by
    its start: when that alone is wider than `limit`, so is the whole, and the start's width
    decides every comparison with `limit` as the whole's would. */
float widthAgainst (const juce::Font& font, const juce::String& text, float limit)
{
    constexpr int measuredStart = 256;

    if (text.length() > measuredStart)
    {
        const auto startWidth = measureTextWidth (font, text.substring (0, measuredStart));

        if (startWidth > limit)
            return startWidth;
    }

    return measureTextWidth (font, text);
}

/** The most characters from the start of `name` that still fit `limit` with "..." after
    them. Widths grow with the number of characters kept, so the count is searched for:
    an upper bound found by doubling, then halving the gap. Each step measures a text no
    longer than twice the answer, so a name of any length costs a few dozen short
    measurements rather than one whole-name measurement per character. */
int charactersFittingWithDots (const juce::Font& font, const juce::String& name, float limit)
{
    const auto fits = [&] (int count) { return measureTextWidth (font, name.substring (0, count) + "...") <= limit; };

    int fitting = 0;
    int tooMany = -1;

    for (int count = 8;; count *= 2)
    {
        const auto tried = std::min (count, name.length());

        if (! fits (tried))
        {
            tooMany = tried;
            break;
        }

        fitting = tried;

        if (tried == name.length())
            return fitting;
    }

    while (tooMany - fitting > 1)
    {
        const auto middle = fitting + (tooMany - fitting) / 2;

        if (fits (middle))
            fitting = middle;
        else
            tooMany = middle;
    }

    return fitting;
}
} // namespace

FittedCurveName fitCurvePickerName (const juce::String& name, float availableWidth)
{
    auto height = largestNameHeight;
    auto font = makeFont (height, true);

    while (std::ceil (widthAgainst (font, name, availableWidth)) > availableWidth && height > smallestNameHeight)
    {
        height = std::max (smallestNameHeight, height - 0.5f);
        font = makeFont (height, true);
    }

    if (widthAgainst (font, name, availableWidth) <= availableWidth)
        return { font, name };

    const auto kept = charactersFittingWithDots (font, name, std::floor (availableWidth));
    return { font, name.substring (0, kept) + "..." };
}

//==============================================================================
CurvePickerButton::CurvePickerButton (const CurveDocument& curveDocument, std::function<float()> limit)
    : juce::Button ("curveButton")
    , document (curveDocument)
    , correctionLimit (std::move (limit))
    , documentSubscription (curveDocument.subscribe (*this))
{
    setClickingTogglesState (false);
}

juce::String CurvePickerButton::getDisplayedName() const
{
    if (! document.hasActiveCurve())
        return "New/Open Curve";

    return document.getActiveCurveName() + (document.hasUnsavedChanges() ? " *" : "");
}

bool CurvePickerButton::isSketchShown() const
{
    return document.hasActiveCurve() && document.hasUnsavedChanges();
}

juce::Rectangle<float> CurvePickerButton::innerArea() const
{
    return { 0.5f, 0.5f, (float) std::max (0, getWidth() - 1), (float) std::max (0, getHeight() - 1) };
}

juce::Rectangle<int> CurvePickerButton::getNameArea() const
{
    const auto inner = innerArea();
    const auto usable = std::max (0.0f, inner.getWidth() - 20.0f);
    const auto contentHeight = std::max (0.0f, inner.getHeight() - 12.0f);

    return { juce::roundToInt (inner.getX() + 10.0f),
             juce::roundToInt (inner.getY() + 6.0f),
             juce::roundToInt (nameShare * usable),
             juce::roundToInt (contentHeight) };
}

juce::Rectangle<float> CurvePickerButton::getSketchArea() const
{
    const auto inner = innerArea();
    const auto usable = std::max (0.0f, inner.getWidth() - 20.0f);
    const auto contentHeight = std::max (0.0f, inner.getHeight() - 12.0f);

    return { inner.getX() + 10.0f + nameShare * usable + gapShare * usable,
             inner.getY() + 8.0f,
             sketchShare * usable,
             std::max (0.0f, contentHeight - 4.0f) };
}

void CurvePickerButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto background = Palette::panel;

    if (shouldDrawButtonAsDown)
        background = background.brighter (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        background = background.brighter (0.12f);

    const auto inner = innerArea();

    g.setColour (background);
    g.fillRoundedRectangle (inner, 8.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (inner, 8.0f, 1.0f);

    const auto usable = std::max (0.0f, inner.getWidth() - 20.0f);
    const auto fitted = fitCurvePickerName (getDisplayedName(), nameShare * usable - 2.0f);

    g.setColour (Palette::text);
    g.setFont (fitted.font);
    g.drawText (fitted.text, getNameArea(), juce::Justification::centredLeft, false);

    if (! isSketchShown())
        return;

    const auto area = getSketchArea();
    const auto range = correctionLimit();
    const auto& gains = document.getWorkingGains();

    const auto logLow = std::log10 (20.0);
    const auto logSpan = std::log10 (20000.0) - logLow;

    std::vector<juce::Point<float>> points;
    points.reserve ((size_t) kNumBands);

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto frequency = juce::jlimit (20.0, 20000.0, bandCentreFrequency (band));
        const auto x = area.getX() + (float) ((std::log10 (frequency) - logLow) / logSpan) * area.getWidth();
        const auto y = area.getBottom() - (gains[(size_t) band] + range) / (2.0f * range) * area.getHeight();
        points.emplace_back (x, y);
    }

    g.setColour (Palette::accentCyan.interpolatedWith (Palette::accentAmber, 0.5f).withAlpha (0.85f));
    g.strokePath (makeSmoothCurvePath (points), juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
