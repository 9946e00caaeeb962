#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small drawn buttons of a curve library row: export, rename, duplicate and delete. The
    icon is a stroked outline that lights amber under the mouse (red for delete, so the
    destructive one stands out) on a faint rounded background. */
class IconButton : public juce::Button
{
public:
    enum Kind
    {
        exportKind = 0,
        renameKind = 1,
        duplicateKind = 2,
        deleteKind = 3
    };

    explicit IconButton (Kind kind);

    Kind getKind() const noexcept { return kind; }

    /** The icon's outline in a 24 x 24 design grid. */
    static juce::Path makeIconPath (Kind kind);

    struct Look
    {
        juce::Colour iconColour;
        float backgroundAlpha = 0.0f; // 0: no background
    };

    /** The icon colour and the background for a state of the button. */
    static Look lookFor (Kind kind, bool enabled, bool highlighted, bool down);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    Kind kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
