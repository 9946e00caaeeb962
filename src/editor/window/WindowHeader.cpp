/*
 * Sets up the header's widgets, adds them to the window in two groups, places them and paints the
 * panel behind them. The window calls the two add methods, then layOut at each new size, and
 * paintPanel from its own painting. layOut also stores the accent strip's bounds, the one piece of
 * state that paintPanel reads, so the accent line appears only after a layout.
 */
#include "editor/window/WindowHeader.h"

#include "editor/look/AccentLine.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
#include "editor/window/TransportControls.h"

#include <algorithm>

// Both functions are moved on into the picker and the metrics display; the header keeps no copy to
// call itself.
WindowHeader::WindowHeader (CurveDocument& document, std::function<float()> correctionLimit, std::function<bool()> showMetrics)
    : curvePicker (document, std::move (correctionLimit))
    , headerMetrics (document, std::move (showMetrics))
    , calibrationProgress (document)
{
    titleLabel.setComponentID ("titleLabel");
    titleLabel.setText ("SONVEL", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    titleLabel.setFont (makeFont (18.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Mouse events pass through the title, leaving clicks to the About hotspot that layOut brings
    // to the front.
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setTooltip ("Sonvel");

    aboutHotspot.setComponentID ("aboutHotspot");

    subtitleLabel.setComponentID ("subtitleLabel");
    subtitleLabel.setText ("Personal Headphone Calibration", juce::dontSendNotification);
    subtitleLabel.setColour (juce::Label::textColourId, Palette::textDim);
    subtitleLabel.setFont (makeFont (12.0f));
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    subtitleLabel.setTooltip ("Personal headphone calibration by ear (no measurement hardware required).");

    curvePicker.setComponentID ("curvePicker");
    curvePicker.setTooltip ("Curve actions: New / Open / Save / Save As / Close.");

    menuButton.setComponentID ("menuButton");
    // The bytes are UTF-8 and need fromUTF8, as juce::String's plain char constructor expects
    // ASCII.
    menuButton.setButtonText (juce::String::fromUTF8 ("\xe2\x98\xb0"));
    menuButton.setTooltip ("Main menu: curves, settings, undo and redo, EQ import and export, About.");
    TransportControls::styleTextButton (menuButton);

    headerMetrics.setComponentID ("headerMetrics");
    calibrationProgress.setComponentID ("calibrationProgress");
}

void WindowHeader::addControlsTo (juce::Component& window)
{
    for (auto* control : std::initializer_list<juce::Component*> { &titleLabel, &aboutHotspot, &subtitleLabel, &curvePicker, &menuButton })
        window.addAndMakeVisible (control);
}

void WindowHeader::addDisplaysTo (juce::Component& window)
{
    window.addAndMakeVisible (headerMetrics);
    window.addAndMakeVisible (calibrationProgress);
}

void WindowHeader::layOut (const EditorLayout& layout)
{
    headerMetrics.setBounds (layout.headerMetrics);
    calibrationProgress.setBounds (layout.calibrationProgress);

    accentStripBounds = layout.accentStrip;
    subtitleLabel.setBounds (layout.subtitleLabel);
    titleLabel.setBounds (layout.titleLabel);
    aboutHotspot.setBounds (layout.aboutHotspot);
    // Must lie above the other header controls to receive the click on the title; false means it
    // does not take the keyboard focus.
    aboutHotspot.toFront (false);

    menuButton.setBounds (layout.menuButton);
    curvePicker.setBounds (layout.curvePicker);
}

void WindowHeader::paintPanel (juce::Graphics& g, juce::Rectangle<int> windowBounds, bool withAccentLine) const
{
    const auto width = (float) windowBounds.getWidth();
    const auto height = (float) windowBounds.getHeight();
    // A 12 px margin all round and at most 56 px high. A 900 x 600 window gives a panel of 876 x
    // 56, one 60 px high gives 36, and below 24 the size stops at zero instead of turning
    // negative.
    const juce::Rectangle<float> header (12.0f, 12.0f, std::max (0.0f, width - 24.0f), std::min (std::max (0.0f, height - 24.0f), 56.0f));

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (header, 8.0f);

    // Inset by half a pixel so that the 1 px stroke stays inside the filled panel: for the 876 px
    // panel the outline runs from 12.5 to 887.5.
    const juce::Rectangle<float> outline (header.getX() + 0.5f,
                                          header.getY() + 0.5f,
                                          std::max (0.0f, header.getWidth() - 1.0f),
                                          std::max (0.0f, header.getHeight() - 1.0f));
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (outline, 8.0f, 1.0f);

    // The strip is empty until layOut has run, and an empty one draws nothing.
    if (withAccentLine && ! accentStripBounds.isEmpty())
        drawAccentLine (g, accentStripBounds.toFloat(), 1.0f);
}
