#pragma once

#include "curve/EarGains.h"
#include "engine/BandLayout.h"
#include "engine/NoiseMode.h"
#include "export/ExportCurvePreparation.h"
#include "export/ExportFiles.h"
#include "export/ExportType.h"
#include "storage/DataRoot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** The content of the export window. In export mode it shows the export text of one curve for
    the type chosen in its selector, and can copy it, save it to the Exports folder ("Save",
    which the main menu's saved-exports list reads) or save it wherever the user chooses
    ("Save As..."); in viewer mode it shows a saved export file and can only copy it.

    The curve is copied when the window opens: the window shows the curve as it was then,
    however the curve changes behind it. The preferences and the band-noise width, on the
    other hand, are asked for each time a text is built, so every text matches what the user
    has set at that moment. */
class EQExportDialogComponent : public juce::Component
{
public:
    /** What an export text depends on besides the curve, asked for whenever a text is built. */
    struct TextSettings
    {
        std::function<ExportPreferences()> exportPreferences;

        /** The band-noise width the exact export prints its Q for (see buildExportDocument). */
        std::function<BandNoiseWidth()> bandNoiseWidth;
    };

    /** Export mode for the curve `curveName` with `gains`; saved files go to `dataRoot`'s
        Exports folder. */
    EQExportDialogComponent (const DataRoot& dataRoot,
                             TextSettings textSettings,
                             const juce::String& curveName,
                             const EarGains& gains);

    /** Viewer mode for a saved export file; a missing file shows an empty text. */
    explicit EQExportDialogComponent (const juce::File& exportFile);

    ~EQExportDialogComponent() override;

    void resized() override;

    /** Called by the Close button; the window sets it to end its modal state. */
    std::function<void()> onClose;

    /** Asks the user where to save, starting from `suggested` (a file in the remembered
        folder, named after the curve and the type), and calls back with the choice, or with
        an empty File when the user cancels. Opens the system's file chooser unless replaced
        (the tests answer for the user). */
    std::function<void (const juce::File& suggested, std::function<void (const juce::File& chosen)> onChosen)> chooseSaveFile;

    /** "Save As...": writes the text for the selected type to `file`, confirms, and keeps the
        file's folder as the one offered next time. */
    void saveAs (const juce::File& file);

    /** The selected format's "Save for <program>..." action: asks, then writes the text where
        that program reads it, below `home`. */
    void saveForProgram();

    /** The home folder the program folders are found in (the user's, unless a test moves it). */
    void setHomeFolder (const juce::File& home) { homeFolder = home; }

    bool isViewer() const noexcept { return viewer; }

    /** The export type the selector shows. */
    ExportType getSelectedType() const;

    /** The sample rate the configuration types are designed for, as the rate selector shows it
        (48000 until the user picks another). The selector is shown only beside those types. */
    int getSelectedRate() const;

    /** The text as shown, with bare line feeds. */
    juce::String getText() const;

    static constexpr int margin = 12;
    static constexpr int gap = 8;
    static constexpr int titleHeight = 22;
    static constexpr int selectorHeight = 26;
    static constexpr int buttonRowHeight = 32;
    static constexpr int buttonWidth = 90;
    static constexpr int rateSelectorWidth = 200;
    static constexpr int installButtonWidth = 150;

private:
    EQExportDialogComponent (bool viewerMode, std::optional<DataRoot> dataRoot);

    void setUpWidgets();
    void regenerateText();
    juce::String buildText (ExportType type) const;

    /** The export's files for saving as `mainFile`, the main file first. */
    std::vector<ExportFileText> buildFiles (const juce::File& mainFile, ExportType type) const;
    void showRateSelectorForType();
    void save();
    void askWhereToSave();
    void copyToClipboard();

    const bool viewer;
    std::optional<DataRoot> root; // export mode only: where Save writes
    TextSettings settings;
    juce::String curveName;
    EarGains gains {};
    juce::File sourceFile;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    juce::Label titleLabel;
    juce::ComboBox typeSelector { "exportType" };
    juce::ComboBox rateSelector { "configurationRate" };
    juce::TextEditor textView;
    juce::TextButton saveButton { "Save" };
    juce::TextButton saveAsButton { "Save As..." };
    juce::TextButton installButton;
    juce::TextButton copyButton { "Copy" };
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQExportDialogComponent)
};
