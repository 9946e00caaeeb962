// settings.xml, which any program can write, imported when the window opens.
#include "FuzzProcessor.h"

// Writes the fuzz input as the settings file, imports it through the store and checks the state
// the shared processor ends up in. It then saves, resets and imports once more, and compares the
// two records key by key. The workspace and the processor outlive a single input, so both are
// reset before the next one is written.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialiseFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const fuzzsupport::Workspace workspace;
    auto& processor = fuzzsupport::sharedProcessor();

    workspace.reset();
    processor.resetToFreshState();

    PreferenceStore store (processor.get(), workspace.getRoot());
    SONVEL_FUZZ_CHECK (fuzzsupport::writeInput (store.getSettingsFile(), data, size));

    store.importSettingsFile();
    store.handAuditionPreferencesToProcessor();
    processor.checkEverythingInRange (workspace.getRoot());

    // Only preferences reach the tree, and what is saved again imports to the same record.
    const auto& tree = processor.get().getValueTreeState().state;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i).toString();
        SONVEL_FUZZ_CHECK (std::any_of (preferenceKeys().begin(), preferenceKeys().end(), [&] (const PreferenceKey& key) { return name == key.key; }));
    }

    // A file that could not be read, or holds other text, is kept as it is: never saved over.
    if (store.settingsFileProblem().isNotEmpty())
    {
        SONVEL_FUZZ_CHECK (! fuzzsupport::isRegularInput (data, size) || size > 0);
        SONVEL_FUZZ_CHECK (! store.saveSettingsFile());
        SONVEL_FUZZ_CHECK (! fuzzsupport::isRegularInput (data, size) || store.getSettingsFile().getSize() == (juce::int64) size);
        workspace.checkNothingWrittenOutsideTheRoot();
        return 0;
    }

    const auto imported = store.readPreferences();
    SONVEL_FUZZ_CHECK (store.saveSettingsFile());
    processor.resetToFreshState();
    store.importSettingsFile();
    const auto again = store.readPreferences();

    for (const auto& key : preferenceKeys())
    {
        if (key.flag != nullptr)
            SONVEL_FUZZ_CHECK (imported.*key.flag == again.*key.flag);
        else
            SONVEL_FUZZ_CHECK (key.choiceOf (imported) == key.choiceOf (again));
    }

    workspace.checkNothingWrittenOutsideTheRoot();
    return 0;
}
