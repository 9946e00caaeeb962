#pragma once

#include "editor/library/CurvePickerButton.h"
#include "editor/look/AboutHotspotComponent.h"
#include "editor/window/CalibrationProgressComponent.h"
#include "editor/window/EditorLayout.h"
#include "editor/window/HeaderMetricsComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CurveDocument;

/** The header strip: the title (a click on it opens About), the subtitle, the two scores,
    the calibration progress, the curve picker and the main menu button, on a rounded panel
    with the accent line.

    Like the controls row it is not a component: its controls are direct children of the
    window, each with its member name as component ID. What a click does belongs to the
    window, which sets the onClick handlers. */
class WindowHeader
{
public:
    /** `showMetrics` is the Settings switch for the two scores. */
    WindowHeader (CurveDocument& document, std::function<float()> correctionLimit, std::function<bool()> showMetrics);

    /** The title, the About hotspot, the subtitle, the picker and the menu button. */
    void addControlsTo (juce::Component& window);

    /** The scores and the progress. */
    void addDisplaysTo (juce::Component& window);

    void layOut (const EditorLayout& layout);

    /** The panel behind the header and, unless `withAccentLine` is off (under the start-up
        cover, which draws its own), the accent line. */
    void paintPanel (juce::Graphics& g, juce::Rectangle<int> windowBounds, bool withAccentLine) const;

    juce::Label titleLabel;
    AboutHotspotComponent aboutHotspot;
    juce::Label subtitleLabel;
    CurvePickerButton curvePicker;
    juce::TextButton menuButton;
    HeaderMetricsComponent headerMetrics;
    CalibrationProgressComponent calibrationProgress;

private:
    juce::Rectangle<int> accentStripBounds;

    JUCE_DECLARE_NON_COPYABLE (WindowHeader)
};
