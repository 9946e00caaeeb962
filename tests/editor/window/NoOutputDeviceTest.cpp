#include "editor/EditorFixture.h"
#include "editor/window/AudioOutputCheck.h"

// The Standalone app on a machine without a sound card: the window over a device manager with
// no device says that nothing plays and where to choose a device, and the notice goes as soon
// as a device opens. The device is a stand-in that the manager opens like any other.

namespace
{
class StandInOutput : public juce::AudioIODevice
{
public:
    StandInOutput()
        : juce::AudioIODevice ("Stand-in Output", "Stand-in")
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        opened = true;
        activeOutputs = outputs;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool opened = false, playing = false;
    juce::BigInteger activeOutputs;
};

class StandInType : public juce::AudioIODeviceType
{
public:
    StandInType()
        : juce::AudioIODeviceType ("Stand-in")
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? juce::StringArray() : juce::StringArray ("Stand-in Output"); }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return asInput || device == nullptr ? -1 : 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return outputName.isNotEmpty() ? new StandInOutput() : nullptr;
    }
};
} // namespace

class NoOutputDevice : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->setAudioOutputCheck (AudioOutputCheck (&devices));
    }

    void TearDown() override
    {
        // The window must not outlive the device manager it checks.
        closeEditor();
        EditorFixture::TearDown();
    }

    WindowNotice& banner() { return widget<WindowNotice> ("mutedBanner"); }

    bool bannerSaysNoOutput() { return banner().isVisible() && banner().getMessage() == AudioOutputCheck::noticeText; }

    void openStandInDevice()
    {
        devices.addAudioDeviceType (std::make_unique<StandInType>());
        devices.setCurrentAudioDeviceType ("Stand-in", true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "Stand-in Output";
        setup.useDefaultOutputChannels = true;
        setup.useDefaultInputChannels = true;
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    }

    juce::AudioDeviceManager devices;
};

TEST_F (NoOutputDevice, TheWindowSaysNothingPlaysAndWhereToChooseADeviceUntilOneOpens)
{
    ASSERT_EQ (devices.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE (bannerSaysNoOutput()) << banner().isVisible() << " " << banner().getMessage();
    EXPECT_TRUE (juce::String (AudioOutputCheck::noticeText).contains ("Options > Audio/MIDI Settings..."));

    // The notice takes its place above the graph, on one line even in the smallest window.
    editor->setSize (ZadaruzorOvovadidedAudioProcessorEditor::minimumWidth, ZadaruzorOvovadidedAudioProcessorEditor::minimumHeight);
    EXPECT_LE (banner().getBounds().getBottom(), widget<juce::Component> ("graph").getY());
    EXPECT_GT (banner().getBounds().getBottom(), widget<juce::Component> ("graph").getY() - 10);
    EXPECT_LE (banner().getPreferredHeight (banner().getWidth()), banner().getHeight());

    // Play does not pretend: the notice stays while the buttons say the reference plays.
    click ("playReferenceButton");
    EXPECT_TRUE (editor->isReferencePlaying());
    testutils::pumpMessagesUntil ([] { return false; }, 250);
    EXPECT_TRUE (bannerSaysNoOutput());
    click ("stopButton");

    // A device chosen in the app's settings takes the notice away within a tick of the window's timer,
    // and the graph its room back.
    const auto graphHeightWithNotice = widget<juce::Component> ("graph").getHeight();
    openStandInDevice();
    ASSERT_TRUE (testutils::pumpMessagesUntil ([this] { return ! banner().isVisible(); }, 2000));
    EXPECT_GT (widget<juce::Component> ("graph").getHeight(), graphHeightWithNotice);

    // Closing it brings the notice back.
    devices.closeAudioDevice();
    EXPECT_TRUE (testutils::pumpMessagesUntil ([this] { return bannerSaysNoOutput(); }, 2000));
}

TEST (AudioOutputCheck, AHostAlwaysHasAnOutputAndADeviceNeedsAnOutputChannel)
{
    // Inside a host (or any process that is not the Standalone app) nothing is checked.
    EXPECT_TRUE (AudioOutputCheck (nullptr).canBeHeard());
    EXPECT_TRUE (AudioOutputCheck::forThisProcess().canBeHeard());

    juce::AudioDeviceManager devices;
    EXPECT_FALSE (AudioOutputCheck (&devices).canBeHeard());
}
