/*
 * Turns a curve into export text for viewing, copying or saving, or shows the text of a file
 * already on disk. A change in either selector rebuilds the view, and each save builds its text
 * again from the selected type and rate, the stored curve and the settings functions instead of
 * reading the view. The constructors set up the widgets first and fill in the data after, so
 * nothing done during set-up may depend on the curve. One fixed mode flag divides the two uses:
 * the methods that start a build or a write return early in viewer mode, which leaves copying and
 * closing.
 */
#include "editor/dialogs/EQExportDialogComponent.h"

#include "editor/dialogs/ExportSaving.h"
#include "editor/dialogs/SonvelAlertWindow.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/Palette.h"
#include "export/ExportFiles.h"
#include "export/ExportFormats.h"
#include "export/ExportTextFormats.h"
#include "storage/TextFileStart.h"

namespace
{
/** The selector's item IDs are the export types plus one, in type order. */
int itemIdForType (ExportType type)
{
    // A ComboBox reports zero for no selection, so the IDs have to start at one: type 0 gets ID 1,
    // type 3 gets ID 4.
    return (int) type + 1;
}

ExportType typeForItemId (int itemId)
{
    // With nothing selected the ID is 0 and -1 arrives here, so the number goes through
    // validExportType() rather than a plain cast.
    return validExportType (itemId - 1);
}

/** The rate selector's item IDs are the positions in kConfigurationRates plus one. */
int itemIdForRate (int rate)
{
    const auto valid = validConfigurationRate (rate);

    for (size_t i = 0; i < kConfigurationRates.size(); ++i)
        if (kConfigurationRates[i] == valid)
            return (int) i + 1;

    // Zero selects nothing in a ComboBox, and getSelectedRate() reads that back as the default
    // rate.
    return 0;
}

juce::String rateItemText (int rate)
{
    // Whole kilohertz are shown without a decimal, others with one digit that is cut off, not
    // rounded: 48000 gives "48 kHz", while 44100 leaves 100, so the digit is 1 and the text "44.1
    // kHz".
    const auto tenthsOfKilohertz = juce::String ((rate % 1000) / 100);
    return "For an equaliser at " + juce::String (rate / 1000) + (rate % 1000 == 0 ? juce::String() : "." + tenthsOfKilohertz) + " kHz";
}
} // namespace

EQExportDialogComponent::EQExportDialogComponent (bool viewerMode, std::optional<DataRoot> dataRoot)
    : viewer (viewerMode)
    , root (dataRoot)
{
    // Runs before the body of a delegating constructor, while the curve name, gains and settings
    // are still empty. The selectors therefore take their first values without a notification, and
    // the text is built or loaded later.
    setUpWidgets();
}

EQExportDialogComponent::EQExportDialogComponent (const DataRoot& dataRoot,
                                                  TextSettings textSettings,
                                                  const juce::String& name,
                                                  const EarGains& curveGains)
    : EQExportDialogComponent (false, dataRoot)
{
    settings = std::move (textSettings);
    curveName = name;
    gains = curveGains;
    // Has to come last, because the build reads the three members set above.
    regenerateText();
}

namespace
{
/** An export is a few kilobytes; the viewer shows no more than this of whatever file it is
    given, and nothing of a named pipe or a device. */
constexpr int kViewerReadLimit = 1024 * 1024;
} // namespace

EQExportDialogComponent::EQExportDialogComponent (const juce::File& exportFile)
    : EQExportDialogComponent (true, std::nullopt)
{
    sourceFile = exportFile;

    // Shown and copied with bare line feeds, like a freshly built export text.
    const auto content = readTextFileStart (sourceFile, kViewerReadLimit);
    textView.setText (content.replace ("\r\n", "\n"), true);
}

EQExportDialogComponent::~EQExportDialogComponent() = default;

void EQExportDialogComponent::setUpWidgets()
{
    titleLabel.setComponentID ("titleLabel");
    titleLabel.setText ("EQ Export", juce::dontSendNotification);
    titleLabel.setFont (makeFont (16.0f, true));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (titleLabel);

    typeSelector.setComponentID ("typeSelector");

    for (const auto& format : exportFormats())
        typeSelector.addItem (format.name, itemIdForType (format.id));

    typeSelector.setSelectedId (itemIdForType (exportType24Band), juce::dontSendNotification);
    typeSelector.setColour (juce::ComboBox::textColourId, Palette::text);
    typeSelector.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    typeSelector.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    // The rate selector and the install button depend on the type, so they are updated first. The
    // text then uses the new type with the rate last chosen, even while the rate selector is
    // hidden.
    typeSelector.onChange = [this] {
        showRateSelectorForType();
        regenerateText();
    };
    addChildComponent (typeSelector);
    typeSelector.setVisible (! viewer);

    // A configuration is exact only at the rate it is designed for, and one file cannot be
    // exact at every rate, so the user names the rate the system equaliser runs at.
    rateSelector.setComponentID ("rateSelector");

    for (const auto rate : kConfigurationRates)
        rateSelector.addItem (rateItemText (rate), itemIdForRate (rate));

    rateSelector.setSelectedId (itemIdForRate (kDefaultConfigurationRate), juce::dontSendNotification);
    rateSelector.setTooltip ("The sample rate your system equaliser runs at; the filters are exact at this rate only.");
    rateSelector.setColour (juce::ComboBox::textColourId, Palette::text);
    rateSelector.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    rateSelector.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    rateSelector.onChange = [this] { regenerateText(); };
    // Stays hidden until showRateSelectorForType() finds a configuration type selected.
    addChildComponent (rateSelector);

    textView.setComponentID ("textView");
    textView.setMultiLine (true, true);
    textView.setReadOnly (true);
    textView.setCaretVisible (false);
    textView.setScrollbarsShown (true);
    textView.setColour (juce::TextEditor::backgroundColourId, Palette::background);
    textView.setColour (juce::TextEditor::outlineColourId, Palette::outline);
    textView.setColour (juce::TextEditor::focusedOutlineColourId, Palette::outline);
    textView.setColour (juce::TextEditor::textColourId, Palette::text);
    addAndMakeVisible (textView);

    saveButton.setComponentID ("saveButton");
    copyButton.setComponentID ("copyButton");
    closeButton.setComponentID ("closeButton");

    saveAsButton.setComponentID ("saveAsButton");
    installButton.setComponentID ("installButton");
    installButton.onClick = [this] { saveForProgram(); };
    saveButton.setTooltip ("Saves the text into the Exports folder, which the main menu lists, and copies it to the clipboard.");
    saveAsButton.setTooltip ("Saves the text as a file wherever you choose, and copies it to the clipboard.");
    copyButton.setTooltip ("Copies the text to the clipboard.");
    saveButton.onClick = [this] { save(); };
    saveAsButton.onClick = [this] { askWhereToSave(); };
    copyButton.onClick = [this] { copyToClipboard(); };
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };

    // All five are added hidden. The install button is not among those shown below, as it has no
    // caption until showRateSelectorForType() meets a format with an installation.
    for (auto* button : { &saveButton, &saveAsButton, &installButton, &copyButton, &closeButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::panel);
        button->setColour (juce::TextButton::textColourOffId, Palette::text);
        addChildComponent (button);
    }

    // Visibility has to be settled before setSize() below, since that call runs resized(), which
    // passes over hidden save buttons.
    saveButton.setVisible (! viewer);
    saveAsButton.setVisible (! viewer);
    copyButton.setVisible (true);
    closeButton.setVisible (true);

    // The window gives it its real size; a window cannot fit itself around an empty one.
    setSize (600, 400);
}

void EQExportDialogComponent::resized()
{
    // Strips are cut from one shrinking rectangle, so the order of the cuts is the layout. At 600
    // x 400 the margins leave 576 x 376; title, selector and button row take 30, 34 and 40 with
    // their gaps, and the text view keeps a height of 272. In viewer mode the selector takes
    // nothing, so the view gets 306.
    auto area = getLocalBounds().reduced (margin);

    titleLabel.setBounds (area.removeFromTop (titleHeight));
    area.removeFromTop (gap);

    if (typeSelector.isVisible())
    {
        typeSelector.setBounds (area.removeFromTop (selectorHeight));
        area.removeFromTop (gap);
    }

    auto buttonRow = area.removeFromBottom (buttonRowHeight);
    area.removeFromBottom (gap);

    closeButton.setBounds (buttonRow.removeFromRight (buttonWidth));
    buttonRow.removeFromRight (gap);
    copyButton.setBounds (buttonRow.removeFromRight (buttonWidth));

    // A hidden button takes neither width nor gap. The row fills from the right, so Save ends up
    // to the right of Save As.
    for (auto* button : { &saveButton, &saveAsButton })
    {
        if (button->isVisible())
        {
            buttonRow.removeFromRight (gap);
            button->setBounds (buttonRow.removeFromRight (buttonWidth));
        }
    }

    for (auto* button : { &installButton })
    {
        if (button->isVisible())
        {
            buttonRow.removeFromRight (gap);
            // Capped by what is left in the row. Of 576, the four fixed buttons and the gaps
            // between them leave 192, and the next gap 184, so here the button still gets its full
            // 150.
            button->setBounds (buttonRow.removeFromRight (juce::jmin (installButtonWidth, buttonRow.getWidth())));
        }
    }

    // What the buttons leave, so a narrow window keeps its buttons rather than the rate.
    buttonRow.removeFromRight (gap);
    // In that 576-wide row, 184 is left for the rate without the install button and 26 with it;
    // the full 200 needs a wider window.
    rateSelector.setBounds (buttonRow.removeFromLeft (juce::jmin (rateSelectorWidth, buttonRow.getWidth())));

    textView.setBounds (area);
}

ExportType EQExportDialogComponent::getSelectedType() const
{
    return typeForItemId (typeSelector.getSelectedId());
}

int EQExportDialogComponent::getSelectedRate() const
{
    // Undoes itemIdForRate(): ID 1 is position 0. No selection gives -1, which the range check
    // turns into the default rate instead of an invalid index.
    const auto index = rateSelector.getSelectedId() - 1;
    return index >= 0 && index < (int) kConfigurationRates.size() ? kConfigurationRates[(size_t) index] : kDefaultConfigurationRate;
}

void EQExportDialogComponent::showRateSelectorForType()
{
    // Hiding does not clear the choice, so a picked rate is still there when the user returns to a
    // configuration type.
    rateSelector.setVisible (! viewer && isEqualizerConfigurationType (getSelectedType()));

    const auto& installation = exportFormatFor (getSelectedType()).installation;
    installButton.setVisible (! viewer && installation.has_value());

    if (installation.has_value())
    {
        installButton.setButtonText (installation->buttonText);
        installButton.setTooltip ("Saves the text where the program reads it, after asking.");
    }

    // A child's change of visibility does not lay out its parent again, so the button row is
    // shared out anew here.
    resized();
}

// Fixes the type, the target and the text before asking, and writes only from the answer's
// callback. What is saved is the text as it stood when the question was put, even if a preference
// changes before the answer.
void EQExportDialogComponent::saveForProgram()
{
    const auto type = getSelectedType();
    const auto& installation = exportFormatFor (type).installation;

    // The method is public, so it checks the mode and the format itself instead of relying on the
    // button being hidden.
    if (viewer || ! installation.has_value())
        return;

    const auto file = installation->fileFor (homeFolder, curveName);
    const auto text = buildText (type);
    // The button's caption doubles as the question: "Save for X..." loses its trailing dots and
    // becomes "Save for X?".
    const auto title = installation->buttonText.trimCharactersAtEnd (".") + "?";
    juce::String message;
    message << "This saves the export as:\n"
            << file.getFullPathName() << "\n\n";

    // No file chooser runs on this path, so this sentence is the user's warning about overwriting.
    if (file.exists())
        message << "It replaces the file of that name there now.\n\n";

    message << installation->nextSteps (curveName);

    // The box owns what it writes, so it stays right whatever happens to the window meanwhile.
    SonvelAlertWindow::showQuestion (getTopLevelComponent(),
                                     juce::MessageBoxIconType::QuestionIcon,
                                     title,
                                     message,
                                     "Save",
                                     [file, text, safe = juce::Component::SafePointer<EQExportDialogComponent> (this)] (bool confirmed) {
                                         // The dialog serves only as the parent of the
                                         // confirmation; if it has gone, the file is still written
                                         // and the parent is null.
                                         if (confirmed)
                                             writeExportFileAndConfirm (file, text, safe != nullptr ? safe->getTopLevelComponent() : nullptr);
                                     });
}

juce::String EQExportDialogComponent::getText() const
{
    return textView.getText();
}

// Calls the two settings functions on each build, and an unset one falls back to a default. The
// type is a parameter, while the rate is read from the selector.
juce::String EQExportDialogComponent::buildText (ExportType type) const
{
    const auto preferences = settings.exportPreferences ? settings.exportPreferences() : ExportPreferences();
    const auto width = settings.bandNoiseWidth ? settings.bandNoiseWidth() : BandNoiseWidth::calibration;
    // A configuration that names its other files by path names them where Save puts them.
    const auto folder = root.has_value() ? exportFileFor (*root, curveName, type).getParentDirectory() : juce::File();
    return buildExportDocumentForEars (curveName, gains, type, preferences, width, getSelectedRate(), folder);
}

// Reads the same inputs as buildText() but takes the main file's path, since with Save As the
// files need not go to the Exports folder. The two must keep using the same settings, or the saved
// files and the text would differ.
std::vector<ExportFileText> EQExportDialogComponent::buildFiles (const juce::File& mainFile, ExportType type) const
{
    const auto preferences = settings.exportPreferences ? settings.exportPreferences() : ExportPreferences();
    const auto width = settings.bandNoiseWidth ? settings.bandNoiseWidth() : BandNoiseWidth::calibration;
    return buildExportFiles (mainFile, curveName, gains, type, preferences, width, getSelectedRate());
}

void EQExportDialogComponent::regenerateText()
{
    // The viewer's text came from a file and has no curve behind it; a rebuild would replace it
    // with an export of empty data.
    if (viewer)
        return;

    textView.setText (buildText (getSelectedType()), true);
}

void EQExportDialogComponent::save()
{
    if (viewer || ! root.has_value())
        return;

    // Built afresh rather than taken from the view, so the file matches the preferences of
    // this moment even if they changed since the text was last shown.
    const auto type = getSelectedType();
    // The type is read once, so the file name, the files and the text agree.
    saveExportWithConfirmation (buildFiles (exportFileFor (*root, curveName, type), type), buildText (type), getTopLevelComponent());
}

void EQExportDialogComponent::askWhereToSave()
{
    if (viewer || ! root.has_value())
        return;

    // The folder comes from the remembered choice, the file name from where Save would put this
    // curve and type.
    const auto suggested = rememberedExportFolder (*root).getChildFile (exportFileFor (*root, curveName, getSelectedType()).getFileName());
    // The answer can arrive after the dialog has gone, and an empty File means the user cancelled;
    // both end here without a write.
    auto onChosen = [safe = juce::Component::SafePointer<EQExportDialogComponent> (this)] (const juce::File& chosen) {
        if (safe != nullptr && chosen != juce::File())
            safe->saveAs (chosen);
    };

    if (chooseSaveFile != nullptr)
    {
        chooseSaveFile (suggested, std::move (onChosen));
        return;
    }

    // Kept in a member because launchAsync() returns at once and the chooser has to live until its
    // callback has run.
    fileChooser = std::make_unique<juce::FileChooser> ("Save EQ Export As", suggested, "*" + exportFormatFor (getSelectedType()).extension);
    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;
    fileChooser->launchAsync (chooserFlags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void EQExportDialogComponent::saveAs (const juce::File& file)
{
    if (viewer || ! root.has_value() || file == juce::File())
        return;

    // The chooser has asked about replacing an existing file already.
    const auto type = getSelectedType();
    const auto files = buildFiles (file, type);
    juce::String shown;

    // A single file is shown as it is. With two or more, each text gets a header line naming its
    // file, and a line feed goes before each part after the first.
    for (const auto& part : files)
        shown << (shown.isEmpty() ? "" : "\n") << (files.size() == 1 ? juce::String() : "# ---- " + part.file.getFileName() + " ----\n") << part.text;

    // The folder is remembered only when the write reports success, so a failed save does not
    // change the next suggestion.
    if (writeExportFilesAndConfirm (files, shown, getTopLevelComponent()))
        rememberExportFolder (*root, file.getParentDirectory());
}

void EQExportDialogComponent::copyToClipboard()
{
    // Takes the text as shown, unlike the saves, which build it again; in viewer mode that is the
    // part of the file that was read.
    juce::SystemClipboard::copyTextToClipboard (textView.getText());
}
