#include "editor/EditorFixture.h"
#include "editor/Screenshots.h"
#include "export/ExportFiles.h"
#include "export/ExportTextFormats.h"

// Pictures of the export window, the export viewer and the Settings window as they open over
// the plug-in window, title bar included, for checking the look by eye. A picture generator,
// not a test: built as editor_pictures and run by the "pictures" target, not by CTest.

namespace
{
const BandGains studioCurve { -1.5f, -1.0f, -0.5f, 0.0f, 0.8f, 1.5f, 1.2f, 0.5f, 0.0f, -0.5f, -1.0f, -0.6f, 0.0f, 0.5f, 1.5f, 2.5f, 3.0f, 2.0f, 0.5f, -1.0f, -2.5f, -3.0f, -2.0f, -1.0f };
} // namespace

class DialogScreenshots : public EditorFixture
{
protected:
    EditorWindowSlots& slots() { return editor->getWindowSlots(); }
};

TEST_F (DialogScreenshots, ExportWindow)
{
    openCurve ("Studio Headphones", studioCurve);
    editor->showEQExportDialogForCurrentCurve();
    auto* window = slots().getExportWindow();
    ASSERT_NE (window, nullptr);

    auto* selector = dynamic_cast<juce::ComboBox*> (window->getContent().findChildWithID ("typeSelector"));
    ASSERT_NE (selector, nullptr);
    selector->setSelectedId (4, juce::sendNotificationSync);
    testutils::pumpPendingMessages();

    testutils::writeScreenshot (*window, "sonvel-export-window.png");
}

TEST_F (DialogScreenshots, ExportViewer)
{
    const auto file = exportFileFor (editor->getDataRoot(), "Studio Headphones", exportType10Band);
    ASSERT_TRUE (writeExportFile (file, buildExportDocument ("Studio Headphones", studioCurve, exportType10Band, {}, BandNoiseWidth::calibration)));

    editor->showEQExportDialogForFile (file);
    ASSERT_NE (slots().getExportWindow(), nullptr);
    testutils::pumpPendingMessages();

    testutils::writeScreenshot (*slots().getExportWindow(), "sonvel-export-viewer.png");
}

TEST_F (DialogScreenshots, SettingsWindow)
{
    editor->showSettingsDialog();
    auto* window = slots().getSettingsWindow();
    ASSERT_NE (window, nullptr);
    testutils::pumpPendingMessages();

    testutils::writeScreenshot (*window, "sonvel-settings-window.png");

    // Scrolled to the end, to see the last sections and the scroll bar's other end.
    auto& viewport = window->getContent().getViewport();
    viewport.setViewPosition (0, viewport.getViewedComponent()->getHeight());
    testutils::pumpPendingMessages();

    testutils::writeScreenshot (*window, "sonvel-settings-window-scrolled.png");
}
