#include "editor/dialogs/FileChooserWindow.h"

#include "editor/dialogs/DialogRefocus.h"
#include "editor/dialogs/WindowModality.h"
#include "editor/look/Palette.h"

class FileChooserWindow::Box : public juce::FileChooserDialogBox
{
public:
    Box (const juce::String& title, juce::FileBrowserComponent& browser, bool warnAboutOverwriting, juce::Component& over)
        : juce::FileChooserDialogBox (title, {}, browser, warnAboutOverwriting, Palette::background)
    {
        setLookAndFeel (&lookAndFeel);
        WindowModality::attach (*this, &over);
    }

    ~Box() override
    {
        setLookAndFeel (nullptr);
        WindowModality::detach (*this);
    }

    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        return target != nullptr && WindowModality::mayReceiveInput (*target);
    }

    void inputAttemptWhenModal() override { WindowModality::raiseDialogOfClickedWindow(); }

    void visibilityChanged() override
    {
        if (isVisible())
            WindowModality::placeInFront (*this);

        refocus.dialogVisibilityChanged();
        juce::FileChooserDialogBox::visibilityChanged();
    }

private:
    SonvelLookAndFeel lookAndFeel;
    DialogRefocus refocus { *this };
};

FileChooserWindow::FileChooserWindow (juce::Component& over,
                                      const juce::String& title,
                                      const juce::File& startingFolder,
                                      const juce::String& filePatterns,
                                      int browserFlags)
    : filter (filePatterns, "*", {})
    , browser (browserFlags, startingFolder, &filter, nullptr)
    , box (std::make_unique<Box> (title, browser, (browserFlags & juce::FileBrowserComponent::warnAboutOverwriting) != 0, over))
{
}

FileChooserWindow::~FileChooserWindow()
{
    // The box goes before the browser it shows.
    box.reset();
}

juce::Component& FileChooserWindow::getBox() noexcept
{
    return *box;
}

void FileChooserWindow::launch (std::function<void (const juce::File&)> onChosen)
{
    // The default size, then the place over the plug-in window as the box becomes visible.
    box->centreWithDefaultSize (nullptr);
    box->setVisible (true);

    box->enterModalState (true,
                          juce::ModalCallbackFunction::create ([this, safeBox = juce::Component::SafePointer<juce::Component> (box.get()), onChosen = std::move (onChosen)] (int result) {
                              // The answer comes a message after the box closes; deleted in
                              // between (its window closing), there is nothing to ask and nobody
                              // to answer.
                              if (safeBox == nullptr)
                                  return;

                              const auto chosen = result != 0 && browser.getNumSelectedFiles() > 0 ? browser.getSelectedFile (0) : juce::File();

                              // May delete this object: nothing of it is touched afterwards.
                              if (onChosen != nullptr)
                                  onChosen (chosen);
                          }),
                          false);
}
